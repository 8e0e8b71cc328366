// The picture decoder on the tricky files of tests/data/ (made by
// tests/data/make_test_pictures.cpp) and on pictures encoded here with the project's encoder.

#include "catalogue/wholefile.h"
#include "demo/jpegwriter.h"
#include "platform/jpegdecoder.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <ostream>
#include <span>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using platform::DecodedPicture;
using platform::JpegColourModel;
using platform::PictureError;

// The decoder's functions on a picture file, as the program reads one: at most kMaxFileBytes,
// the PictureError's message starting with the file's path.
template <class Work> auto OnFile(const std::filesystem::path& path, Work work)
{
    decltype(work(std::span<const std::uint8_t>())) result;
    platform::UsePictureFile(
        path.string(), [&] { return catalogue::ReadWholeFile(path, platform::kMaxFileBytes); },
        [&](std::span<const std::uint8_t> bytes) { result = work(bytes); });
    return result;
}

platform::JpegHeader HeaderOfFile(const std::filesystem::path& path)
{
    return OnFile(path,
                  [](std::span<const std::uint8_t> b) { return platform::ReadJpegHeader(b); });
}

DecodedPicture DecodeFile(const std::filesystem::path& path)
{
    return OnFile(path, [](std::span<const std::uint8_t> b) { return platform::DecodeJpeg(b); });
}

DecodedPicture DecodeFileScaled(const std::filesystem::path& path, int minWidth, int minHeight)
{
    return OnFile(path, [=](std::span<const std::uint8_t> b) {
        return platform::DecodeJpegScaled(b, minWidth, minHeight);
    });
}

const std::filesystem::path kData = TEST_DATA_DIR;

struct Rgb
{
    int r, g, b;
};

constexpr Rgb kRed{255, 0, 0}, kGreen{0, 255, 0}, kBlue{0, 0, 255}, kBlack{0, 0, 0};
// What the encoder's grayscale makes of them: (299 r + 587 g + 114 b) / 1000.
constexpr Rgb kRedGrey{76, 76, 76}, kGreenGrey{149, 149, 149}, kBlueGrey{29, 29, 29};

// Lossy compression moves pure colours a little, never as far as a wrong channel would.
constexpr int kTolerance = 40;

// The whole file, as the decoder is given bytes in memory.
std::vector<std::uint8_t> FileBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The pixel at x, y of a decoded picture's rows.
std::uint32_t PixelAt(const DecodedPicture& picture, int x, int y)
{
    return picture.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(picture.width) +
                          static_cast<std::size_t>(x)];
}

testing::AssertionResult IsNear(std::uint32_t pixel, Rgb want)
{
    const int r = (pixel >> 16) & 0xFF, g = (pixel >> 8) & 0xFF, b = pixel & 0xFF;
    if ((pixel >> 24) == 0xFF && std::abs(r - want.r) <= kTolerance &&
        std::abs(g - want.g) <= kTolerance && std::abs(b - want.b) <= kTolerance)
        return testing::AssertionSuccess();
    char text[120];
    std::snprintf(text, sizeof text, "pixel 0x%08x is not near (%d, %d, %d)", pixel, want.r, want.g,
                  want.b);
    return testing::AssertionFailure() << text;
}

testing::AssertionResult EveryPixelOpaque(const DecodedPicture& picture)
{
    if (picture.pixels.size() != static_cast<std::size_t>(picture.width) * picture.height)
        return testing::AssertionFailure() << "pixel count does not match the size";
    for (std::uint32_t p : picture.pixels)
        if ((p >> 24) != 0xFF)
            return testing::AssertionFailure() << "alpha byte not 0xFF in " << std::hex << p;
    return testing::AssertionSuccess();
}

// Runs work, which must throw PictureError saying `expected` (and starting with the path, for the
// file functions).
template <class Work>
testing::AssertionResult ThrowsSaying(Work work, const std::string& expected,
                                      const std::string& prefix = {})
{
    try {
        work();
    } catch (const PictureError& e) {
        const std::string message = e.what();
        if (message.find(expected) != std::string::npos && message.starts_with(prefix))
            return testing::AssertionSuccess();
        return testing::AssertionFailure() << "message \"" << message << "\" does not say \""
                                           << expected << "\" after \"" << prefix << "\"";
    } catch (const std::exception& e) {
        return testing::AssertionFailure() << "threw something else: " << e.what();
    }
    return testing::AssertionFailure() << "did not throw, expected \"" << expected << "\"";
}

