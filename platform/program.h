#pragma once
// The program as the system starts it: its arguments, its own file, and what the system does
// around it unasked. Free of Qt, for disccheck as for the browser. One source for each system
// (program_posix.cpp, program_windows.cpp).

#include <filesystem>
#include <string>
#include <vector>

namespace platform {

// The arguments the program was started with, argv[0] first: on POSIX as they are; on Windows
// taken from the UTF-16 command line and given as UTF-8, since argv there holds only what the
// ANSI code page can, and a Cyrillic folder name may be lost in it.
std::vector<std::string> ProgramArguments(int argc, char** argv);

// The path an argument names (UTF-8 on Windows, as ProgramArguments() gives it).
std::filesystem::path PathOfArgument(const std::string& argument);

// The path as text for a message on the standard streams: UTF-8 on Windows, the bytes as they
// are on POSIX.
std::string ArgumentOfPath(const std::filesystem::path& path);

// The program's own file, absolute (on POSIX with links resolved); empty when the system does
// not say. The disc's Linux browser runs from a file in memory that its starter unpacked it
// into (bundle/starter.cpp): its own file is then the starter's.
std::filesystem::path ProgramFile();

// A file that the disc's starter unpacked for the program, into memory: its name as packed
// ("fonts/DejaVuSans.ttf") and the path it is read by ("/proc/self/fd/4").
struct PackedFile
{
    std::string name;
    std::filesystem::path path;
};
// The files the starter unpacked for this program, in the order it packed them; none when it
// was not started so.
const std::vector<PackedFile>& PackedFiles();

// How the starter tells the program it runs of the file it was started from, and of the files
// it unpacked for it: a line "DESCRIPTOR NAME" each.
inline constexpr char kStarterFileVariable[] = "DISCBROWSER_PROGRAM";
inline constexpr char kStarterFilesVariable[] = "DISCBROWSER_PACKED_FILES";

// Before anything else: on Windows the standard output and error take bytes as they are (no
// "\n" made "\r\n", so that disccheck --json writes the same bytes as on Linux), and a drive
// with no disc in it fails an open rather than stopping the program with a system box asking
// for one. On POSIX it takes what the disc's starter said of its file and the files it
// unpacked, and keeps both from the programs this one starts.
void PrepareProgram();

} // namespace platform
