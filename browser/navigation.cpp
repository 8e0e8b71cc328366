/*
 * Navigation drives the section labels down the left and the sub-item bar: their captions, the
 * section markers lit under the mouse, and a blinking of the sub-item captions. Two 500 ms timers
 * hand over to each other: Timer1 turns the captions light and starts Timer2, and Timer2 turns
 * them blue and starts Timer1, so after the first ticks only one runs at a time. A mouse move over
 * any sub-item stops both and leaves the captions blue until EnableTimer1 restarts the cycle.
 * Markers are shown on a move over a section and hidden, except the current section's, on a move
 * over the pictures behind.
 */
#include "browser/navigation.h"

#include "browser/accessibility.h"
#include "browser/widgets.h"

#include <QTimer>

namespace browser {

Navigation::Navigation(const SectionControls& controls, QObject* owner,
                       std::function<int()> currentSection)
    : c_(controls), currentSection_(std::move(currentSection))
{
    // Both blink timers run from the window's creation.
    Timer1 = new QTimer(owner);
    Timer2 = new QTimer(owner);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer2->setObjectName(QStringLiteral("Timer2"));
    for (QTimer* t : {Timer1, Timer2})
        t->setInterval(500);
    QObject::connect(Timer1, &QTimer::timeout, owner, [this] { Timer1Timer(); });
    QObject::connect(Timer2, &QTimer::timeout, owner, [this] { Timer2Timer(); });
    Timer1->start();
    Timer2->start();

    for (int k = 0; k < 7; ++k)
        QObject::connect(c_.Menu[k], &ClickLabel::moved, owner,
                         [this, k] { Menu1MouseMove(k + 1); });
    for (auto* item : c_.ppunkt)
        QObject::connect(item, &ClickLabel::moved, owner, [this] { ppunkt2MouseMove(); });
    QObject::connect(c_.Image2, &PictureBox::moved, owner, [this] { Image2MouseMove(); });
    for (auto* background : c_.sectionImages)
        QObject::connect(background, &PictureBox::moved, owner, [this] { Image2MouseMove(); });
}

void Navigation::SetSectionCaptions(const std::array<QString, 7>& captions)
{
    for (int k = 0; k < 7; ++k)
        c_.Menu[k]->SetCaption(captions[k]);
}

void Navigation::SectionChanged(int before, int now)
{
    if (before != now) {
        // `before` and `now` index Menu directly and must both be 1..7; only a real change makes
        // the two labels announce their checked state.
        TellCheckedChanged(c_.Menu[static_cast<size_t>(before - 1)]);
        TellCheckedChanged(c_.Menu[static_cast<size_t>(now - 1)]);
    }
    HideMarkersExcept(now);
}

void Navigation::ShowAboutText(const std::optional<QString>& text)
{
    c_.LabelAboutText->setVisible(text.has_value());
    if (text) c_.LabelAboutText->SetCaption(*text);
}

void Navigation::SetSubItemCaption(int subItem, const QString& caption)
{
    c_.ppunkt[static_cast<size_t>(subItem - 1)]->SetCaption(caption);
}

void Navigation::LayOutSubItems(bool narrowEmpty)
{
    auto& p = c_.ppunkt;
    if (narrowEmpty)
        for (int k = 1; k < 4; ++k)
            if (p[k]->text().isEmpty()) p[k]->resize(0, p[k]->height());
    for (int k = 1; k < 4; ++k) {
        const ClickLabel* before = p[k - 1];
        // Left to right, each step uses the already moved predecessor; ppunkt1 stays put. Example:
        // ppunkt1 at x 200, width 80 puts ppunkt2 at 300; with ppunkt2 at width 0, ppunkt3 goes to
        // 320.
        p[k]->move(before->x() + before->width() + 20, p[k]->y());
    }
}

void Navigation::Underline(int subItem)
{
    for (int k = 0; k < 4; ++k)
        c_.ppunkt[k]->SetBold(true, k == subItem - 1);
}

void Navigation::Menu1MouseMove(int section)
{
    // Only shows; the other markers stay lit until a move over Image2 or a section background
    // hides them.
    c_.punkt[static_cast<size_t>(section - 1)]->show();
}

void Navigation::Image2MouseMove()
{
    HideMarkersExcept(currentSection_());
}

void Navigation::HideMarkersExcept(int section)
{
    for (int k = 1; k <= 7; ++k)
        if (k != section) c_.punkt[static_cast<size_t>(k - 1)]->hide();
}

void Navigation::Timer1Timer()
{
    for (auto* p : c_.ppunkt)
        p->SetFontColour(colours::kSubItemLight);
    if (!Timer2->isActive()) Timer2->start();
    Timer1->stop();
}

void Navigation::Timer2Timer()
{
    for (auto* p : c_.ppunkt)
        p->SetFontColour(colours::kSubItemBlue);
    if (!Timer1->isActive()) Timer1->start();
    Timer2->stop();
}

void Navigation::ppunkt2MouseMove()
{
    // Both stop, so the captions hold blue while the mouse is on a sub-item.
    Timer1->stop();
    Timer2->stop();
    for (auto* p : c_.ppunkt)
        p->SetFontColour(colours::kSubItemBlue);
}

void Navigation::EnableTimer1()
{
    if (!Timer1->isActive()) Timer1->start();
}

} // namespace browser
