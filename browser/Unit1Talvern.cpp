#include "browser/Unit1Talvern.h"

#include "browser/accessibility.h"
#include "browser/itemdetails.h"
#include "browser/itemlist.h"
#include "browser/listgridwidget.h"
#include "browser/navigation.h"
#include "browser/shortcuts.h"
#include "browser/widgets.h"
#include "catalogue/catalogue.h"
#include "catalogue/menu.h"
#include "platform/desktop.h"
#include "platform/errorreporter.h"

#include <QApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QTimer>
#include <QWindow>
#include <exception>
#include <utility>

namespace browser {

namespace menu = catalogue::menu;

TForm1::TForm1(std::filesystem::path discRoot, platform::ErrorReporter& reporter,
               platform::Opener& opener, QWidget* parent)
    : TForm1(std::make_shared<platform::BrowsedDisc>(discRoot), reporter, opener, parent)
{
}

TForm1::TForm1(std::shared_ptr<platform::DiscFiles> disc, platform::ErrorReporter& reporter,
               platform::Opener& opener, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint), files_(std::move(disc)),
      reports_(reporter), opener_(opener)
{
    // One disc for the load and the items' files, so that each load lets both see it afresh.
    catalogue_ = std::make_shared<catalogue::Catalogue>(files_);
    // Until the first activation is in, what goes wrong is told once the window is there.
    reports_.Hold();
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Form1"));
    setFixedSize(kWindowWidth, kWindowHeight);
    // Where it was designed to open, unless that leaves part of it, the close spot with it,
    // off a small or scaled screen: a window without a frame cannot be pulled back.
    const QScreen* where = screen();
    move(where ? PlaceOnScreen(where->availableGeometry(), size(), kDesignedPlace)
               : kDesignedPlace);
    // The 1-pixel border around the client area shows the window's own colour.
    QPalette p = palette();
    p.setColor(QPalette::Window, p.color(QPalette::Shadow));
    setPalette(p);
    setAutoFillBackground(true);
    setFont(WindowFont(11));

    c_ = BuildMainLayout(this);
    c_.client->installEventFilter(this);

    c_.bsSkinStringGrid1->LinkScrollBar(c_.bsSkinScrollBar1);
    setFocusProxy(c_.bsSkinStringGrid1);

    const auto guard = [this](const std::function<void()>& action) { Guard(action); };
    list_ = std::make_unique<ItemList>(
        c_, *catalogue_, [this] { return selection_.category; },
        ItemList::Events{.showItem = [this] { ShowSelectedItem(); },
                         .openItem = [this] { details_->OpenSelectedItem(); },
                         .guard = guard});
    details_ = std::make_unique<ItemDetails>(
        c_, *catalogue_, files_, worker_, opener_, reports_,
        ItemDetails::Choice{.category = [this] { return selection_.category; },
                            .selectedItem = [this] { return list_->SelectedItem(); },
                            .currentRowItem = [this] { return list_->CurrentRowItem(); }});
    navigation_ = std::make_unique<Navigation>(c_, this, [this] { return selection_.section; });
    for (int k = 0; k < 7; ++k)
        connect(c_.Menu[k], &ClickLabel::pressed, this,
                [this, k] { Guard([this, k] { MenuMouseDown(k + 1); }); });
    for (int k = 0; k < 4; ++k)
        connect(c_.ppunkt[k], &ClickLabel::clicked, this,
                [this, k] { Guard([this, k] { ppunktClick(k + 1); }); });
    connect(c_.ImageShot, &PictureBox::moved, this,
            [this] { Guard([this] { details_->ImageShotMouseMove(); }); });
    connect(c_.ImageShot, &PictureBox::clicked, this,
            [this] { Guard([this] { details_->ImageShotClick(); }); });
    connect(c_.ImageLink, &PictureBox::clicked, this,
            [this] { Guard([this] { details_->ImageLinkClick(); }); });
    connect(c_.Image4, &PictureBox::clicked, this, [this] { Image4Click(); });
    connect(c_.Image5, &PictureBox::clicked, this, [this] { Image5Click(); });
    connect(c_.bsSkinScrollBar2, &QScrollBar::valueChanged, this,
            [this](int v) { c_.ScrollBox1->verticalScrollBar()->setValue(v); });

    SetUpAccessibility();
    SetUpShortcuts();

    // A read that answers within a moment shows no notice, so that a start from a disc that
    // answers quickly never flashes one; one that takes longer says so.
    readingNotice_ = new QTimer(this);
    readingNotice_->setSingleShot(true);
    readingNotice_->setInterval(kReadingNoticeDelay);
    connect(readingNotice_, &QTimer::timeout, this, [this] {
        ShowReadingNotice(waitingForDisc_ ? QStringLiteral("Поиск диска…")
                                          : QStringLiteral("Чтение диска…"));
    });

    connect(qApp, &QGuiApplication::focusWindowChanged, this,
            [this](QWindow* now) { FocusReturned(now); });
    // Every wheel notch over the window goes to the list, as the focused control.
    qApp->installEventFilter(this);
}

TForm1::~TForm1()
{
    qApp->removeEventFilter(this);
}

void TForm1::SetUpAccessibility()
{
    InstallAccessibility();
    // The title the banner's artwork draws; the window's own title stays its design name.
    setAccessibleName(QString::fromUtf8(kBannerTitle));
    const auto guarded = [this](std::function<void()> action) {
        return [this, action = std::move(action)] { Guard(action); };
    };

    for (int k = 0; k < 7; ++k)
        c_.Menu[k]->SetAccessible(
            {QAccessible::Button, {}, guarded([this, k] { MenuMouseDown(k + 1); }), [this, k] {
                 return selection_.section == k + 1;
             }});
    for (int k = 0; k < 4; ++k) {
        ClickLabel* item = c_.ppunkt[k];
        item->SetAccessible(
            {QAccessible::Button, {}, guarded([this, k] { PressSubItem(k + 1); }), [item] {
                 return item->font().underline();
             }});
    }
    c_.ImageShot->SetAccessible({QAccessible::Button,
                                 QStringLiteral("Скриншот: открыть полноразмерную картинку"),
                                 guarded([this] { details_->ImageShotClick(); }),
                                 {},
                                 [this] { return details_->PictureComing(); }});

    c_.LabelAbout->SetAccessible({QAccessible::EditableText, QStringLiteral("Описание"), {}, {}});
    c_.LabelAboutText->SetAccessible({QAccessible::StaticText, {}, {}, {}});
    c_.LabelPodScreenwotom->SetAccessible({QAccessible::StaticText, {}, {}, {}});
    c_.LabelReading->SetAccessible({QAccessible::StaticText, {}, {}, {}});
    c_.Image4->SetAccessible(
        {QAccessible::Button, QStringLiteral("Свернуть"), [this] { Image4Click(); }, {}});
    c_.Image5->SetAccessible(
        {QAccessible::Button, QStringLiteral("Закрыть"), [this] { Image5Click(); }, {}});
    c_.ImageLink->SetAccessible({QAccessible::Link,
                                 QStringLiteral("Сайт производителя"),
                                 guarded([this] { details_->ImageLinkClick(); }),
                                 {}});
    c_.bsSkinStringGrid1->setAccessibleName(QStringLiteral("Список"));
    c_.bsSkinStringGrid1->LinkSlots({c_.Label.begin(), c_.Label.end()});
}

void TForm1::SetUpShortcuts()
{
    for (const Shortcut& shortcut : kShortcuts) {
        std::function<void()> action;
        switch (shortcut.action) {
        case ShortcutAction::Section:
            action = [this, n = shortcut.number] { MenuMouseDown(n); };
            break;
        case ShortcutAction::SubItem:
            action = [this, n = shortcut.number] { PressSubItem(n); };
            break;
        case ShortcutAction::FullPicture:
            action = [this] { details_->ImageShotClick(); };
            break;
        }
        connect(new QShortcut(QKeySequence(shortcut.keys), this), &QShortcut::activated, this,
                [this, action = std::move(action)] { Guard(action); });
    }
}

void TForm1::PressSubItem(int number)
{
    // A sub-item without a caption is not there for the user: neither key nor reader presses it.
    if (!c_.ppunkt[number - 1]->text().isEmpty()) ppunktClick(number);
}

void TForm1::HeldReports::Release(QObject* context)
{
    holding_ = false;
    if (held_.isEmpty()) return;
    releasing_ = true;
    QTimer::singleShot(0, context, [this, held = std::exchange(held_, {})] {
        releasing_ = false;
        for (const QString& message : held)
            target_.Report(message);
    });
}

void TForm1::HeldReports::Report(const QString& message)
{
    if (holding_)
        held_ << message;
    else
        target_.Report(message);
}

void TForm1::Guard(const std::function<void()>& handler)
{
    try {
        handler();
    } catch (const std::exception& e) {
        reports_.Report(QString::fromUtf8(e.what()));
    }
}

void TForm1::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (shownOnce_) return;
    shownOnce_ = true;
    showWhenRead_ = false;
    if (!activatedOnce_ && !waitingForDisc_) FormActivate();
    // What failed before the window was there is told now, over it.
    if (!activatedOnce_ || !worker_.Busy(kLoadLane)) reports_.Release(this);
}

