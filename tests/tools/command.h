#pragma once
// A command started from a test with an argument vector, its own PATH and folder if asked,
// and its standard output and error kept apart (mkdisc's messages go to one, --help to the
// other).

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <spawn.h>
#include <stdexcept>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace testsupport {

struct CommandOptions
{
    std::optional<std::string> path;              // the PATH it sees, else the test's
    std::optional<std::filesystem::path> workDir; // where it starts, else the test's folder
};

struct CommandResult
{
    int waitStatus = -1;
    std::string out;
    std::string err;

    // The exit status, or -1 when it did not exit.
    int Status() const { return WIFEXITED(waitStatus) ? WEXITSTATUS(waitStatus) : -1; }
};

class Command
{
public:
    // Starts `argv`; an argv[0] without a "/" is looked up on the test's own PATH.
    explicit Command(const std::vector<std::string>& argv, const CommandOptions& options = {})
    {
        outFile_ = TempFile("out");
        errFile_ = TempFile("err");

        std::vector<std::string> env;
        for (char** e = environ; *e; ++e)
            if (!options.path || std::strncmp(*e, "PATH=", 5) != 0) env.emplace_back(*e);
        if (options.path) env.push_back("PATH=" + *options.path);
        std::vector<char*> envp;
        for (auto& e : env)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        std::vector<std::string> args = argv;
        std::vector<char*> argp;
        for (auto& a : args)
            argp.push_back(a.data());
        argp.push_back(nullptr);

        posix_spawn_file_actions_t files;
        posix_spawn_file_actions_init(&files);
        posix_spawn_file_actions_addopen(&files, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, outFile_.c_str(), O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&files, STDERR_FILENO, errFile_.c_str(), O_WRONLY, 0);
        if (options.workDir) posix_spawn_file_actions_addchdir_np(&files, options.workDir->c_str());
        // Whatever the test runner ignores or blocks, the command starts as from a terminal.
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        sigset_t none, terminating;
        sigemptyset(&none);
        sigemptyset(&terminating);
        for (int sig : {SIGINT, SIGTERM, SIGHUP})
            sigaddset(&terminating, sig);
        posix_spawnattr_setsigmask(&attributes, &none);
        posix_spawnattr_setsigdefault(&attributes, &terminating);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
        const int failed =
            posix_spawnp(&pid_, argp[0], &files, &attributes, argp.data(), envp.data());
        posix_spawnattr_destroy(&attributes);
        posix_spawn_file_actions_destroy(&files);
        if (failed) throw std::runtime_error("cannot start " + argv[0] + ": " + strerror(failed));
    }
    ~Command()
    {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        std::error_code ec;
        std::filesystem::remove(outFile_, ec);
        std::filesystem::remove(errFile_, ec);
    }
    Command(const Command&) = delete;
    Command& operator=(const Command&) = delete;

    pid_t Pid() const { return pid_; }

    // True once it has ended (it is then still to be collected by Wait()).
    bool Ended() const
    {
        siginfo_t info = {};
        return waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
               info.si_pid == pid_;
    }

    CommandResult Wait()
    {
        CommandResult r;
        while (waitpid(pid_, &r.waitStatus, 0) < 0 && errno == EINTR)
            ;
        pid_ = 0;
        r.out = Read(outFile_);
        r.err = Read(errFile_);
        return r;
    }

private:
    static std::filesystem::path TempFile(const char* what)
    {
        std::string pattern =
            (std::filesystem::temp_directory_path() / (std::string("command-") + what + "-XXXXXX"))
                .string();
        const int fd = mkstemp(pattern.data());
        if (fd < 0) throw std::runtime_error("mkstemp failed");
        close(fd);
        return pattern;
    }
    static std::string Read(const std::filesystem::path& file)
    {
        std::ifstream in(file, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    pid_t pid_ = 0;
    std::filesystem::path outFile_;
    std::filesystem::path errFile_;
};

inline CommandResult RunCommand(const std::vector<std::string>& argv,
                                const CommandOptions& options = {})
{
    return Command(argv, options).Wait();
}

} // namespace testsupport
