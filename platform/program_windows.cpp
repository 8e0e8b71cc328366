#include "catalogue/nativefile.h"
#include "platform/program.h"

#include <cstdio>
#include <fcntl.h>
#include <io.h>
#include <windows.h>

// After windows.h, whose types it uses.
#include <shellapi.h>

namespace platform {

std::vector<std::string> ProgramArguments(int argc, char** argv)
{
    int count = 0;
    wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    if (!wide) return std::vector<std::string>(argv, argv + argc);
    std::vector<std::string> arguments;
    for (int k = 0; k < count; ++k)
        arguments.push_back(catalogue::Utf8Of(std::filesystem::path(wide[k])));
    ::LocalFree(wide);
    return arguments;
}

std::filesystem::path PathOfArgument(const std::string& argument)
{
    return catalogue::NativePath(argument);
}

std::string ArgumentOfPath(const std::filesystem::path& path)
{
    return catalogue::Utf8Of(path);
}

std::filesystem::path ProgramFile()
{
    std::wstring name(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = ::GetModuleFileNameW(nullptr, name.data(), static_cast<DWORD>(name.size()));
        if (n == 0) return {};
        if (n < name.size()) {
            name.resize(n);
            break;
        }
        name.resize(name.size() * 2);
    }
    // Absolute already, and as the system started it: the drive letter of the disc it is on.
    return std::filesystem::path(name);
}

const std::vector<PackedFile>& PackedFiles()
{
    // Windows copies its programs whole into memory itself (bundle/runfromswap.py).
    static const std::vector<PackedFile> none;
    return none;
}

void PrepareProgram()
{
    ::_setmode(::_fileno(stdout), _O_BINARY);
    ::_setmode(::_fileno(stderr), _O_BINARY);
    ::SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
}

} // namespace platform