// ---------------------------------------------------------------------------------------------
// The files of tests/data/. Every good one is 48 x 32: red, green and blue 16 x 16 blocks over a
// black-and-white checkerboard.

struct PictureFileCase
{
    const char* file;
    const char* headerError; // nullptr: the header reads
    int width, height;
    JpegColourModel colourModel;
    bool progressive, arithmetic;
    const char* decodeError; // nullptr: both decoders succeed
    std::array<Rgb, 3> blocks;
    bool checkerboard;            // the bottom half shows black and white (not a colour-blind case)
    const char* damage = nullptr; // damaged picture data: it decodes, with this said of it
};

constexpr auto Y = JpegColourModel::YCbCr;
constexpr std::array<Rgb, 3> kBlocks{kRed, kGreen, kBlue};

PictureFileCase Good(const char* file, JpegColourModel model, bool progressive, bool arithmetic,
                     std::array<Rgb, 3> blocks = kBlocks, bool checkerboard = true)
{
    return {file, nullptr, 48, 32, model, progressive, arithmetic, nullptr, blocks, checkerboard};
}

// The header reads, the picture does not decode.
PictureFileCase Undecodable(const char* file, int width, int height, bool progressive,
                            const char* error)
{
    return {file, nullptr, width, height, Y, progressive, false, error, {}, false};
}

// The picture data is damaged, but what libjpeg reads of it decodes; the rest comes out grey.
PictureFileCase Damaged(const char* file, bool progressive, const char* damage)
{
    return {file, nullptr, 48, 32, Y, progressive, false, nullptr, {}, false, damage};
}

PictureFileCase BadHeader(const char* file, const char* error)
{
    return {file, error, 0, 0, JpegColourModel::Other, false, false, nullptr, {}, false};
}

const PictureFileCase kPictureFiles[] = {
    Good("baseline.jpg", Y, false, false),
    Good("progressive.jpg", Y, true, false),
    Good("arithmetic.jpg", Y, false, true),
    Good("progressive-arithmetic.jpg", Y, true, true),
    Good("grayscale.jpg", JpegColourModel::Grayscale, false, false,
         {kRedGrey, kGreenGrey, kBlueGrey}),
    Good("cmyk.jpg", JpegColourModel::Cmyk, false, false),
    // Photoshop's inverted samples read as plain CMYK: "no black ink" becomes "all black".
    Good("cmyk-without-adobe-marker.jpg", JpegColourModel::Cmyk, false, false,
         {kBlack, kBlack, kBlack}, false),
    // libjpeg warns about the junk, but the picture is whole: tolerated.
    Good("extraneous-bytes-before-sof.jpg", Y, false, false),

    Damaged("truncated.jpg", false, "Premature end of JPEG file (the file is truncated)"),
    Damaged("truncated-progressive.jpg", true, "Premature end of JPEG file"),
    Damaged("corrupt-entropy.jpg", false, "Corrupt JPEG data: bad Huffman code"),
    Damaged("marker-inside-picture-data.jpg", false,
            "Corrupt JPEG data: premature end of data segment"),
    Undecodable("60000x60000-header.jpg", 60000, 60000, false,
                "picture too large: 60000 x 60000 pixels"),
    Undecodable("progressive-600-scans.jpg", 48, 32, true, "too many scans: more than"),

    BadHeader("truncated-in-header.jpg", "Premature end of JPEG file"),
    BadHeader("12bit-header.jpg", "Unsupported JPEG data precision 12"),
    BadHeader("lossless-sof3.jpg", "SOF type 0xc3 (lossless JPEG)"),
    BadHeader("zero-height-header.jpg", "Empty JPEG image"),
    BadHeader("not-a-jpeg.jpg", "Not a JPEG file: starts with 0x54 0x68"),
    BadHeader("empty.jpg", "empty file"),
};

// Names in test output instead of byte dumps.
void PrintTo(const PictureFileCase& c, std::ostream* os)
{
    *os << c.file;
}

