#include "browser/itemdetails.h"

#include "browser/widgets.h"
#include "catalogue/catalogue.h"
#include "catalogue/categories.h"
#include "catalogue/discpath.h"
#include "platform/desktop.h"
#include "platform/discworker.h"
#include "platform/errorreporter.h"
#include "platform/jpegdecoder.h"

#include <QPixmap>
#include <QScrollArea>
#include <QScrollBar>
#include <cmath>
#include <utility>

#ifndef DISCBROWSER_MAKER_URL
#error "the build sets DISCBROWSER_MAKER_URL, the maker's web site"
#endif

namespace browser {

ItemDetails::ItemDetails(const DetailsControls& controls, const catalogue::Catalogue& catalogue,
                         std::shared_ptr<platform::DiscFiles> files, platform::DiscWorker& worker,
                         platform::Opener& opener, platform::ErrorReporter& reporter,
                         Choice choice)
    : c_(controls), catalogue_(catalogue), files_(std::move(files)), worker_(worker),
      opener_(opener), reporter_(reporter), choice_(std::move(choice)),
      decoder_(files_, worker, kPreviewLane)
{
}

ItemDetails::~ItemDetails() = default;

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
        // Until the worker answers, the frame stays empty and no notice shows: the last picture,
        // and the last notice, do not belong to this item.
        c.ImageShot->Clear();
        c.LabelPodScreenwotom->hide();
        previewFile_.clear();
        DecodePreview(preview, rules.noticeWhenNoPreview, AheadOf(category));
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
        // Whether it is there is the worker's to find out.
        if (path != shownPicturePath_)
            ahead.push_back({path, c_.ImageShot->size(), stretch_, proportional_});
    }
    return ahead;
}

void ItemDetails::ShowOutcome(bool noticeWhenMissing, const PreviewDecoder::Outcome& outcome)
{
    if (outcome.image.isNull()) {
        // No file there, or one gone from the disc since it was found: the notice. A picture
        // that will not decode is shown as a missing one, and told now that it is the selected
        // item's.
        c_.ImageShot->Clear();
        c_.ImageShot->hide();
        c_.LabelPodScreenwotom->setVisible(noticeWhenMissing);
        previewFile_.clear();
        if (!outcome.missing) reporter_.Report(outcome.error);
        return;
    }
    previewFile_ = shownPicturePath_;
    c_.ImageShot->show();
    c_.LabelPodScreenwotom->hide();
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
    // A picture decoded ahead shows at once; the worker still asks whether it is there, and a
    // picture gone since gives way to the notice.
    if (const auto cached = decoder_.Cached(wanted)) ShowOutcome(noticeWhenMissing, *cached);
    decoder_.Ask(
        wanted,
        [this, noticeWhenMissing](const PreviewDecoder::Outcome& outcome) {
            ShowOutcome(noticeWhenMissing, outcome);
        },
        std::move(ahead));
}

void ItemDetails::ClearPreview()
{
    decoder_.Cancel();
    decoder_.Forget();
    // The disc may have changed: the full-size picture is asked about again too.
    askedFullPicture_.clear();
    fullPictureThere_.reset();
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
                         if (!outcome.missing) reporter_.Report(outcome.error);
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
    // Found on the worker; opened once found, whatever the user has done since.
    worker_.Errand([this, files = files_, target = catalogue::OpenTarget(category, folder)](
                       platform::DiscWorker::Reply& reply) {
        const auto found = files->OpenTarget(target);
        if (found) reply.Answer([this, found] { opener_.OpenPath(*found); });
    });
}

void ItemDetails::BuildFullPicturePath()
{
    const int category = choice_.category();
    const auto folder = catalogue_.CategoryFolders(category, choice_.currentRowItem());
    fullPicturePath_ = QString::fromStdString(catalogue::FullPicturePath(category, folder));
}

void ItemDetails::LookForFullPicture(bool again)
{
    BuildFullPicturePath();
    std::string path = fullPicturePath_.toStdString();
    if (path == askedFullPicture_) {
        // Asked again only when the last question is answered: the answer held serves until
        // the new one comes, and a slow drive gets one question at a time, however the mouse
        // moves.
        if (!again || worker_.Busy(kFullPictureLane)) return;
    } else {
        askedFullPicture_ = path;
        fullPictureThere_.reset();
        openWhenAnswered_ = false;
    }
    worker_.Ask(kFullPictureLane,
                [this, files = files_, path = std::move(path)](platform::DiscWorker::Reply& reply) {
                    const bool there = files->FileExists(path);
                    reply.Answer([this, there] { FullPictureAnswered(there); });
                });
}

bool ItemDetails::FullPictureComing() const
{
    return worker_.Busy(kFullPictureLane);
}

void ItemDetails::FullPictureAnswered(bool there)
{
    fullPictureThere_ = there;
    // The pointer is the hand only where the picture is there. It is decided by the moves over
    // the preview; once the mouse has moved there, an answer that comes later sets it too.
    if (pointerDecided_) c_.ImageShot->setCursor(there ? Qt::PointingHandCursor : Qt::ArrowCursor);
    if (std::exchange(openWhenAnswered_, false) && there && openScreenshot_) openScreenshot_();
}

void ItemDetails::ImageShotMouseMove()
{
    // The disc may have changed since the answer held: it is asked again, and the answer held
    // decides the pointer until the new one is in.
    LookForFullPicture(true);
    pointerDecided_ = true;
    c_.ImageShot->setCursor(fullPictureThere_.value_or(false) ? Qt::PointingHandCursor
                                                              : Qt::ArrowCursor);
}

void ItemDetails::ImageShotClick()
{
    LookForFullPicture();
    if (!fullPictureThere_) {
        // Not answered yet: the window opens with the answer, unless the selection moves on
        // first and asks about another picture.
        openWhenAnswered_ = true;
        return;
    }
    openWhenAnswered_ = false;
    // The window shows at once, and reads its picture on a thread of its own.
    if (*fullPictureThere_ && openScreenshot_) openScreenshot_();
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
