// Stands in for the browser behind the disc's starter: says what the program finds of its own
// file (platform::ProgramFile()), whether the starter's notes are left in the environment for
// the programs it starts, the files the starter unpacked for it (platform::PackedFiles(), the
// browser's fonts) with what they hold and whether the programs it starts would get them too,
// its folder and its arguments; and ends with the status its first argument names.

#include "platform/program.h"

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

int main(int argc, char** argv)
{
    platform::PrepareProgram();
    std::printf("program %s\n", platform::ProgramFile().c_str());
    const char* left = std::getenv(platform::kStarterFileVariable);
    std::printf("variable %s\n", left ? left : "(none)");
    const char* files = std::getenv(platform::kStarterFilesVariable);
    std::printf("files variable %s\n", files ? files : "(none)");
    for (const platform::PackedFile& file : platform::PackedFiles()) {
        std::ifstream in(file.path, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const int fd = std::atoi(file.path.filename().c_str());
        const bool inherited = !(fcntl(fd, F_GETFD) & FD_CLOEXEC);
        std::printf("file %s %s%s\n", file.name.c_str(), bytes.c_str(),
                    inherited ? " (passed on)" : "");
    }
    std::printf("folder %s\n", std::filesystem::current_path().c_str());
    for (int k = 0; k < argc; ++k)
        std::printf("argument %s\n", argv[k]);
    return argc > 1 ? std::atoi(argv[1]) : 0;
}