class PictureFileTest : public testing::TestWithParam<PictureFileCase>
{
protected:
    std::filesystem::path Path() const { return kData / GetParam().file; }
    // What the decoders must say: the header's fault, else the decoding's.
    const char* DecodeError() const
    {
        return GetParam().headerError ? GetParam().headerError : GetParam().decodeError;
    }

    void ExpectPicture(const DecodedPicture& picture, int width, int height) const
    {
        const PictureFileCase& c = GetParam();
        ASSERT_EQ(picture.width, width);
        ASSERT_EQ(picture.height, height);
        EXPECT_TRUE(EveryPixelOpaque(picture));
        if (c.damage) {
            EXPECT_NE(picture.damage.find(c.damage), std::string::npos)
                << "the damage is told as \"" << picture.damage << "\"";
            EXPECT_GE(picture.damageWarnings, 1);
            return; // what is lost comes out grey
        }
        EXPECT_EQ(picture.damage, "");
        EXPECT_EQ(picture.damageWarnings, 0);
        for (int i = 0; i < 3; ++i)
            EXPECT_TRUE(
                IsNear(PixelAt(picture, (16 * i + 8) * width / 48, 8 * height / 32), c.blocks[i]))
                << "block " << i;
    }
};

TEST_P(PictureFileTest, HeaderReaderGivesTheSizeOrSaysWhatIsWrong)
{
    const PictureFileCase& c = GetParam();
    if (c.headerError) {
        EXPECT_TRUE(
            ThrowsSaying([&] { HeaderOfFile(Path()); }, c.headerError, Path().string() + ": "));
        return;
    }
    const platform::JpegHeader header = HeaderOfFile(Path());
    EXPECT_EQ(header.width, c.width);
    EXPECT_EQ(header.height, c.height);
    EXPECT_EQ(header.colourModel, c.colourModel);
    EXPECT_EQ(header.components, c.colourModel == JpegColourModel::Grayscale ? 1
                                 : c.colourModel == JpegColourModel::Cmyk    ? 4
                                                                             : 3);
    EXPECT_EQ(header.progressive, c.progressive);
    EXPECT_EQ(header.arithmetic, c.arithmetic);
}

TEST_P(PictureFileTest, FullSizeDecodeGivesThePictureOrSaysWhatIsWrong)
{
    if (DecodeError()) {
        EXPECT_TRUE(
            ThrowsSaying([&] { DecodeFile(Path()); }, DecodeError(), Path().string() + ": "));
        return;
    }
    const DecodedPicture picture = DecodeFile(Path());
    ExpectPicture(picture, 48, 32);

    // A decoder that stops after the first scan of a progressive file, or fills with grey, loses
    // the 2-pixel checkerboard.
    if (!GetParam().checkerboard || GetParam().damage) return;
    int darkest = 255, lightest = 0;
    for (int y = 16; y < 32; ++y)
        for (int x = 0; x < 48; ++x) {
            const int green = (PixelAt(picture, x, y) >> 8) & 0xFF;
            darkest = std::min(darkest, green);
            lightest = std::max(lightest, green);
        }
    EXPECT_LT(darkest, 64);
    EXPECT_GT(lightest, 192);
}

TEST_P(PictureFileTest, ScaledDecodeGivesThePreviewOrSaysWhatIsWrong)
{
    // A 12 x 8 frame takes 2/8 of 48 x 32.
    if (DecodeError()) {
        EXPECT_TRUE(ThrowsSaying([&] { DecodeFileScaled(Path(), 12, 8); }, DecodeError(),
                                 Path().string() + ": "));
        return;
    }
    ExpectPicture(DecodeFileScaled(Path(), 12, 8), 12, 8);
}

TEST_P(PictureFileTest, DecodingFromMemoryAgreesWithTheFile)
{
    const std::vector<std::uint8_t> bytes = FileBytes(Path());
    if (DecodeError()) {
        EXPECT_TRUE(ThrowsSaying([&] { platform::DecodeJpeg(bytes); }, DecodeError()));
        EXPECT_TRUE(ThrowsSaying([&] { platform::DecodeJpegScaled(bytes, 12, 8); }, DecodeError()));
        return;
    }
    ExpectPicture(platform::DecodeJpeg(bytes), 48, 32);
}

