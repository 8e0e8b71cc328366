// The desktop layer without a desktop: which disc path is which file, the URLs handed to the
// desktop, and the pictures as QImages (QImage needs no application object).

#include "demo/jpegwriter.h"
#include "platform/desktop.h"
#include "platform/jpegdecoder.h"
#include "tests/support/memorydisc.h"
#include "tests/support/tempdisc.h"

#include <QImage>
#include <QUrl>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <optional>
#include <ostream>
#include <string>

namespace {

namespace fs = std::filesystem;
using platform::BrowsedDisc;

const fs::path kData = TEST_DATA_DIR;

// QString as gtest can print it when a case fails.
std::string Text(const QString& s)
{
    return s.toStdString();
}

// Each case on both ways of opening beneath the disc's folder: the kernel's and the walk.
class DiscFilesTest : public testing::TestWithParam<catalogue::BeneathMethod>
{
protected:
    void SetUp() override
    {
        disc.Write("Data/Soft/abc/foto.jpg", "x");
        disc.Write("Data/Soft/pic1.jpg", "x"); // what an empty folder entry points at
        disc.Write("Data/Java/Data/Игра/Resize of foto.jpg", "x");
        disc.MakeFolder("Data/Manual/folder.jpg");
        // A link that stays on the disc is as good as the file.
        fs::create_directory_symlink(disc.Root() / "Data/Soft/abc", disc.Root() / "Data/inside");
        // A file off the disc, and a link that leads to it.
        outside.Write("Data/Soft/abc/foto.jpg", "x");
        fs::create_directory_symlink(outside.Root() / "Data", disc.Root() / "Data/outside");
        fs::create_symlink(outside.Root() / "Data/Soft/abc/foto.jpg",
                           disc.Root() / "Data/Soft/linked.jpg");
    }

