// mkdisc: turns a disc author's folder into an ISO 9660 image, with the browser's bundle on
// its root, after checking the disc as disccheck does.

#include "catalogue/catalogue.h"
#include "catalogue/categories.h"
#include "catalogue/discpath.h"
#include "tools/discchecker.h"
#include "tools/discimage.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <optional>
#include <spawn.h>
#include <stdexcept>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr const char* kUsage =
    "usage: mkdisc [--label LABEL] [--force] [--bundle DIR] [--print-layout] DISC_DIR IMAGE\n"
    "       mkdisc --help | --version\n"
    "\n"
    "Writes the disc in DISC_DIR as the ISO 9660 image IMAGE, with Rock Ridge and Joliet,\n"
    "and the browser's bundle on its root: autorun, autorun.inf and the discbrowser folder,\n"
    "with the browser for Linux and for Windows. The disc is first checked as disccheck\n"
    "checks it; with an error on it no image is written.\n"
    "\n"
    "  --label LABEL  the volume label, at most 32 bytes (default: DISC_DIR's name in\n"
    "                 capitals, every character outside A-Z, 0-9 and _ turned to _)\n"
    "  --force        write the image despite errors on the disc\n"
    "  --bundle DIR   take the browser's bundle from DIR instead of the one installed\n"
    "                 beside mkdisc (../lib/discbrowser/disc-bundle)\n"
    "  --print-layout print where each file lies on the image written, in the order a\n"
    "                 drive reads them: its first block, its blocks of 2048 bytes, its\n"
    "                 bytes and its path\n"
    "\n"
    "The files a start reads lie first on the image, in the order it reads them: the\n"
    "autorun, the browser, the catalogue and the first section's pictures, then\n"
    "autorun.inf, the Windows browser and its fonts; the author's other files follow.\n"
    "\n"
    "Exit status: 0 when the image is written, 1 when it is not, 2 for a usage error.\n";

// A mistake in the command line: printed with the usage, exit status 2.
struct UsageError : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

// Why no image is written: printed as "mkdisc: MESSAGE", exit status 1.
struct Failure : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

struct Options
{
    bool help = false;
    bool version = false;
    std::optional<std::string> label;
    bool force = false;
    bool printLayout = false;
    std::optional<fs::path> bundle;
    fs::path disc;
    fs::path image;
};

Options ParseArguments(int argc, char** argv)
{
    Options o;
    std::vector<std::string_view> operands;
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (optionsEnded || arg == "-" || !arg.starts_with("-")) {
            operands.push_back(arg);
            continue;
        }
        // "--label VALUE" or "--label=VALUE"; nothing when `arg` is another option.
        const auto value = [&](std::string_view name) -> std::optional<std::string_view> {
            if (arg == name) {
                if (i + 1 == argc) throw UsageError(std::string(name) + " needs a value");
                return std::string_view(argv[++i]);
            }
            if (arg.starts_with(name) && arg.size() > name.size() && arg[name.size()] == '=')
                return arg.substr(name.size() + 1);
            return std::nullopt;
        };
        if (arg == "--") {
            optionsEnded = true;
        } else if (arg == "--help" || arg == "-h") {
            o.help = true;
            return o;
        } else if (arg == "--version") {
            o.version = true;
            return o;
        } else if (arg == "--force") {
            o.force = true;
        } else if (arg == "--print-layout") {
            o.printLayout = true;
        } else if (const auto label = value("--label")) {
            o.label = std::string(*label);
        } else if (const auto bundle = value("--bundle")) {
            o.bundle = fs::path(*bundle);
        } else {
            throw UsageError("unknown option " + std::string(arg));
        }
    }
    if (o.label) {
        if (o.label->empty()) throw UsageError("the label is empty");
        if (o.label->size() > tools::kVolumeIdBytes)
            throw UsageError("the label is " + std::to_string(o.label->size()) +
                             " bytes long; a volume label holds at most " +
                             std::to_string(tools::kVolumeIdBytes));
    }
    if (operands.size() < 2) throw UsageError("DISC_DIR and IMAGE are both needed");
    if (operands.size() > 2)
        throw UsageError("one DISC_DIR and one IMAGE only; unexpected " + std::string(operands[2]));
    o.disc = operands[0];
    o.image = operands[1];
    return o;
}

