// Stands in for the browser behind the disc's starter: says what the program finds of its own
// file (platform::ProgramFile(), where the browser looks for its fonts), whether the starter's
// note of it is left in the environment for the programs it starts, its folder and its
// arguments; and ends with the status its first argument names.

#include "platform/program.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

int main(int argc, char** argv)
{
    platform::PrepareProgram();
    std::printf("program %s\n", platform::ProgramFile().c_str());
    const char* left = std::getenv(platform::kStarterFileVariable);
    std::printf("variable %s\n", left ? left : "(none)");
    std::printf("folder %s\n", std::filesystem::current_path().c_str());
    for (int k = 0; k < argc; ++k)
        std::printf("argument %s\n", argv[k]);
    return argc > 1 ? std::atoi(argv[1]) : 0;
}