// A file's name as a test's name, which may hold only letters, digits and '_'.
std::string TestNameOf(std::string name)
{
    std::replace_if(
        name.begin(), name.end(), [](unsigned char ch) { return !std::isalnum(ch); }, '_');
    return name;
}

std::string CaseName(const testing::TestParamInfo<PictureFileCase>& info)
{
    std::string name = info.param.file;
    name.resize(name.size() - 4); // ".jpg"
    return TestNameOf(name);
}

INSTANTIATE_TEST_SUITE_P(TestData, PictureFileTest, testing::ValuesIn(kPictureFiles), CaseName);

// ---------------------------------------------------------------------------------------------
// The scale of a preview.

struct ScaleCase
{
    int width, height, minWidth, minHeight;
    int eighths, outWidth, outHeight;
};

const ScaleCase kScales[] = {
    // 1/8 gives 125 x 100, 2/8 gives 250 x 200: both short of the frame.
    {1000, 800, 292, 217, 3, 375, 300},
    {1000, 800, 125, 100, 1, 125, 100},
    {1000, 800, 126, 100, 2, 250, 200},
    {1000, 800, 500, 400, 4, 500, 400},
    {1000, 800, 500, 401, 5, 625, 500},
    {1000, 800, 1000, 800, 8, 1000, 800},
    // Only the side that needs it decides.
    {1000, 100, 10, 90, 8, 1000, 100},
    // Smaller than the frame: full size, never enlarged.
    {100, 80, 292, 217, 8, 100, 80},
    // libjpeg rounds the scaled sides up.
    {33, 17, 1, 1, 1, 5, 3},
    {201, 99, 50, 30, 3, 76, 38},
    // No frame at all: the smallest preview.
    {640, 480, 0, 0, 1, 80, 60},
};

class ScaleChoiceTest : public testing::TestWithParam<ScaleCase>
{
};

TEST_P(ScaleChoiceTest, SmallestScaleThatCoversTheFrame)
{
    const ScaleCase& c = GetParam();
    const int eighths = platform::ChooseScaleEighths(c.width, c.height, c.minWidth, c.minHeight);
    EXPECT_EQ(eighths, c.eighths);
    EXPECT_EQ(platform::ScaledSide(c.width, eighths), c.outWidth);
    EXPECT_EQ(platform::ScaledSide(c.height, eighths), c.outHeight);
}

std::string ScaleCaseName(const ScaleCase& c)
{
    return std::to_string(c.width) + "x" + std::to_string(c.height) + "For" +
           std::to_string(c.minWidth) + "x" + std::to_string(c.minHeight);
}

void PrintTo(const ScaleCase& c, std::ostream* os)
{
    *os << ScaleCaseName(c);
}

INSTANTIATE_TEST_SUITE_P(Frames, ScaleChoiceTest, testing::ValuesIn(kScales),
                         [](const testing::TestParamInfo<ScaleCase>& info) {
                             return ScaleCaseName(info.param);
                         });

// The decoder must give exactly what the choice promised, for every kind of file: libjpeg has its
// own rounding, and CMYK and grayscale take other paths through it.
struct ScaledDecodeCase
{
    const char* name;
    int width, height, minWidth, minHeight;
    demo::JpegWriteOptions options;
    int outWidth, outHeight;
};

const ScaledDecodeCase kScaledDecodes[] = {
    {"Baseline1000x800For292x217", 1000, 800, 292, 217, {}, 375, 300},
    {"Progressive201x99For50x30", 201, 99, 50, 30, {.progressive = true}, 76, 38},
    {"Arithmetic640x480For320x240", 640, 480, 320, 240, {.arithmetic = true}, 320, 240},
    {"Cmyk33x17For1x1", 33, 17, 1, 1, {.cmyk = true}, 5, 3},
    {"Grayscale100x80For292x217", 100, 80, 292, 217, {.grayscale = true}, 100, 80},
    {"Cmyk120x90For90x60", 120, 90, 90, 60, {.cmyk = true}, 90, 68},
};

void PrintTo(const ScaledDecodeCase& c, std::ostream* os)
{
    *os << c.name;
}

