#include "platform/program.h"

#include <cstdlib>

namespace platform {

namespace {

// The file the disc's starter was started from, when it started this program.
std::filesystem::path& StarterFile()
{
    static std::filesystem::path file;
    return file;
}

} // namespace

std::vector<std::string> ProgramArguments(int argc, char** argv)
{
    return std::vector<std::string>(argv, argv + argc);
}

std::filesystem::path PathOfArgument(const std::string& argument)
{
    return std::filesystem::path(argument);
}

std::string ArgumentOfPath(const std::filesystem::path& path)
{
    return path.native();
}

std::filesystem::path ProgramFile()
{
    if (!StarterFile().empty()) return StarterFile();
    std::error_code ec;
    auto program = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return {};
    return program;
}

void PrepareProgram()
{
    const char* starter = std::getenv(kStarterFileVariable);
    if (!starter) return;
    // Taken only from a program that runs from memory, or from a copy already gone, as the
    // starter runs it: an ordinary start that finds the name set in its environment keeps its
    // own file.
    std::error_code ec;
    const std::string self = std::filesystem::read_symlink("/proc/self/exe", ec).native();
    if (!ec && starter[0] == '/' && (self.starts_with("/memfd:") || self.ends_with(" (deleted)")))
        StarterFile() = starter;
    unsetenv(kStarterFileVariable);
}

} // namespace platform
