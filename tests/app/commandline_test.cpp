// The three commands as a user meets them first, on a machine without a display: --help and
// --version answer on stdout, wrong usage gets the usage on stderr and status 2.

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// POSIX makes the program declare this itself; it is read so that each child starts from this
// process's environment.
extern char** environ;

namespace {

// A status of -1 means the spawn itself failed. A death by signal is reported as 128 plus the
// signal number.
struct Result
{
    int status = -1;
    std::string out, err;
};

// An unopened or missing file gives an empty string, so a failed spawn reads as no output.
std::string ReadAll(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Runs the program with no display of any kind in its environment, and `extraEnv` added.
Result RunCommand(const std::string& program, const std::vector<std::string>& args,
                  const std::vector<std::string>& extraEnv = {})
{
    // The names carry this process's id, so test processes running side by side never share files.
    // Calls within one process reuse the same files, and O_TRUNC clears them.
    const auto dir = std::filesystem::temp_directory_path();
    const auto out = dir / ("commandline-out-" + std::to_string(getpid()));
    const auto err = dir / ("commandline-err-" + std::to_string(getpid()));

    std::vector<std::string> env;
    // Drops every variable that would point the program at a display or pick a Qt platform, so
    // --help and --version must work without one.
    for (char** e = environ; *e; ++e) {
        const std::string var = *e;
        if (var.starts_with("DISPLAY=") || var.starts_with("WAYLAND_DISPLAY=") ||
            var.starts_with("QT_QPA_PLATFORM="))
            continue;
        env.push_back(var);
    }
    // Added after the filter, so a caller can put back a variable the filter removed.
    env.insert(env.end(), extraEnv.begin(), extraEnv.end());
    // posix_spawn takes non-const char*, so writable copies are made. `env`, `name` and `copies`
    // must outlive the spawn call.
    std::vector<char*> envp, argv;
    for (auto& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string name = program;
    argv.push_back(name.data());
    std::vector<std::string> copies = args;
    for (auto& a : copies)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child's stdout (fd 1) and stderr (fd 2) go to the two files, readable only by this user.
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = 0;
    Result r;
    // The path is used as given, with no PATH search. When the spawn fails, the status stays -1.
    if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data()) == 0) {
        int raw = 0;
        waitpid(pid, &raw, 0);
        // For example, a child killed by SIGKILL (9) reports 137.
        r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
    }
    posix_spawn_file_actions_destroy(&actions);
    r.out = ReadAll(out);
    r.err = ReadAll(err);
    std::filesystem::remove(out);
    std::filesystem::remove(err);
    return r;
}

struct Command
{
    const char* name;
    const char* path;
};

// Each entry pairs the name that usage and version lines begin with and the path of its
// executable.
const Command kCommands[] = {
    {"discbrowser", DISCBROWSER},
    {"disccheck", DISCCHECK},
    {"mkdisc", MKDISC},
};

TEST(CommandLineTest, HelpAndVersionNeedNoDisplay)
{
    for (const Command& c : kCommands) {
        const Result help = RunCommand(c.path, {"--help"});
        EXPECT_EQ(help.status, 0) << c.name << ": " << help.err;
        // rfind from position 0 only tries a match at the start, so this checks that stdout begins
        // with "usage: " and the name.
        EXPECT_EQ(help.out.rfind(std::string("usage: ") + c.name, 0), 0u) << c.name << help.out;
        EXPECT_EQ(help.err, "") << c.name;

        const Result version = RunCommand(c.path, {"--version"});
        EXPECT_EQ(version.status, 0) << c.name << ": " << version.err;
        // The whole of stdout must be exactly the name, one space, the version and a newline.
        EXPECT_EQ(version.out, std::string(c.name) + " " + DISCBROWSER_VERSION + "\n") << c.name;
        EXPECT_EQ(version.err, "") << c.name;
    }
}

TEST(CommandLineTest, WrongUsageGetsTheUsageOnStderr)
{
    // An existing folder, so the folder check passes and only the count of arguments, or the
    // command itself, can be at fault.
    const std::string folder = std::filesystem::temp_directory_path().string();
    struct Case
    {
        const char* command;
        std::vector<std::string> args;
        const char* problem;
    };
    const Case cases[] = {
        {"discbrowser", {"--no-such-option"}, "unknown option --no-such-option"},
        {"discbrowser", {folder, folder}, "only one DISC_DIR may be given"},
        {"discbrowser", {"/no/such/folder"}, "/no/such/folder is not a folder"},
        {"discbrowser", {"/dev/null"}, "/dev/null is not a folder"},
        {"discbrowser", {"-platform"}, "-platform needs a value"},
        {"disccheck", {"--no-such-option"}, "unknown option --no-such-option"},
        {"mkdisc", {"--no-such-option"}, "--no-such-option"},
        {"mkdisc", {folder}, ""},
    };
    for (const Case& c : cases) {
        std::string path;
        // Finds the executable by command name. A name that matches no entry leaves the path
        // empty.
        for (const Command& k : kCommands)
            if (std::string(k.name) == c.command) path = k.path;
        const Result r = RunCommand(path, c.args);
        EXPECT_EQ(r.status, 2) << c.command << " " << c.problem << ": " << r.err;
        EXPECT_EQ(r.out, "") << c.command << " " << c.problem;
        // An empty problem is found at offset 0, so the mkdisc case with a folder checks only the
        // status, the empty stdout and the usage.
        EXPECT_NE(r.err.find(c.problem), std::string::npos) << c.command << ": " << r.err;
        EXPECT_NE(r.err.find(std::string("usage: ") + c.command), std::string::npos)
            << c.command << ": " << r.err;
    }
}

} // namespace