class ScaledDecodeTest : public testing::TestWithParam<ScaledDecodeCase>
{
};

TEST_P(ScaledDecodeTest, DecodesAtTheChosenSizeInTheRightColour)
{
    const ScaledDecodeCase& c = GetParam();
    // Orange tells red from blue; the encoder's grayscale makes it 141.
    const Rgb orange{230, 120, 20};
    demo::RgbImage image(c.width, c.height);
    for (int y = 0; y < c.height; ++y)
        for (int x = 0; x < c.width; ++x)
            image.Set(x, y, orange.r, orange.g, orange.b);
    const std::vector<std::uint8_t> bytes = demo::EncodeJpeg(image, c.options);

    const DecodedPicture picture = platform::DecodeJpegScaled(bytes, c.minWidth, c.minHeight);
    ASSERT_EQ(picture.width, c.outWidth);
    ASSERT_EQ(picture.height, c.outHeight);
    const Rgb want = c.options.grayscale ? Rgb{141, 141, 141} : orange;
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x)
            ASSERT_TRUE(IsNear(PixelAt(picture, x, y), want)) << "at " << x << ", " << y;
}

INSTANTIATE_TEST_SUITE_P(Kinds, ScaledDecodeTest, testing::ValuesIn(kScaledDecodes),
                         [](const testing::TestParamInfo<ScaledDecodeCase>& info) {
                             return info.param.name;
                         });

// ---------------------------------------------------------------------------------------------
// The caps.

struct SizeCapCase
{
    int width, height;
    bool refused;
};

const SizeCapCase kSizeCaps[] = {
    {8192, 8192, false}, // exactly 256 MiB
    {8193, 8192, true},   {65500, 1024, false},
    {65500, 1025, true},  {60000, 60000, true}, // 13.4 GiB, and 14.4e9 does not fit in 32 bits
    {65535, 65535, true}, {0, 0, false},
};

TEST(DecodedSizeCap, RefusesWhatWouldPassTheCapOnceDecoded)
{
    for (const SizeCapCase& c : kSizeCaps) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        if (c.refused)
            EXPECT_TRUE(ThrowsSaying([&] { platform::CheckDecodedSize(c.width, c.height); },
                                     "picture too large: " + std::to_string(c.width) + " x " +
                                         std::to_string(c.height) + " pixels"));
        else
            EXPECT_NO_THROW(platform::CheckDecodedSize(c.width, c.height));
    }
}

// The preview is refused too, though 1/8 of it would fit: libjpeg's buffers for a progressive
// file grow with the full picture.
TEST(DecodedSizeCap, PreviewOfAPictureTooLargeAtFullSizeIsRefused)
{
    std::vector<std::uint8_t> bytes = FileBytes(kData / "baseline.jpg");
    // Make it 8193 x 8192: the frame header holds the height, then the width.
    const std::uint8_t sof0[] = {0xFF, 0xC0};
    const auto sof = std::search(bytes.begin(), bytes.end(), std::begin(sof0), std::end(sof0));
    ASSERT_NE(sof, bytes.end());
    sof[5] = 0x20;
    sof[6] = 0x00;
    sof[7] = 0x20;
    sof[8] = 0x01;
    EXPECT_EQ(platform::ReadJpegHeader(bytes).width, 8193);
    EXPECT_TRUE(ThrowsSaying([&] { platform::DecodeJpegScaled(bytes, 16, 16); },
                             "picture too large: 8193 x 8192 pixels"));
}

// ---------------------------------------------------------------------------------------------
// The cap on scans.

// The picture of the test files, as a progressive file of that many scans.
std::vector<std::uint8_t> PictureWithScans(int scans, bool grayscale = false)
{
    demo::RgbImage image(48, 32);
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            image.Set(x, y, x < 16 ? 255 : 0, x >= 16 && x < 32 ? 255 : 0, x >= 32 ? 255 : 0);
    return demo::EncodeJpeg(image, {.grayscale = grayscale, .progressiveScans = scans});
}

