#pragma once
// The window on a disc of numbered titles: "Title 001" … in category 1, three titles in
// category 2, the menu's lines "m1" … "m42" with sub-item 2 of section 1 left empty.

#include "tests/browser/windowfixture.h"

#include <cstdio>
#include <functional>
#include <string>

namespace testsupport {

// Menu lines "m1" … "m42", sub-item 2 of section 1 left empty to show the chain.
inline std::string TitlesMenu()
{
    std::string menu;
    for (int k = 1; k <= 42; ++k)
        menu += k == 3 ? "\r\n" : "m" + std::to_string(k) + "\r\n";
    return menu;
}

// `n` titles "Title 001" … in category 1, and three in category 2, in a folder or in memory.
template <class Disc> void WriteTitlesDisc(Disc& disc, int n)
{
    disc.WriteEmptyCatalogue();
    std::string lines;
    for (int i = 1; i <= n; ++i) {
        char title[32];
        std::snprintf(title, sizeof title, "Title %03d", i);
        lines += std::string("1@") + title + "@f" + std::to_string(i) + "@d\n";
    }
    lines += "2@Second A@a\n2@Second B@b\n2@Second C@c\n";
    disc.Write("DB/dbjava.mob", lines);
    disc.Write("DB/Menu.mob", TitlesMenu());
}

// A window on a disc of `n` titles in category 1, spoilt as the test likes.
struct TitlesWindow : Window
{
    explicit TitlesWindow(int items, const std::function<void(const TempDisc&)>& spoil = {})
        : Window([&](const TempDisc& d) {
              WriteTitlesDisc(d, items);
              if (spoil) spoil(d);
          })
    {
    }
};

} // namespace testsupport