    testsupport::TempDisc disc;
    testsupport::TempDisc outside;
};

TEST_P(DiscFilesTest, PathsAsTheCatalogueWritesThem)
{
    struct Case
    {
        std::string path;
        const char* file;   // relative to the disc root; nullptr when FilePath gives nothing
        const char* target; // the same for OpenTarget
    };
    const std::string outsideFile = (outside.Root() / "Data/Soft/abc/foto.jpg").string();
    const Case cases[] = {
        {".\\Data\\Soft\\abc\\foto.jpg", "Data/Soft/abc/foto.jpg", "Data/Soft/abc/foto.jpg"},
        {"Data\\Soft\\abc\\foto.jpg", "Data/Soft/abc/foto.jpg", "Data/Soft/abc/foto.jpg"},
        {".\\DATA\\soft\\ABC\\Foto.JPG", "Data/Soft/abc/foto.jpg", "Data/Soft/abc/foto.jpg"},
        {".\\Data\\Java\\Data\\ИГРА\\resize of FOTO.jpg", "Data/Java/Data/Игра/Resize of foto.jpg",
         "Data/Java/Data/Игра/Resize of foto.jpg"},
        {".\\Data\\Soft\\abc", nullptr, "Data/Soft/abc"},
        {".\\Data\\Soft\\abc\\", nullptr, "Data/Soft/abc"},
        {".\\Data\\Soft\\abc\\pic1.jpg", nullptr, nullptr},
        {".\\Data\\Soft\\abd\\foto.jpg", nullptr, nullptr},
        {".\\Data\\Manual\\folder.jpg", nullptr, "Data/Manual/folder.jpg"},
        // An empty folder entry: the base and the file name meet in two backslashes.
        {".\\Data\\Soft\\\\pic1.jpg", "Data/Soft/pic1.jpg", "Data/Soft/pic1.jpg"},
        {".\\Data\\Soft\\", nullptr, "Data/Soft"},
        {"", nullptr, ""},
        {".\\Data\\..\\Data\\Soft\\abc\\foto.jpg", nullptr, nullptr},
        {"..\\" + disc.Root().filename().string() + "\\Data\\Soft\\abc\\foto.jpg", nullptr,
         nullptr},
        {"\\Data\\Soft\\abc\\foto.jpg", nullptr, nullptr},
        {outsideFile, nullptr, nullptr},
        {"C:\\Data\\Soft\\abc\\foto.jpg", nullptr, nullptr},
        {"c:Data\\Soft\\abc\\foto.jpg", nullptr, nullptr},
        {".\\Data\\inside\\foto.jpg", "Data/inside/foto.jpg", "Data/inside/foto.jpg"},
        {".\\Data\\outside\\Soft\\abc\\foto.jpg", nullptr, nullptr},
        {".\\Data\\outside", nullptr, nullptr},
        {".\\Data\\Soft\\linked.jpg", nullptr, nullptr},
        {".\\Data\\Soft\\LINKED.jpg", nullptr, nullptr},
    };
    const auto want = [&](const char* relative) -> std::optional<fs::path> {
        if (!relative) return std::nullopt;
        return *relative ? disc.Root() / relative : disc.Root();
    };
    // Twice over: the second round comes from what the first one remembered.
    BrowsedDisc files(disc.Root(), GetParam());
    for (int round = 0; round < 2; ++round)
        for (const auto& c : cases) {
            SCOPED_TRACE(c.path + " round " + std::to_string(round));
            EXPECT_EQ(files.FileExists(c.path), c.file != nullptr);
            EXPECT_EQ(files.FilePath(c.path), want(c.file));
            EXPECT_EQ(files.OpenTarget(c.path), want(c.target));
        }
}

TEST_P(DiscFilesTest, PathsHandedOutAreAbsoluteForARelativeRoot)
{
    const fs::path before = fs::current_path();
    fs::current_path(disc.Root() / "Data");
    BrowsedDisc files("..", GetParam());
    fs::current_path(before);
    ASSERT_TRUE(files.FilePath(".\\data\\soft\\abc\\foto.jpg")->is_absolute());
    EXPECT_EQ(files.FilePath(".\\data\\soft\\abc\\foto.jpg"),
              disc.Root() / "Data/Soft/abc/foto.jpg");
    EXPECT_EQ(files.OpenTarget(".\\Data\\Soft"), disc.Root() / "Data/Soft");
}

TEST_P(DiscFilesTest, ClearingTheResolverSeesWhatChangedOnTheDisc)
{
    BrowsedDisc files(disc.Root(), GetParam());
    // The folder listings of case-blind look-ups are remembered; what was found is asked of
    // the disc again each time, so a file removed is gone at once.
    ASSERT_TRUE(files.FileExists(".\\Data\\Soft\\abc\\foto.jpg"));
    ASSERT_FALSE(files.FileExists(".\\Data\\SOFT\\abc\\new.jpg"));
    disc.Remove("Data/Soft/abc/foto.jpg");
    disc.Write("Data/Soft/abc/New.jpg", "x");
    EXPECT_FALSE(files.FileExists(".\\Data\\Soft\\abc\\foto.jpg"));
    EXPECT_FALSE(files.OpenTarget(".\\Data\\Soft\\abc\\foto.jpg"));
    EXPECT_FALSE(files.FileExists(".\\Data\\SOFT\\abc\\new.jpg"));

    files.ClearCache(); // what the catalogue's load does
    EXPECT_EQ(files.FilePath(".\\Data\\SOFT\\abc\\new.jpg"), disc.Root() / "Data/Soft/abc/New.jpg");
}

TEST_P(DiscFilesTest, AMissingFileThatAppearsIsSeenAtOnce)
{
    BrowsedDisc files(disc.Root(), GetParam());
    ASSERT_FALSE(files.FileExists(".\\Data\\Soft\\abc\\pic1.jpg"));
    disc.Write("Data/Soft/abc/pic1.jpg", "x");
    EXPECT_TRUE(files.FileExists(".\\Data\\Soft\\abc\\pic1.jpg"));
}

INSTANTIATE_TEST_SUITE_P(Both, DiscFilesTest,
                         testing::Values(catalogue::BeneathMethod::Automatic,
                                         catalogue::BeneathMethod::Walk),
                         [](const auto& info) {
                             return info.param == catalogue::BeneathMethod::Walk ? "Walk"
                                                                                 : "Automatic";
                         });

// The bytes of a disc file, or why they cannot be had.
std::string ReadOrWhyNot(platform::DiscFiles& files, const char* path, std::size_t cap)
{
    try {
        return std::string(files.ReadFile(path, cap).View());
    } catch (const catalogue::FileReadError& e) {
        return std::string("error: ") + e.what();
    }
}

// The window tests' disc in memory stands for a disc folder only as long as it finds and reads
// what the folder would.
TEST(MemoryDiscTest, FindsAndReadsWhatTheFolderDoes)
{
    const std::pair<const char*, const char*> files[] = {
        {"Data/Soft/abc/foto.jpg", "x"},
        {"Data/Soft/pic1.jpg", "yy"},
        {"Data/Java/Data/Игра/Resize of foto.jpg", "zzz"},
        {"DB/Menu.mob", "m1\r\n"},
    };
    testsupport::TempDisc disc;
    testsupport::MemoryDisc memory;
    for (const auto& [relative, bytes] : files) {
        disc.Write(relative, bytes);
        memory.Write(relative, bytes);
    }
    disc.MakeFolder("Data/Manual/folder.jpg");
    memory.MakeFolder("Data/Manual/folder.jpg");
    BrowsedDisc folder(disc.Root());

    const char* const paths[] = {
        ".\\Data\\Soft\\abc\\foto.jpg",
        ".\\DATA\\soft\\ABC\\Foto.JPG",
        ".\\Data\\Java\\Data\\ИГРА\\resize of FOTO.jpg",
        ".\\db\\MENU.MOB",
        ".\\Data\\Soft\\abc",
        ".\\Data\\SOFT\\abc\\",
        ".\\Data\\Soft\\\\pic1.jpg",
        ".\\Data\\Manual\\folder.jpg",
        ".\\Data\\Soft\\abc\\pic1.jpg",
        ".\\Data\\Soft\\abd",
        "",
        ".\\Data\\..\\Data\\Soft\\abc\\foto.jpg",
        "\\Data\\Soft\\abc\\foto.jpg",
        "C:\\Data\\Soft\\abc\\foto.jpg",
    };
    for (const char* path : paths) {
        SCOPED_TRACE(path);
        const auto m = memory.Resolve(path);
        const auto f = folder.Resolve(path);
        EXPECT_EQ(m.status, f.status);
        EXPECT_EQ(m.kind, f.kind);
        EXPECT_EQ(m.relative, f.relative);
        EXPECT_EQ(m.path.lexically_relative(testsupport::MemoryDisc::kRoot),
                  f.path.lexically_relative(disc.Root()));
        EXPECT_EQ(memory.FileExists(path), folder.FileExists(path));
        EXPECT_EQ(memory.OpenTarget(path).has_value(), folder.OpenTarget(path).has_value());
        // Under a cap that some of the files pass.
        EXPECT_EQ(ReadOrWhyNot(memory, path, 2), ReadOrWhyNot(folder, path, 2));
    }
}

TEST(LocalFileUrlTest, AlwaysAnAbsoluteFileUrl)
{
    struct Case
    {
        fs::path path;
        const char* url;
    };
    const fs::path cwd = fs::current_path();
    const QString cwdUrl = QUrl::fromLocalFile(QString::fromStdString(cwd.string())).toString();
    const Case cases[] = {
        {"/media/cdrom/Data/Soft/abc", "file:///media/cdrom/Data/Soft/abc"},
        {"/media/cdrom/-rf", "file:///media/cdrom/-rf"},
        {"/media/cd rom/Data/Игры/foto.jpg",
         "file:///media/cd%20rom/Data/%D0%98%D0%B3%D1%80%D1%8B/foto.jpg"},
        {"/media/cdrom/a#b?c%d", "file:///media/cdrom/a%23b%3Fc%25d"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.string());
        const QUrl url = platform::LocalFileUrl(c.path);
        EXPECT_EQ(Text(url.toString(QUrl::FullyEncoded)), c.url);
        EXPECT_EQ(url.toLocalFile().toStdString(), c.path.string());
    }
    // A relative name that looks like an option becomes a path under the current folder.
    const QUrl dash = platform::LocalFileUrl("-rf");
    EXPECT_EQ(Text(dash.toString()), Text(cwdUrl + QStringLiteral("/-rf")));
    EXPECT_EQ(Text(dash.scheme()), "file");
}

TEST(WebUrlTest, OnlyHttpAndHttps)
{
    const std::pair<const char*, const char*> cases[] = {
        {"http://www.example.com/", "http://www.example.com/"},
        {"https://www.example.com/phones?x=1", "https://www.example.com/phones?x=1"},
        {"HTTP://WWW.EXAMPLE.COM/", "http://www.example.com/"},
        {"file:///etc/passwd", ""},
        {"ftp://www.example.com/file", ""},
        {"file://host/etc/passwd", ""},
        {"javascript:alert(1)", ""},
        {"-www.example.com", ""},
        {"www.example.com", ""},
        {"http://", ""},
        {"http://exa mple.com/", ""},
        {"", ""},
    };
    for (const auto& [in, out] : cases) {
        SCOPED_TRACE(in);
        const QUrl url = platform::WebUrl(QString::fromUtf8(in));
        EXPECT_EQ(url.isValid(), *out != '\0');
        EXPECT_EQ(Text(url.toString()), out);
    }
}

// A picture whose left half is red and right half blue, written to a temporary file.
// The preview of the picture `name` on the disc in `root`, decoded to cover `frame`.
QImage PreviewOf(const fs::path& root, std::string_view name, QSize frame)
{
    platform::BrowsedDisc disc(root);
    QSize full;
    return platform::LoadPreviewFitting(
        disc, name, [frame](QSize) { return frame; }, full);
}

class PictureFile
{
public:
    PictureFile(int width, int height)
    {
        demo::RgbImage image(width, height);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                image.Set(x, y, x < width / 2 ? 255 : 0, 0, x < width / 2 ? 0 : 255);
        demo::WriteBytes(disc_.Root() / "picture.jpg", demo::EncodeJpeg(image, {.quality = 95}));
    }
    // The disc that holds it, as "picture.jpg".
    const fs::path& Root() const { return disc_.Root(); }
    // Its preview, as the window asks for one to cover `frame`.
    QImage Preview(QSize frame) const { return PreviewOf(Root(), "picture.jpg", frame); }

private:
    testsupport::TempDisc disc_;
};

bool IsNear(QRgb pixel, int r, int g, int b)
{
    return qAlpha(pixel) == 255 && std::abs(qRed(pixel) - r) < 40 &&
           std::abs(qGreen(pixel) - g) < 40 && std::abs(qBlue(pixel) - b) < 40;
}

testing::AssertionResult RedThenBlue(const QImage& image)
{
    if (image.format() != QImage::Format_RGB32)
        return testing::AssertionFailure() << "format " << image.format();
    const int y = image.height() / 2;
    const QRgb left = image.pixel(image.width() / 4, y),
               right = image.pixel(image.width() * 3 / 4, y);
    if (!IsNear(left, 255, 0, 0) || !IsNear(right, 0, 0, 255))
        return testing::AssertionFailure()
               << std::hex << "left 0x" << left << ", right 0x" << right;
    return testing::AssertionSuccess();
}

TEST(LoadPreviewTest, SmallestScaleThatCoversTheFrame)
{
    struct Case
    {
        int width, height; // the picture
        QSize frame;
        QSize want;
    };
    const Case cases[] = {
        {640, 480, {292, 217}, {320, 240}}, // 4/8
        {640, 480, {320, 240}, {320, 240}}, // exactly covered
        {640, 480, {321, 100}, {400, 300}}, // the width decides: 5/8
        {640, 480, {100, 241}, {400, 300}}, // the height decides
        {640, 480, {80, 60}, {80, 60}},     // 1/8
        {640, 480, {0, 0}, {80, 60}},
        {640, 480, {}, {80, 60}},             // no frame at all: the smallest there is
        {640, 480, {640, 480}, {640, 480}},   // full size
        {640, 480, {1000, 1000}, {640, 480}}, // smaller than the frame: full size, never enlarged
        {641, 481, {292, 217}, {321, 241}},   // libjpeg rounds the scaled sides up
        {100, 30, {292, 217}, {100, 30}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " in " +
                     std::to_string(c.frame.width()) + "x" + std::to_string(c.frame.height()));
        const PictureFile file(c.width, c.height);
        const QImage preview = file.Preview(c.frame);
        EXPECT_EQ(preview.width(), c.want.width());
        EXPECT_EQ(preview.height(), c.want.height());
        EXPECT_TRUE(RedThenBlue(preview));
    }
}

TEST(LoadFullPictureTest, OwnSizeAndColours)
{
    const PictureFile file(640, 480);
    BrowsedDisc folder(file.Root());
    QImage copy;
    {
        const QImage picture = platform::LoadFullPicture(folder, "picture.jpg");
        EXPECT_EQ(picture.size(), QSize(640, 480));
        EXPECT_TRUE(RedThenBlue(picture));
        copy = picture;
    }
    // The pixels outlive the first image that held them, and writing to a copy leaves the
    // other alone.
    EXPECT_TRUE(RedThenBlue(copy));
    QImage written = copy;
    written.fill(Qt::green);
    EXPECT_TRUE(RedThenBlue(copy));
    EXPECT_TRUE(IsNear(written.pixel(0, 0), 0, 255, 0));
}

TEST(LoadFullPictureTest, TrickyFiles)
{
    // The good ones are 48 x 32 (see make_test_pictures.cpp). Damaged picture data still
    // shows, grey where it is lost; only what does not decode at all throws.
    const std::pair<const char*, bool> cases[] = {
        {"baseline.jpg", true},
        {"progressive.jpg", true},
        {"arithmetic.jpg", true},
        {"grayscale.jpg", true},
        {"cmyk.jpg", true},
        {"extraneous-bytes-before-sof.jpg", true},
        {"truncated.jpg", true},
        {"truncated-progressive.jpg", true},
        {"corrupt-entropy.jpg", true},
        {"marker-inside-picture-data.jpg", true},
        {"truncated-in-header.jpg", false},
        {"60000x60000-header.jpg", false},
        {"progressive-600-scans.jpg", false},
        {"zero-height-header.jpg", false},
        {"12bit-header.jpg", false},
        {"lossless-sof3.jpg", false},
        {"not-a-jpeg.jpg", false},
        {"empty.jpg", false},
        {"no-such-file.jpg", false},
    };
    BrowsedDisc data(kData);
    for (const auto& [name, good] : cases) {
        SCOPED_TRACE(name);
        if (good) {
            const QImage full = platform::LoadFullPicture(data, name);
            EXPECT_EQ(full.size(), QSize(48, 32));
            EXPECT_EQ(full.format(), QImage::Format_RGB32);
            const QImage preview = PreviewOf(kData, name, {12, 8});
            EXPECT_EQ(preview.size(), QSize(12, 8)); // 2/8
        } else {
            EXPECT_THROW(platform::LoadFullPicture(data, name), platform::PictureError);
            EXPECT_THROW(PreviewOf(kData, name, {12, 8}), platform::PictureError);
        }
    }
}

TEST(DiscPicturesTest, ReadThroughTheDiscFilesAndNamedByTheirPath)
{
    testsupport::TempDisc disc;
    demo::RgbImage image(640, 480);
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x)
            image.Set(x, y, x < 320 ? 255 : 0, 0, x < 320 ? 0 : 255);
    const auto jpeg = demo::EncodeJpeg(image, {.quality = 95});
    disc.Write("Data/Soft/abc/foto.jpg",
               std::string_view(reinterpret_cast<const char*>(jpeg.data()), jpeg.size()));
    disc.Write("Data/Soft/junk.jpg", "junk");
    BrowsedDisc files(disc.Root());