// --- What a terminating signal has to undo ---------------------------------------------------
//
// The temporary image exists from the cheap checks on, while the disc is checked and while
// xorriso writes it; a signal at any of these times must not leave it behind. The handler
// ends xorriso too (it may have been sent the signal alone), waits for it, removes the file,
// then lets the signal end mkdisc as it would have.

constexpr int kTerminatingSignals[] = {SIGINT, SIGTERM, SIGHUP};

char g_pendingPath[PATH_MAX];
volatile std::sig_atomic_t g_pendingArmed = 0;
volatile std::sig_atomic_t g_child = 0;

extern "C" void OnTerminatingSignal(int sig)
{
    if (const pid_t child = g_child; child > 0) {
        kill(child, sig);
        waitpid(child, nullptr, 0);
    }
    if (g_pendingArmed) unlink(g_pendingPath);
    signal(sig, SIG_DFL);
    raise(sig); // delivered as the handler returns, and ends the program
}

void InstallSignalCleanup()
{
    struct sigaction action = {};
    action.sa_handler = OnTerminatingSignal;
    sigemptyset(&action.sa_mask);
    for (int sig : kTerminatingSignals)
        sigaddset(&action.sa_mask, sig);
    for (int sig : kTerminatingSignals) {
        struct sigaction old = {};
        sigaction(sig, nullptr, &old);
        // A signal ignored from the start (nohup) stays ignored, for xorriso as well.
        if (old.sa_handler != SIG_IGN) sigaction(sig, &action, nullptr);
    }
    // Inherited as ignored, SIGCHLD would have the system reap xorriso before waitpid does.
    signal(SIGCHLD, SIG_DFL);
}

// Keeps the terminating signals pending while the handler's state changes.
class SignalsHeld
{
public:
    SignalsHeld()
    {
        sigset_t set;
        sigemptyset(&set);
        for (int sig : kTerminatingSignals)
            sigaddset(&set, sig);
        sigprocmask(SIG_BLOCK, &set, &previous_);
    }
    ~SignalsHeld() { sigprocmask(SIG_SETMASK, &previous_, nullptr); }
    SignalsHeld(const SignalsHeld&) = delete;
    SignalsHeld& operator=(const SignalsHeld&) = delete;

    const sigset_t& Previous() const { return previous_; }

private:
    sigset_t previous_;
};

// The file xorriso writes: hidden, beside the image, so that renaming it onto the image is
// one step on one file system. Removed unless Commit() put it in the image's place.
class PendingImage
{
public:
    explicit PendingImage(const fs::path& image) : image_(image)
    {
        const fs::path folder = image.has_parent_path() ? image.parent_path() : ".";
        // Cut so that the suffix still fits in a name of 255 bytes.
        std::string name = "." + image.filename().string().substr(0, 200) + ".XXXXXX";
        std::string pattern = (folder / name).string();
        if (pattern.size() >= sizeof g_pendingPath)
            throw Failure("cannot create the image in " + folder.string() + ": " +
                          std::strerror(ENAMETOOLONG));
        SignalsHeld held;
        const int fd = mkostemp(pattern.data(), O_CLOEXEC);
        if (fd < 0)
            throw Failure("cannot create the image in " + folder.string() + ": " +
                          std::strerror(errno));
        // mkstemp makes it private to its owner; the image gets what any new file gets.
        const mode_t mask = umask(0);
        umask(mask);
        fchmod(fd, 0666 & ~mask);
        close(fd);
        path_ = pattern;
        std::memcpy(g_pendingPath, pattern.c_str(), pattern.size() + 1);
        g_pendingArmed = 1;
    }
    ~PendingImage()
    {
        if (committed_) return;
        SignalsHeld held;
        unlink(path_.c_str());
        g_pendingArmed = 0;
    }
    PendingImage(const PendingImage&) = delete;
    PendingImage& operator=(const PendingImage&) = delete;

    const fs::path& Path() const { return path_; }

    void Commit()
    {
        SignalsHeld held;
        if (rename(path_.c_str(), image_.c_str()) != 0)
            throw Failure("cannot put the image in place as " + image_.string() + ": " +
                          std::strerror(errno));
        committed_ = true;
        g_pendingArmed = 0;
    }

private:
    fs::path image_;
    fs::path path_;
    bool committed_ = false;
};