TEST(ScanCap, DecodesUpToTheCapAndRefusesPastIt)
{
    const std::string refusal = "too many scans: more than " + std::to_string(platform::kMaxScans);
    const struct
    {
        int scans;
        bool grayscale;
        bool refused;
    } cases[] = {
        {12, false, false},
        {platform::kMaxScans, false, false},
        {platform::kMaxScans, true, false},
        {platform::kMaxScans + 1, false, true},
        {platform::kMaxScans + 1, true, true},
        {694, true, true}, // each bit of each coefficient of a grey picture in a scan of its own
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.scans) + (c.grayscale ? " scans, grey" : " scans"));
        const std::vector<std::uint8_t> bytes = PictureWithScans(c.scans, c.grayscale);
        // The header read stops before the picture data, where the scans are.
        EXPECT_TRUE(platform::ReadJpegHeader(bytes).progressive);
        if (c.refused) {
            EXPECT_TRUE(ThrowsSaying([&] { platform::DecodeJpeg(bytes); }, refusal));
            EXPECT_TRUE(ThrowsSaying([&] { platform::DecodeJpegScaled(bytes, 12, 8); }, refusal));
            continue;
        }
        const DecodedPicture full = platform::DecodeJpeg(bytes);
        ASSERT_EQ(full.width, 48);
        EXPECT_EQ(full.damage, "");
        const Rgb green = c.grayscale ? kGreenGrey : kGreen;
        EXPECT_TRUE(IsNear(PixelAt(full, 24, 16), green));
        const DecodedPicture preview = platform::DecodeJpegScaled(bytes, 12, 8);
        ASSERT_EQ(preview.width, 12);
        EXPECT_TRUE(IsNear(PixelAt(preview, 6, 4), green));
    }
}

// The offset of the nth (from 0) start-of-scan marker.
std::size_t NthScanOffset(const std::vector<std::uint8_t>& jpeg, int nth)
{
    // Picture data stuffs every 0xFF it holds, and the encoder's tables hold none.
    const std::uint8_t sos[] = {0xFF, 0xDA};
    auto at = jpeg.begin();
    for (int i = 0;; ++i) {
        at = std::search(at, jpeg.end(), std::begin(sos), std::end(sos));
        if (at == jpeg.end() || i == nth) break;
        ++at;
    }
    return static_cast<std::size_t>(at - jpeg.begin());
}

