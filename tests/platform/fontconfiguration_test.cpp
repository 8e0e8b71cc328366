// The program's own font configuration: rules the system or the user add cannot put another
// face in place of DejaVu Sans, and the generic names still find a face.
//
// Its own program, because fontconfig's current configuration is the process's for good.

#include "platform/fontconfiguration.h"
#include "tests/support/tempdisc.h"

#include <QFontInfo>
#include <QGuiApplication>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fontconfig/fontconfig.h>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

namespace {

// A rule of the kind a user's fonts.conf may hold: every request for DejaVu Sans gets DejaVu
// Serif, whose letters are wider.
constexpr char kHostileRule[] = R"(<?xml version="1.0"?>
<fontconfig>
  <include ignore_missing="yes">/etc/fonts/fonts.conf</include>
  <match target="pattern">
    <test name="family"><string>DejaVu Sans</string></test>
    <edit name="family" mode="assign" binding="strong"><string>DejaVu Serif</string></edit>
  </match>
</fontconfig>
)";

std::string MatchedFamily(FcConfig* config, const char* family, int weight = FC_WEIGHT_REGULAR)
{
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
    FcPatternAddInteger(pattern, FC_WEIGHT, weight);
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(config, pattern, &result);
    std::string name;
    FcChar8* found = nullptr;
    if (match && FcPatternGetString(match, FC_FAMILY, 0, &found) == FcResultMatch)
        name = reinterpret_cast<const char*>(found);
    if (match) FcPatternDestroy(match);
    FcPatternDestroy(pattern);
    return name;
}

TEST(FontConfigurationTest, LocalRulesCannotReplaceTheWindowFont)
{
    testsupport::TempDisc home;
    home.Write("fonts.conf", kHostileRule);
    setenv("FONTCONFIG_FILE", (home.Root() / "fonts.conf").c_str(), 1);

    // The fixture bites: fontconfig's usual configuration follows the rule.
    FcConfig* usual = FcInitLoadConfigAndFonts();
    ASSERT_NE(usual, nullptr);
    ASSERT_EQ(MatchedFamily(usual, "DejaVu Sans"), "DejaVu Serif");
    FcConfigDestroy(usual);

    ASSERT_TRUE(platform::UseOwnFontConfiguration());
    struct Case
    {
        const char* asked;
        int weight;
        const char* found;
    };
    for (const Case& c : {Case{"DejaVu Sans", FC_WEIGHT_REGULAR, "DejaVu Sans"},
                          Case{"DejaVu Sans", FC_WEIGHT_BOLD, "DejaVu Sans"},
                          Case{"sans-serif", FC_WEIGHT_REGULAR, "DejaVu Sans"},
                          Case{"Sans Serif", FC_WEIGHT_REGULAR, "DejaVu Sans"},
                          Case{"serif", FC_WEIGHT_REGULAR, "DejaVu Serif"},
                          Case{"monospace", FC_WEIGHT_REGULAR, "DejaVu Sans Mono"}})
        EXPECT_EQ(MatchedFamily(nullptr, c.asked, c.weight), c.found) << c.asked;

    // And Qt's font database, which asks the current configuration, agrees.
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    int argc = 1;
    char name[] = "fontconfiguration_test";
    char* argv[] = {name, nullptr};
    QGuiApplication app(argc, argv);
    EXPECT_EQ(QFontInfo(QFont(QStringLiteral("DejaVu Sans"))).family(),
              QStringLiteral("DejaVu Sans"));
}

// The file fontconfig's usual configuration gives for a family.
std::filesystem::path MatchedFile(FcConfig* config, const char* family)
{
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(family));
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(config, pattern, &result);
    std::filesystem::path file;
    FcChar8* found = nullptr;
    if (match && FcPatternGetString(match, FC_FILE, 0, &found) == FcResultMatch)
        file = reinterpret_cast<const char*>(found);
    if (match) FcPatternDestroy(match);
    FcPatternDestroy(pattern);
    return file;
}