// Runs the program with the arguments, its standard output sent to `output` (by default
// mkdisc's standard error: mkdisc's own output is for what it is asked to print), and returns
// its wait status.
int RunProgram(const fs::path& program, const std::vector<std::string>& args,
               int output = STDERR_FILENO)
{
    std::vector<char*> argv;
    std::string name = program.filename().string();
    argv.push_back(name.data());
    for (const auto& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&files, output, STDOUT_FILENO);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);

    pid_t pid = 0;
    int spawned;
    {
        SignalsHeld held;
        // The child starts with the signal mask mkdisc had before holding them.
        posix_spawnattr_setsigmask(&attributes, &held.Previous());
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK);
        spawned = posix_spawn(&pid, program.c_str(), &files, &attributes, argv.data(), environ);
        if (spawned == 0) g_child = pid;
    }
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&files);
    if (spawned != 0)
        throw Failure("cannot run " + program.string() + ": " + std::strerror(spawned));

    // Waited for without reaping first, so that the handler never signals a process id that
    // the system may already have given to another process.
    siginfo_t info;
    while (waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT) != 0 && errno == EINTR)
        ;
    int status = 0;
    SignalsHeld held;
    g_child = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR)
        ;
    return status;
}

std::optional<fs::path> FindOnPath(std::string_view program)
{
    std::string path;
    if (const char* env = std::getenv("PATH")) {
        path = env;
    } else {
        path.resize(confstr(_CS_PATH, nullptr, 0));
        confstr(_CS_PATH, path.data(), path.size());
        path.resize(std::strlen(path.c_str()));
    }
    for (std::size_t start = 0; start <= path.size();) {
        std::size_t end = path.find(':', start);
        if (end == std::string::npos) end = path.size();
        const std::string folder = path.substr(start, end - start);
        const fs::path candidate = fs::path(folder.empty() ? "." : folder) / program;
        std::error_code ec;
        if (fs::is_regular_file(candidate, ec) && access(candidate.c_str(), X_OK) == 0)
            return candidate;
        start = end + 1;
    }
    return std::nullopt;
}

// Where the build and `cmake --install` put the bundle: lib/discbrowser/disc-bundle beside
// the bin/ folder that holds mkdisc, wherever mkdisc is started from.
fs::path DefaultBundle()
{
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    if (ec) throw Failure("cannot find mkdisc's own folder: " + ec.message());
    return (self.parent_path() / ".." / "lib" / "discbrowser" / "disc-bundle").lexically_normal();
}

// Empty when `path` (links followed) is what the bundle needs there, else what is wrong.
std::string BundleEntryProblem(const fs::path& bundle, const std::string& relative, bool folder)
{
    struct stat st;
    if (stat((bundle / relative).c_str(), &st) != 0) return relative + " is missing";
    if (folder) return S_ISDIR(st.st_mode) ? "" : relative + " is not a folder";
    if (!S_ISREG(st.st_mode)) return relative + " is not a regular file";
    if ((st.st_mode & 0111) == 0) return relative + " is not executable";
    return "";
}

void CheckBundle(const fs::path& bundle)
{
    std::error_code ec;
    std::string problem;
    if (!fs::exists(bundle, ec))
        problem = "no such folder";
    else if (!fs::is_directory(bundle, ec))
        problem = "not a folder";
    else
        for (const auto& [relative, folder] :
             {std::pair<std::string, bool>{"autorun", false},
              {"discbrowser", true},
              {"discbrowser/discbrowser", false},
              {std::string(tools::kWindowsBrowser), false}})
            if (problem = BundleEntryProblem(bundle, relative, folder); !problem.empty()) break;
    if (!problem.empty())
        throw Failure("no browser bundle at " + bundle.string() + " (" + problem + ")");
}

