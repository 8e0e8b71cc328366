#include "platform/program.h"

namespace platform {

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
    std::error_code ec;
    auto program = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return {};
    return program;
}

void PrepareProgram() {}

} // namespace platform
