// discbrowser [DISC_DIR]: the start-up browser of a content disc. It works on DISC_DIR, or on
// the current folder, which is the disc's root when the disc starts it, or else on the disc it
// finds mounted or is shown.

#include "browser/Unit1Talvern.h"
#include "browser/itemdetails.h"
#include "catalogue/catalogue.h"
#include "platform/desktop.h"
#include "platform/discchoice.h"
#include "platform/errorreporter.h"
#include "platform/fontconfiguration.h"
#include "platform/qtplatform.h"
#include "viewer/Unit2Talvern.h"

#include <QApplication>
#include <array>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string_view>

namespace {

constexpr const char* kUsage =
    "usage: discbrowser [DISC_DIR]\n"
    "       discbrowser --help | --version\n"
    "\n"
    "Shows the catalogue of the content disc in DISC_DIR. Without DISC_DIR: the current\n"
    "folder when it holds a catalogue (DB/Menu.mob), else the one mounted disc that holds\n"
    "one; with several or none, a folder dialog asks for it.\n"
    "\n"
    "  --help     print this and exit\n"
    "  --version  print the version and exit\n"
    "\n"
    "Qt's own options (-platform, -display, ...) are taken as Qt takes them.\n";

// Qt's generic options, which the application object takes off the command line; those of the
// first list take a value.
constexpr std::array<std::string_view, 17> kQtOptionsWithValue = {
    "platform",      "platformpluginpath",
    "platformtheme", "plugin",
    "qmljsdebugger", "qwindowgeometry",
    "geometry",      "qwindowicon",
    "icon",          "qwindowtitle",
    "title",         "session",
    "display",       "name",
    "style",         "stylesheet",
    "visual"};
constexpr std::array<std::string_view, 5> kQtFlags = {"reverse", "widgetcount", "nograb", "dograb",
                                                      "sync"};

template <std::size_t N>
bool Among(const std::array<std::string_view, N>& names, std::string_view name)
{
    for (std::string_view n : names)
        if (n == name) return true;
    return false;
}

struct CommandLine
{
    std::optional<std::filesystem::path> disc;
    std::optional<int>
        exitNow; // --help, --version or a usage error: nothing more to do
};

int Usage(const char* problem)
{
    std::fprintf(stderr, "discbrowser: %s\n%s", problem, kUsage);
    return 2;
}

// Read before the application object, which needs a display: help, the version and usage
// errors must be answered without one.
CommandLine ReadCommandLine(int argc, char** argv)
{
    CommandLine line;
    const auto finish = [&line](int status) {
        line.exitNow = status;
        return line;
    };
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            return finish(0);
        }
        if (arg == "--version") {
            std::printf("discbrowser %s\n", DISCBROWSER_VERSION);
            return finish(0);
        }
        if (arg.size() > 1 && arg[0] == '-') {
            // Qt reads its options with one dash or two. A folder whose name starts with a dash
            // is given as ./-name.
            const std::string_view name = arg.substr(arg.starts_with("--") ? 2 : 1);
            if (Among(kQtOptionsWithValue, name)) {
                if (++i == argc)
                    return finish(Usage((std::string(arg) + " needs a value").c_str()));
            } else if (!Among(kQtFlags, name)) {
                return finish(Usage(("unknown option " + std::string(arg)).c_str()));
            }
            continue;
        }
        if (line.disc) return finish(Usage("only one DISC_DIR may be given"));
        line.disc = std::filesystem::path(arg);
    }
    std::error_code ec;
    if (line.disc && !std::filesystem::is_directory(*line.disc, ec))
        return finish(Usage((line.disc->string() + " is not a folder").c_str()));
    return line;
}

bool EnterFolder(const std::filesystem::path& folder)
{
    std::error_code ec;
    std::filesystem::current_path(folder, ec);
    if (ec) {
        std::fprintf(stderr, "discbrowser: %s: %s\n", folder.c_str(), ec.message().c_str());
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    const CommandLine line = ReadCommandLine(argc, argv);
    if (line.exitNow) return *line.exitNow;

    // The disc: named, or the current folder as the disc's autorun leaves it, or the one disc
    // mounted. Only asking the user needs the application object.
    std::optional<std::filesystem::path> disc = line.disc;
    if (!disc && catalogue::HoldsCatalogue(".")) disc = ".";
    if (!disc) disc = platform::ChooseDisc(platform::MountedVolumes());
    if (disc && !EnterFolder(*disc)) return 2;

    // Before the application object, which may already ask fontconfig for a font.
    platform::UseOwnFontConfiguration(platform::ProgramFonts());
    platform::ChooseQtPlatform();
    QApplication app(argc, argv);
    if (!disc) {
        const auto chosen = platform::AskForDiscFolder(platform::MediaFolder());
        if (!chosen) return 0;
        if (!EnterFolder(*chosen)) return 2;
    }

    const QString title = platform::ApplicationTitle(QApplication::arguments().value(0));
    platform::MessageBoxReporter reporter(title);
    platform::DesktopOpener opener;
    browser::TForm1 Form1(".", reporter, opener);
    // The taskbar shows the window's title: the application title, as the desktop expects.
    Form1.setWindowTitle(title);
    reporter.SetParent(&Form1);
    // Each preview click makes its own screenshot window once the full-size picture of Form1's
    // current item is decoded, on another thread; the window shows it at its first activation
    // and is released once it closes. Form1 is its transient parent, so that no window manager
    // puts the modal window behind the main one, which would then look hung.
    Form1.Details().SetScreenshotOpener([&Form1, &reporter](const QImage& picture) {
        auto* screenshot = new viewer::TForm2(
            Form1.Files(), [&Form1] { return Form1.FullPicturePath().toStdString(); }, reporter,
            &Form1);
        screenshot->SetPrepared(picture);
        screenshot->setAttribute(Qt::WA_DeleteOnClose);
        screenshot->exec();
    });
    Form1.show();
    return app.exec();
}