// A temporary folder for the files made for one image, gone with the run.
class GeneratedFolder
{
public:
    GeneratedFolder()
    {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = (fs::path(tmp && *tmp ? tmp : "/tmp") / "mkdisc.XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            throw Failure("cannot make a temporary folder: " + std::string(std::strerror(errno)));
        folder_ = pattern;
    }
    ~GeneratedFolder()
    {
        std::error_code ec;
        fs::remove_all(folder_, ec);
    }
    GeneratedFolder(const GeneratedFolder&) = delete;
    GeneratedFolder& operator=(const GeneratedFolder&) = delete;

    fs::path Write(const std::string& name, const std::string& bytes) const
    {
        const fs::path path = folder_ / name;
        std::FILE* f = std::fopen(path.c_str(), "wb");
        const bool written = f && std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
        if (f && std::fclose(f) != 0) return Fail(path);
        if (!written) return Fail(path);
        return path;
    }

private:
    [[noreturn]] static fs::path Fail(const fs::path& path)
    {
        throw Failure("cannot write " + path.string() + ": " + std::strerror(errno));
    }
    fs::path folder_;
};

bool IsInside(const fs::path& path, const fs::path& folder)
{
    auto f = folder.begin();
    auto p = path.begin();
    for (; f != folder.end(); ++f, ++p)
        if (p == path.end() || *p != *f) return false;
    return true;
}

void CheckDiscFolder(const fs::path& disc)
{
    std::error_code ec;
    if (!fs::is_directory(disc, ec)) throw Failure(disc.string() + " is not a folder");
    // Found in any letter case, as the browser finds it.
    catalogue::DiscPathResolver resolver(disc);
    if (resolver.Resolve("DB").kind != catalogue::DiscEntryKind::Folder)
        throw Failure(disc.string() + " is not a disc's root: it has no DB folder");
}

void CheckImagePlace(const fs::path& disc, const fs::path& image)
{
    std::error_code ec;
    if (image.filename().empty() || fs::is_directory(image, ec))
        throw Failure(image.string() + " is a folder; IMAGE names the image file");
    // Where the rename puts it: the folder's links resolved, the image's own name as it is.
    const fs::path folder = image.has_parent_path() ? image.parent_path() : ".";
    const fs::path placed = fs::weakly_canonical(fs::absolute(folder)) / image.filename();
    if (IsInside(placed, fs::canonical(disc)))
        throw Failure("the image " + image.string() + " would lie inside the disc folder " +
                      disc.string() + " and end up on itself; write it elsewhere");
}

std::string Mebibytes(std::uintmax_t bytes)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.1f MiB", static_cast<double>(bytes) / (1024.0 * 1024.0));
    return text;
}

std::string WaitStatusText(int status)
{
    if (WIFEXITED(status)) return "exit status " + std::to_string(WEXITSTATUS(status));
    if (WIFSIGNALED(status))
        return std::string("ended by signal ") + std::to_string(WTERMSIG(status)) + " (" +
               strsignal(WTERMSIG(status)) + ")";
    return "wait status " + std::to_string(status);
}

// The pictures the window shows first, as the catalogue names them: the first section's list
// in its order, each item's preview, and the first item's full-size picture after its preview,
// the first a user may open. None when the catalogue does not load.
std::vector<std::string> FirstPictures(const fs::path& disc)
{
    catalogue::Catalogue loaded(disc);
    try {
        loaded.Load();
    } catch (const std::exception&) {
        return {};
    }
    std::vector<std::string> pictures;
    for (int item = 1; item <= loaded.CategoryItemCount(1); ++item) {
        const std::string_view folder = loaded.CategoryFolders(1, item);
        pictures.push_back(catalogue::PreviewPath(1, folder));
        if (item == 1) pictures.push_back(catalogue::FullPicturePath(1, folder));
    }
    return pictures;
}

