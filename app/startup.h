#pragma once
// How the program ties its windows together: the screenshot window that each click on the
// preview opens, and the disc looked for when none was named. main() does only what needs the
// command line; the window tests tie the windows through here as the program does.

#include <memory>

namespace browser {
class TForm1;
}
namespace platform {
class BrowsedDisc;
class ErrorReporter;
} // namespace platform

namespace app {

// Each click on Form1's preview, while the current row's full-size picture is there, opens a
// screenshot window of its own, modally, which reads and shows that picture and is released once
// it closes. Form1 is its transient parent, so that no window manager puts the modal window
// behind the main one, which would then look hung.
void OpenScreenshotsFrom(browser::TForm1& form1, platform::ErrorReporter& reporter);

// Shows Form1 at once, saying that it looks for the disc, and looks for it on a thread of its own
// (platform::FindDisc): the folder the program was started in, then the mounted volumes, none
// waited for past its time limit. A disc found is placed in `disc`, and Form1's first activation
// reads it; otherwise the user is asked for the folder, and a question cancelled ends the
// program.
void LookForDisc(browser::TForm1& form1, std::shared_ptr<platform::BrowsedDisc> disc);

} // namespace app
