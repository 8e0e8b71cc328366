#pragma once
// The window on a disc with items in all nineteen categories: two in each, folders
// "c<category>a" and "c<category>b" under the category's base, category 1's first item with both
// pictures, the menu's lines "m1" … "m42".

#include "browser/itemdetails.h"
#include "catalogue/categories.h"
#include "tests/browser/windowfixture.h"
#include "tests/support/jpegbytes.h"

#include <QColor>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace testsupport {

// A picture of the fixtures' one red.
inline std::string RedPicture(int w, int h)
{
    return JpegBytes(w, h, [](int, int, std::uint8_t* rgb) {
        rgb[0] = 200;
        rgb[1] = rgb[2] = 40;
    });
}

inline void WriteRedPicture(const TempDisc& disc, const std::string& relative, int w, int h)
{
    disc.Write(relative, RedPicture(w, h));
}

inline void WriteFullDisc(const TempDisc& disc)
{
    disc.WriteEmptyCatalogue();
    std::string lines;
    for (int c = 1; c <= 19; ++c) {
        const std::string code(catalogue::CodeOfCategory(c));
        for (const char* item : {"a", "b"}) {
            const std::string folder = "c" + std::to_string(c) + item;
            lines += code + "@Item " + folder + "@" + folder + "@About " + folder + "\n";
            disc.MakeFolder(catalogue::DisplayPath(catalogue::OpenTarget(c, folder)));
        }
    }
    disc.Write("DB/dbsoft.mob", lines);
    disc.WriteNumberedMenu();
    disc.MakeFolder("Data/Pictures");
    disc.MakeFolder("Data/Video");
    WriteRedPicture(disc, "Data/Java/Data/c1a/pic1.jpg", 400, 300);
    WriteRedPicture(disc, "Data/Java/Data/c1a/foto.jpg", 64, 48);
}

// Whether the middle of the preview area shows a picture: the fixture pictures' red, where the
// frame beneath is teal.
inline bool IsPictureRed(const QColor& seen)
{
    return std::abs(seen.red() - 200) < 40 && std::abs(seen.green() - 40) < 40 &&
           std::abs(seen.blue() - 40) < 40;
}

struct FullDiscWindow : Window
{
    FullDiscWindow() : Window(WriteFullDisc) {}
    browser::ItemDetails& Details() const { return form->Details(); }
    // The sub-item underlined, from 1; 0 for none, -1 for more than one.
    int Underlined() const
    {
        int u = 0;
        for (int k = 1; k <= 4; ++k)
            if (c().ppunkt[k - 1]->font().underline()) u = u ? -1 : k;
        return u;
    }
    // The absolute path, as the desktop is handed it, of a file or folder of the disc.
    QString Path(const std::string& relative) const
    {
        return QString::fromStdString(
            (std::filesystem::canonical(disc.Root()) / relative).string());
    }
    bool PreviewShowsAPicture() const { return IsPictureRed(PreviewColour()); }
};

} // namespace testsupport