// The refusal comes as the first scan past the cap begins, not once libjpeg has read the whole
// file: a scan that names no channel of the picture, which libjpeg refuses when it reaches it,
// is never reached when it comes after the cap.
TEST(ScanCap, RefusesBeforeReadingThePictureDataPastTheCap)
{
    const std::vector<std::uint8_t> bytes = PictureWithScans(platform::kMaxScans + 20);
    const struct
    {
        int brokenScan; // from 0
        const char* error;
    } cases[] = {
        {platform::kMaxScans - 1, "Invalid component ID"},
        {platform::kMaxScans + 10, "too many scans"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("scan " + std::to_string(c.brokenScan + 1) + " broken");
        std::vector<std::uint8_t> broken = bytes;
        const std::size_t sos = NthScanOffset(broken, c.brokenScan);
        ASSERT_LT(sos, broken.size());
        broken[sos + 5] = 0x7F; // the identifier of the scan's first channel
        EXPECT_TRUE(ThrowsSaying([&] { platform::DecodeJpeg(broken); }, c.error));
    }
}

// The legal picture that made the cap, as the build makes it (tests/support/makescanbomb.cpp):
// 8192 x 8192 grey, exactly at the size cap, 694 scans, which libjpeg takes seconds to work
// through. Refused as its 65th scan begins, whole and as a preview.
TEST(ScanCap, RefusesTheLargePictureWithSixHundredNinetyFourScans)
{
    const std::filesystem::path path = SCAN_BOMB;
    ASSERT_TRUE(std::filesystem::exists(path)) << path << " is made by the build (scan-bomb)";
    const std::vector<std::uint8_t> bytes = FileBytes(path);
    ASSERT_LT(NthScanOffset(bytes, 693), bytes.size()) << "fewer than 694 scans";
    EXPECT_EQ(NthScanOffset(bytes, 694), bytes.size()) << "more than 694 scans";
    const platform::JpegHeader header = HeaderOfFile(path);
    EXPECT_EQ(header.width, 8192);
    EXPECT_EQ(header.height, 8192);
    EXPECT_TRUE(header.progressive);
    const std::string prefix = path.string() + ": ";
    EXPECT_TRUE(ThrowsSaying([&] { DecodeFileScaled(path, 292, 217); }, "too many scans", prefix));
    EXPECT_TRUE(ThrowsSaying([&] { DecodeFile(path); }, "too many scans", prefix));
}

// ---------------------------------------------------------------------------------------------
// Outside pictures, from JPEG_CORPORA_DIR when it is there.

const std::filesystem::path kCorpora = JPEG_CORPORA_DIR;

// What a decode gave: a picture of the size the header promised, or an error worth showing.
testing::AssertionResult PictureOrClearError(const std::function<DecodedPicture()>& decode,
                                             int width, int height)
{
    try {
        const DecodedPicture picture = decode();
        if (picture.width != width || picture.height != height)
            return testing::AssertionFailure() << "a " << picture.width << " x " << picture.height
                                               << " picture, not " << width << " x " << height;
        return EveryPixelOpaque(picture);
    } catch (const PictureError& e) {
        const std::string message = e.what();
        // libjpeg's text for a code it has no message for, or a message cut short.
        if (message.size() < 10 || message.find("Bogus message code") != std::string::npos)
            return testing::AssertionFailure() << "unclear message \"" << message << "\"";
        for (const unsigned char ch : message)
            if (ch < 0x20 || ch >= 0x7F)
                return testing::AssertionFailure() << "unprintable byte in \"" << message << "\"";
        return testing::AssertionSuccess();
    }
}

// Every file of libjpeg-turbo's corpus of decoder bugs, each of which once crashed, hung or
// misled a decoder: read, decoded at full size and as the smallest preview, with no crash, each
// giving a picture or a clear error.
struct CorpusFile
{
    std::filesystem::path path;
};

// Names in test output instead of whole paths.
void PrintTo(const CorpusFile& file, std::ostream* os)
{
    *os << file.path.filename().string();
}

std::vector<CorpusFile> JpegBugs()
{
    std::vector<CorpusFile> files;
    std::error_code missing;
    for (const auto& entry : std::filesystem::directory_iterator(kCorpora / "jpeg-bugs", missing))
        files.push_back({entry.path()});
    std::sort(files.begin(), files.end(),
              [](const CorpusFile& a, const CorpusFile& b) { return a.path < b.path; });
    return files;
}

class JpegBugsTest : public testing::TestWithParam<CorpusFile>
{
};
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(JpegBugsTest);

TEST_P(JpegBugsTest, GivesAPictureOrAClearError)
{
    const std::vector<std::uint8_t> bytes = FileBytes(GetParam().path);
    int width = 0, height = 0;
    try {
        const platform::JpegHeader header = platform::ReadJpegHeader(bytes);
        width = header.width;
        height = header.height;
    } catch (const PictureError&) {
        // The decodes must say so too, which PictureOrClearError tells from a picture.
    }
    const int eighths = platform::ChooseScaleEighths(width, height, 1, 1);
    EXPECT_TRUE(PictureOrClearError([&] { return platform::DecodeJpeg(bytes); }, width, height));
    EXPECT_TRUE(PictureOrClearError([&] { return platform::DecodeJpegScaled(bytes, 1, 1); },
                                    platform::ScaledSide(width, eighths),
                                    platform::ScaledSide(height, eighths)));
}

INSTANTIATE_TEST_SUITE_P(Corpus, JpegBugsTest, testing::ValuesIn(JpegBugs()),
                         [](const testing::TestParamInfo<CorpusFile>& info) {
                             // Numbered, as two names may differ only where '_' stands or
                             // past the cut that keeps CTest's lines short.
                             return std::to_string(info.index) + "_" +
                                    TestNameOf(info.param.path.filename().string().substr(0, 40));
                         });

// The sweep above covers the whole corpus, or skips when it is not there.
TEST(JpegBugsCorpus, EveryFileIsTried)
{
    if (JpegBugs().empty()) {
        if (std::getenv("CI") && std::string(std::getenv("CI")) == "true")
            FAIL() << kCorpora / "jpeg-bugs" << " is missing or empty";
        GTEST_SKIP() << kCorpora / "jpeg-bugs" << " is missing or empty";
    }
    EXPECT_EQ(JpegBugs().size(), 277u) << "the corpus's README counts 277 files";
}

// ---------------------------------------------------------------------------------------------
// Files that cannot be read.

class PictureFileReadTest : public testing::Test
{
protected:
    void SetUp() override
    {
        folder_ = std::filesystem::temp_directory_path() /
                  ("jpegdecoder_test_" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder_);
    }
    void TearDown() override
    {
        std::error_code ignored;
        std::filesystem::permissions(folder_ / "unreadable.jpg", std::filesystem::perms::owner_all,
                                     ignored);
        std::filesystem::remove_all(folder_, ignored);
    }
    // A sparse file of that many zero bytes.
    std::filesystem::path ZeroFile(const char* name, std::uintmax_t size) const
    {
        const auto path = folder_ / name;
        std::ofstream(path).close();
        std::filesystem::resize_file(path, size);
        return path;
    }

    std::filesystem::path folder_;
};

TEST_F(PictureFileReadTest, SaysWhyAFileCannotBeRead)
{
    const auto missing = folder_ / "missing.jpg";
    const auto tooLarge = ZeroFile("too-large.jpg", platform::kMaxFileBytes + 1);
    const struct
    {
        std::filesystem::path path;
        const char* expected;
    } cases[] = {
        {missing, "cannot open: No such file or directory"},
        {folder_, "is a folder, not a picture file"},
        {tooLarge, "file too large: 67108865 bytes (the limit is 64 MiB)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.string());
        const std::string prefix = c.path.string() + ": ";
        EXPECT_TRUE(ThrowsSaying([&] { HeaderOfFile(c.path); }, c.expected, prefix));
        EXPECT_TRUE(ThrowsSaying([&] { DecodeFile(c.path); }, c.expected, prefix));
        EXPECT_TRUE(ThrowsSaying([&] { DecodeFileScaled(c.path, 1, 1); }, c.expected, prefix));
    }
}

TEST_F(PictureFileReadTest, ReadsAFileExactlyAtTheCap)
{
    const auto path = ZeroFile("at-the-cap.jpg", platform::kMaxFileBytes);
    // Read whole: the decoder then says what the bytes are.
    EXPECT_TRUE(ThrowsSaying([&] { DecodeFile(path); }, "Not a JPEG file: starts with 0x00 0x00"));
}

TEST_F(PictureFileReadTest, SaysWhenAFileMayNotBeRead)
{
    const auto path = ZeroFile("unreadable.jpg", 10);
    std::filesystem::permissions(path, std::filesystem::perms::none);
    if (std::ifstream(path).good()) GTEST_SKIP() << "running as root: permissions do not apply";
    EXPECT_TRUE(ThrowsSaying([&] { DecodeFile(path); }, "cannot open: Permission denied",
                             path.string() + ": "));
}

} // namespace

namespace {

// A decode that is no longer wanted stops at its next row of picture data; one still wanted, or
// one on a thread that never asked, runs through.
TEST(Abandoning, StopsAtTheNextRowOnceNoLongerWanted)
{
    const std::vector<std::uint8_t> bytes = FileBytes(kData / "progressive.jpg");
    {
        int asked = 0;
        const platform::WhileWanted wanted([&] { return ++asked <= 3; });
        EXPECT_THROW(platform::DecodeJpeg(bytes), platform::DecodeAbandoned);
        EXPECT_EQ(asked, 4); // asked once more, and no further
        // The header alone decodes no picture data: nothing to give up.
        EXPECT_NO_THROW(platform::ReadJpegHeader(bytes));
    }
    {
        const platform::WhileWanted wanted([] { return true; });
        EXPECT_EQ(platform::DecodeJpegScaled(bytes, 12, 8).width, 12);
    }
    EXPECT_EQ(platform::DecodeJpeg(bytes).width, 48);
    // What the picture's own fault is stays a PictureError.
    const platform::WhileWanted wanted([] { return true; });
    EXPECT_THROW(platform::DecodeJpeg(FileBytes(kData / "not-a-jpeg.jpg")), platform::PictureError);
}

} // namespace