void TForm1::Open(std::chrono::milliseconds atLatest)
{
    showWhenRead_ = true;
    if (!activatedOnce_ && !waitingForDisc_) FormActivate();
    QTimer::singleShot(atLatest, this, [this] {
        if (std::exchange(showWhenRead_, false)) show();
    });
}

void TForm1::LookingForDisc()
{
    waitingForDisc_ = true;
    readingNotice_->start();
}

void TForm1::StepAside()
{
    showWhenRead_ = false;
    readingNotice_->stop();
    hide();
}

void TForm1::DiscFound()
{
    waitingForDisc_ = false;
    FormActivate();
}

void TForm1::ShowReadingNotice(const QString& text)
{
    c_.LabelReading->setText(text);
    c_.LabelReading->show();
}

void TForm1::FocusReturned(QWindow* now)
{
    // Activation follows the focus coming back from another window of the program (the
    // screenshot window), not from the error box, and not from another application. The
    // screenshot window is gone by the time the focus arrives here under a window manager,
    // so what counts is where the focus was last seen inside the program.
    if (!now) return; // the focus went to another application, or nowhere yet
    if (now == windowHandle()) {
        const bool activate = returnActivates_;
        returnActivates_ = false;
        if (activate) Guard([this] { FormActivate(); });
        return;
    }
    returnActivates_ = false;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->windowHandle() == now)
            returnActivates_ = w->property(platform::kReturnActivatesProperty).toBool();
}

