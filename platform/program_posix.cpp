#include "platform/program.h"

#include <cstdlib>
#include <fcntl.h>
#include <sstream>

namespace platform {

namespace {

// The file the disc's starter was started from, when it started this program.
std::filesystem::path& StarterFile()
{
    static std::filesystem::path file;
    return file;
}

std::vector<PackedFile>& StarterFiles()
{
    static std::vector<PackedFile> files;
    return files;
}

// The starter's lines "DESCRIPTOR NAME": each descriptor that is open here is kept for this
// program alone (closed in what it starts) and read by its path.
std::vector<PackedFile> ParsePackedFiles(const char* list)
{
    std::vector<PackedFile> files;
    std::istringstream lines(list);
    for (std::string line; std::getline(lines, line);) {
        const auto space = line.find(' ');
        if (space == std::string::npos || space == 0 || space + 1 == line.size()) continue;
        int fd = -1;
        try {
            fd = std::stoi(line.substr(0, space));
        } catch (const std::exception&) {
            continue;
        }
        if (fd < 3 || fcntl(fd, F_SETFD, FD_CLOEXEC) != 0) continue;
        files.push_back({line.substr(space + 1), "/proc/self/fd/" + std::to_string(fd)});
    }
    return files;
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

const std::vector<PackedFile>& PackedFiles()
{
    return StarterFiles();
}

void PrepareProgram()
{
    const char* starter = std::getenv(kStarterFileVariable);
    const char* files = std::getenv(kStarterFilesVariable);
    // Taken only by a program the starter runs: from memory, from a copy already gone, or from
    // the copy it keeps in the user's runtime folder. An ordinary start that finds these set in
    // its environment keeps its own file and takes no descriptors it did not open.
    std::error_code ec;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    const std::string name = self.filename().native();
    const bool started = !ec && (self.native().starts_with("/memfd:") ||
                                 self.native().ends_with(" (deleted)") ||
                                 (runtime && name.starts_with("discbrowser-") &&
                                  std::filesystem::equivalent(self.parent_path(), runtime, ec)));
    if (starter && started && starter[0] == '/') {
        StarterFile() = starter;
        if (files) StarterFiles() = ParsePackedFiles(files);
    }
    unsetenv(kStarterFileVariable);
    unsetenv(kStarterFilesVariable);
}

} // namespace platform
