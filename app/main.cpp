// discbrowser [DISC_DIR]: the start-up browser of a content disc. It works on DISC_DIR, or on
// the current folder, which is the disc's root when the disc starts it, or else on the disc it
// finds mounted or is shown.

#include "app/startup.h"
#include "browser/Unit1Talvern.h"
#include "platform/desktop.h"
#include "platform/detachedthread.h"
#include "platform/errorreporter.h"
#include "platform/fontconfiguration.h"
#include "platform/memory.h"
#include "platform/program.h"
#include "platform/qtplatform.h"

#include <QApplication>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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
    std::optional<int> exitNow; // --help, --version or a usage error: nothing more to do
};

// Whether `folder` is a folder, when the file system says so within a moment; nothing when it
// does not (a slow or hung drive), and the window, which reads it off its own thread, says
// what it finds there.
std::optional<bool> IsFolderWithin(const std::filesystem::path& folder,
                                   std::chrono::milliseconds limit)
{
    auto answer = std::make_shared<std::promise<bool>>();
    std::future<bool> asked = answer->get_future();
    platform::RunDetached([answer, folder] {
        std::error_code ec;
        const auto status = std::filesystem::status(folder, ec);
        // Only a name that is not there, or is not a folder, is refused here. A drive that
        // fails the question (an I/O error, a read cut short) may answer the next one: the
        // window says so then, rather than the usage.
        const bool refused = ec ? ec == std::errc::no_such_file_or_directory ||
                                      ec == std::errc::not_a_directory
                                : !std::filesystem::is_directory(status);
        answer->set_value(!refused);
    });
    if (asked.wait_for(limit) != std::future_status::ready) return std::nullopt;
    return asked.get();
}

int Usage(const char* problem)
{
    std::fprintf(stderr, "discbrowser: %s\n%s", problem, kUsage);
    return 2;
}

// Read before the application object, which needs a display: help, the version and usage
// errors must be answered without one.
CommandLine ReadCommandLine(const std::vector<std::string>& args)
{
    const int argc = static_cast<int>(args.size());
    CommandLine line;
    const auto finish = [&line](int status) {
        line.exitNow = status;
        return line;
    };
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = args[static_cast<size_t>(i)];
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
        line.disc = platform::PathOfArgument(std::string(arg));
    }
    if (line.disc && !IsFolderWithin(*line.disc, std::chrono::milliseconds(100)).value_or(true))
        return finish(Usage((platform::ArgumentOfPath(*line.disc) + " is not a folder").c_str()));
    return line;
}

} // namespace

int main(int argc, char** argv)
{
    platform::ReturnLargeBlocksWhenFreed();
    platform::PrepareProgram();
    const CommandLine line = ReadCommandLine(platform::ProgramArguments(argc, argv));
    if (line.exitNow) return *line.exitNow;

    // Before the application object, which may already ask fontconfig for a font.
    platform::UseOwnFontConfiguration(platform::ProgramFonts());
    platform::ChooseQtPlatform();
    QApplication app(argc, argv);

    const QString title = platform::ApplicationTitle(QApplication::arguments().value(0));
    platform::MessageBoxReporter reporter(title);
    platform::DesktopOpener opener;
    // The disc named, or else the one found: the folder the disc's autorun starts the program in,
    // or the one disc mounted, looked for while the window says so. Nothing on this thread asks
    // the disc anything: a slow or hung drive never keeps the window from the screen.
    auto disc = line.disc ? std::make_shared<platform::BrowsedDisc>(*line.disc)
                          : std::make_shared<platform::BrowsedDisc>();
    browser::TForm1 Form1(disc, reporter, opener);
    // The taskbar shows the window's title: the application title, as the desktop expects.
    Form1.setWindowTitle(title);
    reporter.SetParent(&Form1);
    app::OpenScreenshotsFrom(Form1, reporter);
    if (line.disc)
        Form1.Open();
    else
        app::LookForDisc(Form1, disc);
    return app.exec();
}