void TForm1::FormActivate()
{
    // The disc may have changed while another window was in front: the load sees it afresh,
    // and the items' files with it, as they share its resolver. It is read on the worker, so
    // that a slow drive holds up the list, never the window.
    activatedOnce_ = true;
    // The search for the disc, if there was one, has counted its moment already.
    if (!c_.LabelReading->isVisibleTo(this) && !readingNotice_->isActive()) readingNotice_->start();
    worker_.Ask(kLoadLane, [this, catalogue = catalogue_](platform::DiscWorker::Reply& reply) {
        auto reading = std::make_shared<catalogue::Catalogue::Reading>(catalogue->ReadApart());
        reply.Answer([this, reading] {
            Guard([this, reading] { CatalogueRead(std::move(*reading)); });
            if (std::exchange(showWhenRead_, false)) show();
            if (shownOnce_) reports_.Release(this);
        });
    });
}

void TForm1::CatalogueRead(catalogue::Catalogue::Reading reading)
{
    readingNotice_->stop();
    c_.LabelReading->hide();
    // What the load read before a failure is taken as a load that failed there would leave it;
    // the activation then ends with the failure, as it would at that step.
    const std::exception_ptr failure = reading.error;
    catalogue_->Take(std::move(reading));
    if (failure) std::rethrow_exception(failure);

    std::array<QString, 7> captions;
    for (int k = 0; k < 7; ++k)
        captions[k] = Text(catalogue_->MenuLines(menu::kSections[k].captionLine));
    navigation_->SetSectionCaptions(captions);

    list_->NarrowGrid();
    selection_.section = 1;
    selection_.category = 1;
    details_->ClearPreview();
    list_->SetListCursors();
    // Once: the list fills, and selects and shows its first item, in one pass.
    list_->FillCategoryList();
    list_->TakeFocus();

    for (int k = 1; k <= menu::kSubItemCount; ++k)
        navigation_->SetSubItemCaption(
            k, Text(catalogue_->MenuLines(menu::SectionAt(1).firstSubItemLine + k - 1)));
    // Unlike a section press, the activation leaves an empty sub-item its one-blank width.
    navigation_->LayOutSubItems(false);
    navigation_->EnableTimer1();
}

