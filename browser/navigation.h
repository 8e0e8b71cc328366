#pragma once
// The sections down the left and the sub-items on the bar above the list, as the user sees
// them: their captions, the marks of the current section and sub-item, the highlight under the
// mouse and the blinking that invites the first click. What a press does is the window's.

#include "browser/mainlayout.h"

#include <QString>
#include <array>
#include <functional>
#include <optional>

class QObject;
class QTimer;

namespace browser {

class Navigation
{
public:
    // `currentSection` tells which section the window has current, for the highlight that
    // stays on it.
    Navigation(const SectionControls& controls, QObject* owner,
               std::function<int()> currentSection);

    void SetSectionCaptions(const std::array<QString, 7>& captions);
    // The current section moved from `before` to `now`: its marker stays lit, the others go.
    void SectionChanged(int before, int now);
    // The about text under the sections, or none.
    void ShowAboutText(const std::optional<QString>& text);
    void SetSubItemCaption(int subItem, const QString& caption);
    // Chains the sub-items 20 pixels apart; a section press first narrows empty ones to 0.
    void LayOutSubItems(bool narrowEmpty);
    // Bold captions, the chosen sub-item (1..4) underlined.
    void Underline(int subItem);

    void Menu1MouseMove(int section); // Menu1MouseMove … Menu7MouseMove
    void Image2MouseMove();           // Image2 and the seven section backgrounds
    void ppunkt2MouseMove();          // all four sub-items
    void Timer1Timer();
    void Timer2Timer();
    // The activation makes sure the blinking runs (it does not restart a running timer).
    void EnableTimer1();

private:
    // Hides the lit markers of all sections but `section`.
    void HideMarkersExcept(int section);

    SectionControls c_;
    std::function<int()> currentSection_;
    QTimer* Timer1;
    QTimer* Timer2;
};

} // namespace browser
