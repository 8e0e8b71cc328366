/*
 * Ties the browser window to the screenshot viewer and to the disc search used when no folder was
 * named. OpenScreenshotsFrom hands Form1's details a callback that opens one modal viewer per
 * click. LookForDisc shows Form1 first, runs platform::FindDisc through a DiscWorker that Form1
 * owns, and in the reply either places the disc found or asks the user for a folder.
 */
#include "app/startup.h"

#include "browser/Unit1Talvern.h"
#include "browser/itemdetails.h"
#include "platform/desktop.h"
#include "platform/discchoice.h"
#include "platform/discworker.h"
#include "viewer/Unit2Talvern.h"

#include <QApplication>
#include <optional>

namespace app {

void OpenScreenshotsFrom(browser::TForm1& form1, platform::ErrorReporter& reporter)
{
    form1.Details().SetScreenshotOpener([&form1, &reporter] {
        // The path is read through a lambda, so the viewer gets whatever row is current when it
        // asks.
        auto* screenshot = new viewer::TForm2(
            form1.SharedFiles(), [&form1] { return form1.FullPicturePath().toStdString(); },
            reporter, &form1);
        screenshot->setAttribute(Qt::WA_DeleteOnClose);
        screenshot->exec();
    });
}

void LookForDisc(browser::TForm1& form1, std::shared_ptr<platform::BrowsedDisc> disc)
{
    form1.LookingForDisc();
    form1.Open();
    // The search's own worker, Form1's child: a search that outlives Form1 answers no one.
    auto* search = new platform::DiscWorker(&form1);
    search->Ask(0, [&form1, search, disc](platform::DiscWorker::Reply& reply) {
        const std::optional<std::filesystem::path> found = platform::FindDisc();
        reply.Answer([&form1, search, disc, found] {
            // deleteLater frees the worker after this reply returns, not during its own call.
            search->deleteLater();
            std::optional<std::filesystem::path> chosen = found;
            if (!chosen) {
                // The question is the one window while it is asked.
                form1.StepAside();
                chosen = platform::AskForDiscFolder(platform::MediaFolder());
                if (!chosen) {
                    // A cancelled question ends the event loop with status 0; the return keeps the
                    // disc from being placed.
                    QCoreApplication::exit(0);
                    return;
                }
                form1.show();
            }
            disc->Place(*chosen);
            form1.DiscFound();
        });
    });
}

} // namespace app