void TForm1::MenuMouseDown(int section)
{
    const int before = selection_.section;
    selection_.section = section;
    navigation_->SectionChanged(before, section);

    const menu::Section& s = menu::SectionAt(section);
    navigation_->ShowAboutText(
        s.showsAboutManual ? std::optional(Text(catalogue_->AboutManualText())) : std::nullopt);
    for (int k = 1; k <= menu::kSubItemCount; ++k)
        navigation_->SetSubItemCaption(
            k, k <= s.captionsRead ? Text(catalogue_->MenuLines(s.firstSubItemLine + k - 1))
                                   : QString());
    navigation_->LayOutSubItems(true);
    for (int k = s.captionsShown + 1; k <= s.captionsRead; ++k)
        navigation_->SetSubItemCaption(k, QString());

    selection_.category = s.category;
    ppunktClick(s.defaultSubItem);
}

void TForm1::ppunktClick(int subItem)
{
    const menu::SubItem& item =
        menu::SectionAt(selection_.section).subItems[static_cast<size_t>(subItem - 1)];

    if (item.scaling == menu::Scaling::Neither) details_->SetScalingSwitches(false, false);
    if (item.opensFolder.empty()) ApplyLayout(item.wideList);
    if (item.category) selection_.category = item.category;
    if (item.scaling == menu::Scaling::Both) details_->SetScalingSwitches(true, true);
    if (!item.noPictureCaption.empty()) details_->SetNoPictureCaption(Text(item.noPictureCaption));
    if (item.hidesNoPictureNotice) details_->HideNoPictureNotice();

    if (!item.opensFolder.empty()) {
        // The folder opens in the file manager; the list, the layout and the underline stay.
        OpenDiscFolder(item.opensFolder);
        return;
    }

    navigation_->Underline(subItem);
    if (item.clearsPreview) details_->ClearPreview();
    list_->SetListCursors();
    list_->FillCategoryList();
    list_->TakeFocus();
}

void TForm1::ApplyLayout(bool wide)
{
    details_->SetWide(wide);
    list_->SetWide(wide);
    details_->SyncDescriptionScrollBar();
}

void TForm1::ShowSelectedItem()
{
    details_->ShowSelectedItem();
    list_->MarkSelectedSlot();
    // The mark has set the grid's row, which the full-size picture follows.
    details_->LookForFullPicture();
}

void TForm1::OpenDiscFolder(std::string_view windowsPath)
{
    worker_.Errand([this, files = files_, path = std::string(windowsPath)](
                       platform::DiscWorker::Reply& reply) {
        const auto target = files->OpenTarget(path);
        if (target) reply.Answer([this, target] { opener_.OpenPath(*target); });
    });
}

int TForm1::SelectedSlot() const
{
    return list_->SelectedSlot();
}

const QString& TForm1::FullPicturePath() const
{
    return details_->FullPicturePath();
}

void TForm1::Image4Click()
{
    showMinimized();
}

void TForm1::Image5Click()
{
    close();
}

bool TForm1::focusNextPrevChild(bool)
{
    // The list's grid is the window's only tab stop: Tab goes nowhere.
    return true;
}

bool TForm1::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Wheel) {
        auto* w = qobject_cast<QWidget*>(watched);
        if (w && w->window() == this && w != c_.bsSkinStringGrid1) {
            c_.bsSkinStringGrid1->TakeWheel(static_cast<QWheelEvent*>(event));
            return true;
        }
        return false;
    }
    if (watched == c_.client) return DragEvent(event);
    return false;
}

bool TForm1::DragEvent(QEvent* event)
{
    // The top band (what the panels leave of the window's own area) moves the window: the
    // window manager's move where there is one, our own where it declines.
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* e = static_cast<QMouseEvent*>(event);
        if (e->button() != Qt::LeftButton) return false;
        // Presses that no control of the panels takes travel up to here too; only the band
        // the panels leave free is the window's own.
        const QPoint at = e->position().toPoint();
        if (c_.Panel1->geometry().contains(at) || c_.Panel2->geometry().contains(at)) return false;
        if (windowHandle() && windowHandle()->startSystemMove()) return true;
        dragging_ = true;
        dragOffset_ = e->globalPosition().toPoint() - pos();
        return true;
    }
    case QEvent::MouseMove:
        if (!dragging_) return false;
        move(static_cast<QMouseEvent*>(event)->globalPosition().toPoint() - dragOffset_);
        return true;
    case QEvent::MouseButtonRelease:
        if (!dragging_) return false;
        dragging_ = false;
        return true;
    default:
        return false;
    }
}

} // namespace browser
