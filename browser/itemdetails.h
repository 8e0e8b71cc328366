#pragma once
// The right-hand side of the window for the selected item: its preview picture or the
// no-picture notice, its description, opening it, its full-size picture and the maker's link.

#include "browser/mainlayout.h"
#include "browser/previewdecoder.h"

#include <QSize>
#include <QString>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace catalogue {
class Catalogue;
}
namespace platform {
class DiscFiles;
class ErrorReporter;
class Opener;
} // namespace platform

namespace browser {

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
    ItemDetails(const DetailsControls& controls, const catalogue::Catalogue& catalogue,
                platform::DiscFiles& files, platform::Opener& opener,
                platform::ErrorReporter& reporter, Choice choice);

    // Shows the chosen item's description at once, and its preview once decoded, or the
    // notice. A preview that will not decode is then shown as a missing one, and told.
    void ShowSelectedItem();
    void OpenSelectedItem();
    void ImageShotMouseMove();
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

    // True while the chosen item's preview is being decoded: the frame is empty until then.
    bool PictureComing() const { return decoder_.Busy(); }
    // True from a click on the preview until the screenshot window has its picture.
    bool ScreenshotComing() const { return fullDecoder_.Busy(); }
    // The path of the preview last decided on; the only picture cache.
    const std::string& ShownPicturePath() const { return shownPicturePath_; }
    // The Windows path of the current row's full-size picture, as last built.
    const QString& FullPicturePath() const { return fullPicturePath_; }

    // Shows the screenshot window for the current full-size picture; the app decides what
    // that window is.
    // The full-size picture is decoded on a thread of its own first; `open` gets it (null when
    // it would not decode: the window then tries, and tells, itself).
    void SetScreenshotOpener(std::function<void(const QImage&)> open)
    {
        openScreenshot_ = std::move(open);
    }

private:
    std::string SelectedFolder() const;
    void BuildFullPicturePath();
    void DecodePreview(const std::string& windowsPath, bool noticeWhenMissing,
                       std::vector<PreviewDecoder::Request> ahead);
    void ShowOutcome(const std::string& windowsPath, bool noticeWhenMissing,
                     const PreviewDecoder::Outcome& outcome);
    void ShowPicture(const PreviewDecoder::Outcome& outcome);
    // The previews to decode ahead of the selection in `category`.
    std::vector<PreviewDecoder::Request> AheadOf(int category) const;

    DetailsControls c_;
    const catalogue::Catalogue& catalogue_;
    platform::DiscFiles& files_;
    platform::Opener& opener_;
    platform::ErrorReporter& reporter_;
    Choice choice_;
    std::function<void(const QImage&)> openScreenshot_;
    std::string shownPicturePath_;
    QString fullPicturePath_;
    std::string previewFile_; // the decoded preview's disc path, to decode it again
    bool stretch_ = false;
    bool proportional_ = true;
    int lastItem_ = 0; // the item selected before, for the direction of travel
    PreviewDecoder decoder_;
    PreviewDecoder fullDecoder_; // the screenshot window's picture, at its own size
};

} // namespace browser