    const std::string path = ".\\DATA\\soft\\abc\\FOTO.jpg";
    EXPECT_EQ(files.ReadFile(path, jpeg.size()).Bytes().size(), jpeg.size());
    // The decode size is chosen from the header, which the file read once gives first.
    QSize full, askedFor;
    const QImage preview = platform::LoadPreviewFitting(
        files, path,
        [&](QSize size) {
            askedFor = size;
            return QSize(80, 60);
        },
        full);
    EXPECT_EQ(askedFor, QSize(640, 480));
    EXPECT_EQ(full, QSize(640, 480));
    EXPECT_EQ(preview.size(), QSize(80, 60));
    EXPECT_TRUE(RedThenBlue(preview));

    // A file is named by its real path, what is no file by the path as the disc wrote it.
    const std::string root = disc.Root().string();
    const std::pair<const char*, std::string> failures[] = {
        {".\\Data\\Soft\\junk.jpg",
         root + "/Data/Soft/junk.jpg: Not a JPEG file: starts with 0x6a 0x75"},
        {".\\Data\\Soft\\abc\\none.jpg",
         "Data/Soft/abc/none.jpg: cannot open: No such file or directory"},
        {"..\\foto.jpg", "../foto.jpg: cannot open: No such file or directory"},
        {".\\Data\\SOFT\\abc", "Data/SOFT/abc: is a folder, not a picture file"},
    };
    for (const auto& [windowsPath, message] : failures) {
        SCOPED_TRACE(windowsPath);
        try {
            QSize full;
            platform::LoadPreviewFitting(
                files, windowsPath, [](QSize) { return QSize(80, 60); }, full);
            ADD_FAILURE() << "no error";
        } catch (const platform::PictureError& e) {
            EXPECT_EQ(e.what(), message);
        }
    }
}

} // namespace
