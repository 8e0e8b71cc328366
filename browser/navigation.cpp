#include "navigation.h"

#include "Unit1Talvern.h"
#include "accessibility.h"
#include "catalogue.h"
#include "categories.h"
#include "listgridwidget.h"
#include "menu.h"
#include "widgets.h"

#include <QScrollArea>
#include <QTimer>

namespace browser {

namespace menu = catalogue::menu;

Navigation::Navigation(TForm1& form) : form_(form)
{
    // Both blink timers run from the window's creation.
    Timer1 = new QTimer(&form);
    Timer2 = new QTimer(&form);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer2->setObjectName(QStringLiteral("Timer2"));
    for (QTimer* t : {Timer1, Timer2})
        t->setInterval(500);
    QObject::connect(Timer1, &QTimer::timeout, &form, [this] { Timer1Timer(); });
    QObject::connect(Timer2, &QTimer::timeout, &form, [this] { Timer2Timer(); });
    Timer1->start();
    Timer2->start();
}

void Navigation::MenuMouseDown(int section)
{
    const MainControls& c = form_.Controls();
    const auto& cat = form_.Catalogue();
    const int before = form_.CurrentSection;
    form_.CurrentSection = section;
    if (before != section) {
        TellCheckedChanged(c.Menu[static_cast<size_t>(before - 1)]);
        TellCheckedChanged(c.Menu[static_cast<size_t>(section - 1)]);
    }

    const menu::Section& s = menu::SectionAt(section);
    c.LabelAboutText->setVisible(s.showsAboutManual);
    if (s.showsAboutManual) c.LabelAboutText->SetCaption(Text(cat.AboutManualText()));
    HideMarkersExcept(section);

    for (int k = 0; k < menu::kSubItemCount; ++k)
        c.ppunkt[k]->SetCaption(k < s.captionsRead ? Text(cat.MenuLines(s.firstSubItemLine + k))
                                                   : QString());
    LayOutSubItems(true);
    for (int k = s.captionsShown; k < s.captionsRead; ++k)
        c.ppunkt[k]->SetCaption(QString());

    form_.CurrentCategory = s.category;
    ppunktClick(s.defaultSubItem);
}

void Navigation::LayOutSubItems(bool narrowEmpty)
{
    const MainControls& c = form_.Controls();
    if (narrowEmpty)
        for (int k = 1; k < 4; ++k)
            if (c.ppunkt[k]->text().isEmpty()) c.ppunkt[k]->resize(0, c.ppunkt[k]->height());
    for (int k = 1; k < 4; ++k) {
        const ClickLabel* before = c.ppunkt[k - 1];
        c.ppunkt[k]->move(before->x() + before->width() + 20, c.ppunkt[k]->y());
    }
}

void Navigation::ppunktClick(int subItem)
{
    const MainControls& c = form_.Controls();
    const menu::SubItem& item =
        menu::SectionAt(form_.CurrentSection).subItems[static_cast<size_t>(subItem - 1)];

    if (item.scaling == menu::Scaling::Neither) form_.SetScalingSwitches(false, false);
    if (item.opensFolder.empty()) ApplyLayout(item.wideList);
    if (item.category) form_.CurrentCategory = item.category;
    if (item.scaling == menu::Scaling::Both) form_.SetScalingSwitches(true, true);
    if (!item.noPictureCaption.empty()) c.LabelPodScreenwotom->setText(Text(item.noPictureCaption));
    if (item.hidesNoPictureNotice) c.LabelPodScreenwotom->hide();

    if (!item.opensFolder.empty()) {
        // The folder opens in the file manager; the list, the layout and the underline stay.
        form_.OpenDiscFolder(item.opensFolder);
        return;
    }

    for (int k = 0; k < 4; ++k)
        c.ppunkt[k]->SetBold(true, k == subItem - 1);
    if (item.clearsPreview) form_.ClearPreview();
    form_.SetListCursors();
    form_.FillCategoryList();
    c.bsSkinStringGrid1->setEnabled(true);
    c.bsSkinStringGrid1->setFocus();
}

void Navigation::ApplyLayout(bool wide)
{
    // The two fixed settings of the right-hand side: the list beside the preview and the
    // description, or the list across the whole width.
    const MainControls& c = form_.Controls();
    const std::array<QWidget*, 5> details = {c.ImageShot, c.Shape2, c.ScrollBox1, c.LabelAbout,
                                             c.Shape3};
    for (QWidget* w : details)
        w->setVisible(!wide);
    c.LabelPodScreenwotom->setText(wide ? QString() : QStringLiteral("Нет скриншота"));
    c.Shape1->resize(wide ? 604 : 296, c.Shape1->height());
    c.bsSkinStringGrid1->resize(0, c.bsSkinStringGrid1->height());
    form_.SyncDescriptionScrollBar();
}

void Navigation::Menu1MouseMove(int section)
{
    form_.Controls().punkt[section - 1]->show();
}

void Navigation::Image2MouseMove()
{
    HideMarkersExcept(form_.CurrentSection);
}

void Navigation::HideMarkersExcept(int section)
{
    const MainControls& c = form_.Controls();
    for (int k = 1; k <= 7; ++k)
        if (k != section) c.punkt[k - 1]->hide();
}

void Navigation::Timer1Timer()
{
    for (auto* p : form_.Controls().ppunkt)
        p->SetFontColour(colours::kSubItemLight);
    if (!Timer2->isActive()) Timer2->start();
    Timer1->stop();
}

void Navigation::Timer2Timer()
{
    for (auto* p : form_.Controls().ppunkt)
        p->SetFontColour(colours::kSubItemBlue);
    if (!Timer1->isActive()) Timer1->start();
    Timer2->stop();
}

void Navigation::ppunkt2MouseMove()
{
    Timer1->stop();
    Timer2->stop();
    for (auto* p : form_.Controls().ppunkt)
        p->SetFontColour(colours::kSubItemBlue);
}

void Navigation::EnableTimer1()
{
    if (!Timer1->isActive()) Timer1->start();
}

} // namespace browser