// Prints where each file lies on the image, as xorriso reports it, in the order of the disc.
void PrintLayout(const fs::path& xorriso, const fs::path& image, const GeneratedFolder& scratch)
{
    const fs::path report = scratch.Write("layout", "");
    const int fd = open(report.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) throw Failure("cannot write " + report.string() + ": " + std::strerror(errno));
    const int status =
        RunProgram(xorriso,
                   {"-no_rc", "-report_about", "WARNING", "-indev", "stdio:" + image.string(),
                    "-find", "/", "-type", "f", "-exec", "report_lba", "--"},
                   fd);
    close(fd);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw Failure("xorriso could not read the image back (" + WaitStatusText(status) + ")");
    // "File data lba:  0 ,  33 ,  1 ,  3 , '/a/b'": extent, first block, blocks, bytes, path.
    struct Placed
    {
        unsigned long long block, blocks, bytes;
        std::string path;
    };
    std::vector<Placed> placed;
    std::ifstream in(report);
    for (std::string line; std::getline(in, line);) {
        if (!line.starts_with("File data lba:")) continue;
        Placed p{};
        int extent = 0, used = 0;
        if (std::sscanf(line.c_str(), "File data lba: %d , %llu , %llu , %llu , %n", &extent,
                        &p.block, &p.blocks, &p.bytes, &used) != 4 ||
            used == 0)
            continue;
        p.path = line.substr(static_cast<size_t>(used));
        if (p.path.size() >= 2 && p.path.front() == '\'' && p.path.back() == '\'')
            p.path = p.path.substr(1, p.path.size() - 2);
        placed.push_back(std::move(p));
    }
    std::stable_sort(placed.begin(), placed.end(),
                     [](const Placed& a, const Placed& b) { return a.block < b.block; });
    std::printf("%10s %8s %12s  %s\n", "block", "blocks", "bytes", "path");
    for (const Placed& p : placed)
        std::printf("%10llu %8llu %12llu  %s\n", p.block, p.blocks, p.bytes, p.path.c_str());
}

void Warn(const std::vector<tools::Diagnostic>& warnings)
{
    std::string out;
    for (const auto& w : warnings)
        out += tools::FormatDiagnostic(w) + "\n";
    std::fputs(out.c_str(), stderr);
}

int Run(const Options& o)
{
    CheckDiscFolder(o.disc);
    CheckImagePlace(o.disc, o.image);
    const auto xorriso = FindOnPath("xorriso");
    if (!xorriso) throw Failure("xorriso not found on PATH; install the Debian package xorriso");
    const fs::path bundle = o.bundle ? *o.bundle : DefaultBundle();
    CheckBundle(bundle);
    PendingImage pending(o.image);

    // The image gets an autorun.inf of its own, which names the bundle's Windows browser: what
    // an autorun.inf of the author's names is of no account here.
    auto diagnostics = tools::CheckDisc(o.disc, tools::CheckPicture);
    std::erase_if(diagnostics, [](const tools::Diagnostic& d) { return d.rule == "autorun-missing"; });
    const auto totals = tools::PrintReport(diagnostics, stderr);
    if (totals.errors > 0) {
        const std::string errors = tools::CountOf(totals.errors, "error");
        if (!o.force)
            throw Failure(errors + " on the disc; no image written (--force writes it anyway)");
        std::fprintf(stderr, "mkdisc: --force: writing the image despite %s\n", errors.c_str());
    }

    tools::XorrisoRequest request;
    request.output = pending.Path();
    request.volumeId =
        o.label ? *o.label : tools::DefaultVolumeId(fs::canonical(o.disc).filename().string());
    // What Windows' AutoPlay reads, written for this image alone.
    const GeneratedFolder generated;
    const fs::path autorunInf = generated.Write("autorun.inf", tools::AutorunInf(request.volumeId));

    const tools::DiscLayout layout =
        tools::PlanLayout(o.disc, bundle, {{"autorun.inf", autorunInf}});
    Warn(layout.replaced);
    Warn(tools::CheckNames(layout));
    request.placement = tools::PlanPlacement(layout, o.disc, FirstPictures(o.disc));

    request.showProgress = isatty(STDERR_FILENO) == 1;
    const int status = RunProgram(*xorriso, tools::XorrisoArguments(layout, request));
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw Failure("xorriso failed (" + WaitStatusText(status) + "); no image written");
    std::error_code ec;
    const auto size = fs::file_size(pending.Path(), ec);
    if (ec || size == 0) throw Failure("xorriso wrote nothing; no image written");
    pending.Commit();
    std::fprintf(stderr, "mkdisc: wrote %s (%s)\n", o.image.c_str(), Mebibytes(size).c_str());
    if (o.printLayout) PrintLayout(*xorriso, o.image, generated);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    Options options;
    try {
        options = ParseArguments(argc, argv);
    } catch (const UsageError& e) {
        std::fprintf(stderr, "mkdisc: %s\n%s", e.what(), kUsage);
        return 2;
    }
    if (options.help) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (options.version) {
        std::puts("mkdisc " DISCBROWSER_VERSION);
        return 0;
    }

    InstallSignalCleanup();
    try {
        return Run(options);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "mkdisc: %s\n", e.what());
        return 1;
    }
}
