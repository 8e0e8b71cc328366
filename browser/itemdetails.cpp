#include "browser/itemdetails.h"

#include "browser/widgets.h"
#include "catalogue/catalogue.h"
#include "catalogue/categories.h"
#include "catalogue/discpath.h"
#include "platform/desktop.h"
#include "platform/errorreporter.h"
#include "platform/jpegdecoder.h"

#include <QPixmap>
#include <QScrollArea>
#include <QScrollBar>
#include <cmath>

#ifndef DISCBROWSER_MAKER_URL
#error "the build sets DISCBROWSER_MAKER_URL, the maker's web site"
#endif

namespace browser {

ItemDetails::ItemDetails(const DetailsControls& controls, const catalogue::Catalogue& catalogue,
                         platform::DiscFiles& files, platform::Opener& opener,
                         platform::ErrorReporter& reporter, Choice choice)
    : c_(controls), catalogue_(catalogue), files_(files), opener_(opener), reporter_(reporter),
      choice_(std::move(choice)), decoder_(files), fullDecoder_(files)
{
}

std::string ItemDetails::SelectedFolder() const
{
    return std::string(catalogue_.CategoryFolders(choice_.category(), choice_.selectedItem()));
}

void ItemDetails::ShowSelectedItem()
{
    const DetailsControls& c = c_;
    const int category = choice_.category();
    const auto& rules = catalogue::PathsOfCategory(category);
    const std::string preview = catalogue::PreviewPath(category, SelectedFolder());

    if (preview != shownPicturePath_) {
        shownPicturePath_ = preview;
        // Until the new picture is decoded the frame stays empty: the last one does not belong
        // to this item.
        c.ImageShot->Clear();
        previewFile_.clear();
        const bool exists = files_.FileExists(preview);
        c.ImageShot->setVisible(exists);
        c.LabelPodScreenwotom->setVisible(!exists && rules.noticeWhenNoPreview);
        if (exists)
            DecodePreview(preview, rules.noticeWhenNoPreview, AheadOf(category));
        else
            decoder_.Cancel();
    }
    lastItem_ = choice_.selectedItem();

    c.LabelAbout->SetCaption(rules.showsAboutMidiText ? Text(catalogue_.AboutMidiText())
                                                      : Text(catalogue_.CategoryDescriptions(
                                                            category, choice_.selectedItem())));
    SyncDescriptionScrollBar();
}

std::vector<PreviewDecoder::Request> ItemDetails::AheadOf(int category) const
{
    // The two next in the direction of travel, and the one behind: browsing in order, and
    // turning back once, find their pictures ready.
    const int item = choice_.selectedItem();
    const int step = item < lastItem_ ? -1 : 1;
    std::vector<PreviewDecoder::Request> ahead;
    for (const int next : {item + step, item + 2 * step, item - step}) {
        if (next < 1 || next > catalogue_.CategoryItemCount(category)) continue;
        const std::string path = catalogue::PreviewPath(
            category, std::string(catalogue_.CategoryFolders(category, next)));
        if (path != shownPicturePath_ && files_.FileExists(path))
            ahead.push_back({path, c_.ImageShot->size(), stretch_, proportional_});
    }
    return ahead;
}

void ItemDetails::ShowOutcome(const std::string& windowsPath, bool noticeWhenMissing,
                              const PreviewDecoder::Outcome& outcome)
{
    if (outcome.image.isNull()) {
        // A picture that will not decode is shown as a missing one, and told now that it is
        // the selected item's; one gone from the disc since it was found is only missing.
        c_.ImageShot->Clear();
        c_.ImageShot->hide();
        c_.LabelPodScreenwotom->setVisible(noticeWhenMissing);
        previewFile_.clear();
        if (files_.FileExists(windowsPath)) reporter_.Report(outcome.error);
        return;
    }
    previewFile_ = windowsPath;
    ShowPicture(outcome);
}

void ItemDetails::ShowPicture(const PreviewDecoder::Outcome& outcome)
{
    c_.ImageShot->SetPhoto(QPixmap::fromImage(outcome.image), outcome.full, stretch_,
                           proportional_);
}

void ItemDetails::DecodePreview(const std::string& windowsPath, bool noticeWhenMissing,
                                std::vector<PreviewDecoder::Request> ahead)
{
    // The header first, on the decoder's thread: the picture is then decoded only as large as
    // the frame will show it. A picture decoded ahead is shown at once.
    const PreviewDecoder::Request wanted{windowsPath, c_.ImageShot->size(), stretch_,
                                         proportional_};
    if (const auto cached = decoder_.Cached(wanted)) {
        decoder_.Cancel();
        ShowOutcome(windowsPath, noticeWhenMissing, *cached);
        if (!ahead.empty()) decoder_.Ask(wanted, nullptr, std::move(ahead));
        return;
    }
    decoder_.Ask(
        wanted,
        [this, windowsPath, noticeWhenMissing](const PreviewDecoder::Outcome& outcome) {
            ShowOutcome(windowsPath, noticeWhenMissing, outcome);
        },
        std::move(ahead));
}

void ItemDetails::ClearPreview()
{
    decoder_.Cancel();
    decoder_.Forget();
    c_.ImageShot->Clear();
    previewFile_.clear();
    shownPicturePath_.clear();
}

void ItemDetails::SetScalingSwitches(bool stretch, bool proportional)
{
    if (stretch == stretch_ && proportional == proportional_) return;
    stretch_ = stretch;
    proportional_ = proportional;
    if (previewFile_.empty()) return;
    // The picture on show may now be drawn larger than it was decoded: it is decoded again,
    // and shown as it is until then.
    const std::string file = previewFile_;
    decoder_.Ask({file, c_.ImageShot->size(), stretch_, proportional_},
                 [this, file](const PreviewDecoder::Outcome& outcome) {
                     if (outcome.image.isNull()) {
                         c_.ImageShot->Clear();
                         previewFile_.clear();
                         reporter_.Report(outcome.error);
                         return;
                     }
                     ShowPicture(outcome);
                 });
}

void ItemDetails::OpenSelectedItem()
{
    const int item = choice_.selectedItem();
    const int category = choice_.category();
    // An item that does not exist (Enter in an empty category) opens nothing, not the
    // category's whole base folder.
    if (item < 1 || item > catalogue_.CategoryItemCount(category)) return;
    const std::string folder = SelectedFolder();
    if (catalogue::LeavesDisc(folder)) return;
    if (const auto target = files_.OpenTarget(catalogue::OpenTarget(category, folder)))
        opener_.OpenPath(*target);
}

void ItemDetails::BuildFullPicturePath()
{
    const int category = choice_.category();
    const auto folder = catalogue_.CategoryFolders(category, choice_.currentRowItem());
    fullPicturePath_ = QString::fromStdString(catalogue::FullPicturePath(category, folder));
}

void ItemDetails::ImageShotMouseMove()
{
    BuildFullPicturePath();
    const bool exists = files_.FileExists(fullPicturePath_.toStdString());
    c_.ImageShot->setCursor(exists ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void ItemDetails::ImageShotClick()
{
    BuildFullPicturePath();
    const std::string path = fullPicturePath_.toStdString();
    if (!files_.FileExists(path)) return;
    // Neither switch: the picture at its own size. The window opens once it is decoded; the
    // main window goes on meanwhile, and a second click asks again.
    fullDecoder_.Ask({path, {}, false, false},
                     [this, path](const PreviewDecoder::Outcome& outcome) {
                         // The window shows the current item's picture: if the selection moved
                         // on meanwhile, it decodes that one itself.
                         BuildFullPicturePath();
                         const bool same = fullPicturePath_.toStdString() == path;
                         if (openScreenshot_) openScreenshot_(same ? outcome.image : QImage());
                     });
}

void ItemDetails::SetWide(bool wide)
{
    // The two fixed settings of the right-hand side: the list beside the preview and the
    // description, or the list across the whole width.
    for (QWidget* w : std::initializer_list<QWidget*>{c_.ImageShot, c_.Shape2, c_.ScrollBox1,
                                                      c_.LabelAbout, c_.Shape3})
        w->setVisible(!wide);
    c_.LabelPodScreenwotom->setText(wide ? QString() : QStringLiteral("Нет скриншота"));
}

void ItemDetails::SetNoPictureCaption(const QString& caption)
{
    c_.LabelPodScreenwotom->setText(caption);
}

void ItemDetails::HideNoPictureNotice()
{
    c_.LabelPodScreenwotom->hide();
}

void ItemDetails::SyncDescriptionScrollBar()
{
    // The description label wraps at its fixed width and grows downwards; the box beside
    // it scrolls it with its own skinned bar.
    const ClickLabel* about = c_.LabelAbout; // it sizes itself to its wrapped text
    QScrollArea* box = c_.ScrollBox1;
    QWidget* content = box->widget();
    const int viewport = box->height();
    content->resize(box->width(), std::max(viewport, about->y() + about->height() + 5));
    QScrollBar* bar = c_.bsSkinScrollBar2;
    bar->setRange(0, content->height() - viewport);
    bar->setPageStep(viewport);
    bar->setSingleStep(13);
    bar->setValue(0);
    box->verticalScrollBar()->setValue(0);
    bar->setVisible(box->isVisibleTo(box->window()) && bar->maximum() > 0);
}

void ItemDetails::ImageLinkClick()
{
    opener_.OpenUrl(QStringLiteral(DISCBROWSER_MAKER_URL));
}

} // namespace browser