// The browser on a disc brings the window's fonts in a folder beside itself, for desktops
// without them: they join the fonts the configuration knows.
TEST(FontConfigurationTest, FontsBroughtAlongJoinTheSystemFonts)
{
    FcConfig* usual = FcInitLoadConfigAndFonts();
    ASSERT_NE(usual, nullptr);
    const auto font = MatchedFile(usual, "DejaVu Sans");
    FcConfigDestroy(usual);
    ASSERT_FALSE(font.empty());

    testsupport::TempDisc bundle;
    bundle.MakeFolder("fonts");
    const auto own = bundle.Root() / "fonts" / "Window.ttf";
    std::filesystem::copy_file(font, own);
    // A file that is no font, and one cut short, are passed by; the rest still loads.
    bundle.Write("fonts/Broken.ttf", "not a font");
    bundle.Write("fonts/Cut.ttf", std::string(1000, '\0'));

    ASSERT_TRUE(platform::UseOwnFontConfiguration(platform::FontFilesIn(bundle.Root() / "fonts")));
    FcFontSet* added = FcConfigGetFonts(nullptr, FcSetApplication);
    ASSERT_NE(added, nullptr);
    std::vector<std::string> files;
    for (int i = 0; i < added->nfont; ++i) {
        FcChar8* file = nullptr;
        if (FcPatternGetString(added->fonts[i], FC_FILE, 0, &file) == FcResultMatch)
            files.emplace_back(reinterpret_cast<const char*>(file));
    }
    EXPECT_EQ(files, std::vector<std::string>{own.string()});
}

// The disc's starter hands the browser its fonts as files in memory, read by their descriptors:
// fontconfig takes them by those paths as it takes files on a disc.
TEST(FontConfigurationTest, FontsInMemoryAreReadByTheirDescriptors)
{
    const auto fonts = platform::ProgramFonts();
    ASSERT_FALSE(fonts.empty());
    std::ifstream in(fonts.front(), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(bytes.empty());
    const int fd = memfd_create("fonts/DejaVuSans.ttf", 0);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    const std::string path = "/proc/self/fd/" + std::to_string(fd);

    ASSERT_TRUE(platform::UseOwnFontConfiguration({path}));
    FcFontSet* added = FcConfigGetFonts(nullptr, FcSetApplication);
    ASSERT_TRUE(added && added->nfont == 1);
    FcChar8* family = nullptr;
    FcPatternGetString(added->fonts[0], FC_FAMILY, 0, &family);
    EXPECT_STREQ(reinterpret_cast<const char*>(family), "DejaVu Sans");
    close(fd);
}

// A program without such a folder, as when it is installed, keeps the system's fonts alone.
TEST(FontConfigurationTest, AMissingFolderOfOwnFontsAddsNothing)
{
    testsupport::TempDisc bundle;
    ASSERT_TRUE(platform::UseOwnFontConfiguration(platform::FontFilesIn(bundle.Root() / "fonts")));
    FcFontSet* added = FcConfigGetFonts(nullptr, FcSetApplication);
    EXPECT_TRUE(added == nullptr || added->nfont == 0);
    EXPECT_EQ(MatchedFamily(nullptr, "DejaVu Sans"), "DejaVu Sans");
}

// The window's font files travel with the program: beside the build's and the installed
// program's bin folder, where this test program finds them as well.
TEST(FontConfigurationTest, TheWindowFontsTravelWithTheProgram)
{
    const auto fonts = platform::ProgramFonts();
    ASSERT_FALSE(fonts.empty());
    std::vector<std::string> styles;
    for (const auto& file : fonts) {
        FcConfig* alone = FcConfigCreate();
        ASSERT_TRUE(FcConfigAppFontAddFile(alone, reinterpret_cast<const FcChar8*>(file.c_str())))
            << file;
        const FcFontSet* faces = FcConfigGetFonts(alone, FcSetApplication);
        ASSERT_TRUE(faces && faces->nfont == 1) << file;
        FcChar8* family = nullptr;
        FcChar8* style = nullptr;
        FcPatternGetString(faces->fonts[0], FC_FAMILY, 0, &family);
        FcPatternGetString(faces->fonts[0], FC_STYLE, 0, &style);
        EXPECT_STREQ(reinterpret_cast<const char*>(family), "DejaVu Sans");
        styles.emplace_back(reinterpret_cast<const char*>(style));
        FcConfigDestroy(alone);
    }
    std::sort(styles.begin(), styles.end());
    EXPECT_EQ(styles, (std::vector<std::string>{"Bold", "Book"}));
}

} // namespace
