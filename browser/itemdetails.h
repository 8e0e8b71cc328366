#pragma once
// The right-hand side of the window for the selected item: its preview picture or the
// no-picture notice, its description, opening it, its full-size picture and the maker's link.

#include "browser/mainlayout.h"
#include "browser/previewdecoder.h"

#include <QSize>
#include <QString>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace catalogue {
class Catalogue;
}
namespace platform {
class DiscFiles;
class DiscWorker;
class ErrorReporter;
class Opener;
} // namespace platform

namespace browser {

// The lanes of the window's disc worker: a newer question on one abandons the older.
enum DiscLane : int {
    kLoadLane,        // the catalogue's load of an activation
    kPreviewLane,     // the selected item's preview, and those expected next
    kFullPictureLane, // whether the current row's full-size picture is there
};

class ItemDetails
{
public:
    // Which item the window has chosen: its category, and its number there (from 1) as the
    // slot shows it and as the grid's current row holds it.
    struct Choice
    {
        std::function<int()> category;
        std::function<int()> selectedItem;
        std::function<int()> currentRowItem;
    };
    // Asks `worker` whatever the disc is to answer: the window's thread never waits on it.
    ItemDetails(const DetailsControls& controls, const catalogue::Catalogue& catalogue,
                std::shared_ptr<platform::DiscFiles> files, platform::DiscWorker& worker,
                platform::Opener& opener, platform::ErrorReporter& reporter, Choice choice);
    ~ItemDetails();

    // Shows the chosen item's description at once, and its preview once the worker has looked
    // for it and decoded it, or the notice. A preview that will not decode is then shown as a
    // missing one, and told.
    void ShowSelectedItem();
    // Asks whether the current row's full-size picture is there, unless that was asked last
    // (and, `again`, is still being answered): the pointer over the preview and its click are
    // decided by the answer.
    void LookForFullPicture(bool again = false);
    // Opens the chosen item's folder, once the worker has found it.
    void OpenSelectedItem();
    // The hand over the preview when the full-size picture is there, as last answered.
    void ImageShotMouseMove();
    // Opens the screenshot window when the full-size picture is there; when that is not
    // answered yet, once it is, unless the selection moves on first.
    void ImageShotClick();
    void ImageLinkClick();

    // Empties the preview, and forgets which picture it showed, so that the next selection
    // loads its picture even when it has the same path.
    void ClearPreview();
    // The preview's Stretch and Proportional switches (it is always centred).
    void SetScalingSwitches(bool stretch, bool proportional);
    bool Stretch() const { return stretch_; }
    bool Proportional() const { return proportional_; }
    // The preview and the description beside the list, or neither (the wide list).
    void SetWide(bool wide);
    void SetNoPictureCaption(const QString& caption);
    void HideNoPictureNotice();
    // The description box scrolls its wrapped text with its own skinned bar.
    void SyncDescriptionScrollBar();

    // True while the chosen item's preview is being looked for or decoded: the frame is empty
    // until then.
    bool PictureComing() const { return decoder_.Busy(); }
    // True from a click on the preview until the answer whether its picture is there opens the
    // screenshot window, or does not.
    bool ScreenshotComing() const { return openWhenAnswered_; }
    // True while the full-size picture's question is unanswered.
    bool FullPictureComing() const;
    // The path of the preview last decided on; the only picture cache.
    const std::string& ShownPicturePath() const { return shownPicturePath_; }
    // The Windows path of the current row's full-size picture, as last built.
    const QString& FullPicturePath() const { return fullPicturePath_; }

    // Shows the screenshot window for the current full-size picture; the app decides what
    // that window is, and the window reads the picture itself.
    void SetScreenshotOpener(std::function<void()> open) { openScreenshot_ = std::move(open); }

private:
    std::string SelectedFolder() const;
    void BuildFullPicturePath();
    void DecodePreview(const std::string& windowsPath, bool noticeWhenMissing,
                       std::vector<PreviewDecoder::Request> ahead);
    void ShowOutcome(bool noticeWhenMissing, const PreviewDecoder::Outcome& outcome);
    void ShowPicture(const PreviewDecoder::Outcome& outcome);
    // The previews to decode ahead of the selection in `category`.
    std::vector<PreviewDecoder::Request> AheadOf(int category) const;
    void FullPictureAnswered(bool there);

    DetailsControls c_;
    const catalogue::Catalogue& catalogue_;
    std::shared_ptr<platform::DiscFiles> files_;
    platform::DiscWorker& worker_;
    platform::Opener& opener_;
    platform::ErrorReporter& reporter_;
    Choice choice_;
    std::function<void()> openScreenshot_;
    std::string shownPicturePath_;
    QString fullPicturePath_;
    std::string previewFile_; // the decoded preview's disc path, to decode it again
    bool stretch_ = false;
    bool proportional_ = true;
    int lastItem_ = 0; // the item selected before, for the direction of travel
    // The full-size picture last asked about, and the answer once it is in.
    std::string askedFullPicture_;
    std::optional<bool> fullPictureThere_;
    bool openWhenAnswered_ = false; // a click waits for the answer
    bool pointerDecided_ = false;   // the mouse has moved over the preview
    PreviewDecoder decoder_;
};

} // namespace browser
