#pragma once
// The program's own font configuration.
//
// The windows draw every text in DejaVu Sans at fixed pixel sizes, and their layout depends on
// how wide those texts come out. The system's and the user's fontconfig rules may substitute
// another face for DejaVu Sans, embolden or slant it, or change its hinting, and every one of
// those changes the widths; reading the fifty-odd rule files is also the largest part of the
// font system's start. So the program gives fontconfig a small configuration of its own: the
// system's and the user's font folders with their caches (other faces still serve as
// fallbacks for characters DejaVu does not have), the generic names mapped to DejaVu, grey
// antialiasing, and no rules from anywhere else.
//
// On Windows the font files are added for the program alone (AddFontResourceEx, private), so
// that DejaVu Sans is there whether or not the system has it. Each system's part lies
// in the desktop library's source for it (desktop_posix.cpp, desktop_windows.cpp).

#include <filesystem>
#include <vector>

namespace platform {

// The window's own font files, which travel with the program, in name order: those the disc's
// starter unpacked for the Linux browser into memory (PackedFiles(), under "fonts/"); else the
// files of "fonts" beside the program's file, in any letter case, as the Windows browser on a
// disc finds them, or of share/discbrowser/fonts beside the program's bin folder, in the build
// and where it is installed. None when there are none.
std::vector<std::filesystem::path> ProgramFonts();

// The files of a folder, in name order; none when it is no folder.
std::vector<std::filesystem::path> FontFilesIn(const std::filesystem::path& folder);

// Makes the program's configuration fontconfig's current one, with every file of `fonts`
// loaded by file beside the system's fonts; on Windows adds those files for this process
// alone. A file that is no font is passed by. Must run before anything asks for a font, that
// is before the application object is made. Returns false, and leaves fontconfig to its usual
// configuration, when this one cannot be set up (on Windows: when none of the files could be
// added).
bool UseOwnFontConfiguration(const std::vector<std::filesystem::path>& fonts = {});

} // namespace platform
