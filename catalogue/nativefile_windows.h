#pragma once
// What the Windows sources of the catalogue share: Windows' error codes as the errno values the
// rest of the program words its messages from.

namespace catalogue {

// The errno value nearest to the Windows error `code` (as GetLastError() gives it): a missing
// file or folder is ENOENT, a step that is no folder ENOTDIR, a refusal EACCES, a drive that
// fails EIO.
int ErrnoOfWindowsError(unsigned long code);

} // namespace catalogue
