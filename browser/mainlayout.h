#pragma once
// The main window's controls, built from one table of names, kinds, places, looks and the
// member of MainControls each is bound to.

#include "browser/artwork.h"

#include <QColor>
#include <QFont>
#include <QPoint>
#include <QRect>
#include <QString>
#include <array>
#include <string_view>
#include <vector>

class QScrollArea;
class QScrollBar;
class QWidget;

namespace browser {

class ClickLabel;
class ListGridWidget;
class PictureBox;
class ShapeBox;

// Colours of the window's texts and shapes.
namespace colours {
inline const QColor kAmber(251, 197, 6);   // the selection mark and the sub-item bar
inline const QColor kDarkBlue(0, 73, 142); // the frames' pens
inline const QColor kTeal(0, 158, 172);    // the frames' fill
inline const QColor kSectionBlue(43, 113, 196);
inline const QColor kSubItemBlue(17, 108, 193);
inline const QColor kSubItemLight(169, 196, 224); // the light phase of the blinking
inline const QColor kSlot(26, 0, 0);              // an unselected list slot
} // namespace colours

// The controls of the sections and sub-items (Navigation's), with the pictures under them whose
// mouse moves put the highlights out.
struct SectionControls
{
    std::array<ClickLabel*, 7> Menu{};   // Menu1 .. Menu7
    std::array<ClickLabel*, 4> ppunkt{}; // ppunkt1 .. ppunkt4
    std::array<PictureBox*, 7> punkt{};  // punkt1a .. punkt7a
    PictureBox* Image2 = nullptr;
    std::array<PictureBox*, 7> sectionImages{}; // Image6 .. Image12
    ClickLabel* LabelAboutText = nullptr;
};

// The list's controls (ItemList's).
struct ListControls
{
    std::array<ClickLabel*, 25> Label{}; // Label1 .. Label25
    ListGridWidget* bsSkinStringGrid1 = nullptr;
    ShapeBox* Shape1 = nullptr; // the list's frame
};

// The selected item's controls on the right (ItemDetails').
struct DetailsControls
{
    PictureBox* ImageShot = nullptr;
    ClickLabel* LabelPodScreenwotom = nullptr;
    ClickLabel* LabelAbout = nullptr;
    QScrollArea* ScrollBox1 = nullptr;
    QScrollBar* bsSkinScrollBar2 = nullptr;
    ShapeBox* Shape2 = nullptr;
    ShapeBox* Shape3 = nullptr;
};

// Every control of the window: the parts' own, and the frame's, which the window keeps.
struct MainControls : SectionControls, ListControls, DetailsControls
{
    QWidget* client = nullptr; // the client area, inside the 1-pixel border
    PictureBox* Image1 = nullptr;
    QWidget* Panel1 = nullptr;
    QWidget* Panel2 = nullptr;
    PictureBox* Image3 = nullptr;
    PictureBox* Image4 = nullptr; // minimise hot spot
    PictureBox* Image5 = nullptr; // close hot spot
    ShapeBox* Shape4 = nullptr;
    PictureBox* ImageLink = nullptr;
    ClickLabel* LabelReading = nullptr; // over the list while the disc is read
    QScrollBar* bsSkinScrollBar1 = nullptr;
};

inline constexpr int kWindowWidth = 800;
inline constexpr int kWindowHeight = 600;
inline constexpr int kBorder = 1;
inline constexpr int kListSlots = 25;
inline constexpr int kSlotLeft = 192;
inline constexpr int kSlotMaxWidth = 590;

// The product title that the banner's artwork draws (as outlines, in resources/image1.svg).
inline constexpr const char* kBannerTitle = "Мобильный диск";

// The window's top-left corner as designed.
inline constexpr QPoint kDesignedPlace(110, 105);

// One control of the layout table and its place within its parent's client area.
struct Placement
{
    QString name;   // the control's objectName: Label7, not the family's Label%1
    QString parent; // "client" for the window's client area, inside its border
    QRect place;
};

// The client area's place in the window, inside the border.
inline constexpr QRect kClientPlace(kBorder, kBorder, kWindowWidth - 2 * kBorder,
                                    kWindowHeight - 2 * kBorder);

// Every control of the table, families member by member, in the table's order: what
// BuildMainLayout makes, without making it.
std::vector<Placement> LayoutPlacements();

// Where a window of `size` opens: at `designed` when it fits there within `available` (the
// screen's room, in its own logical pixels); otherwise moved just enough to lie within it, and
// where it is larger than the room, with its top-left corner in.
QPoint PlaceOnScreen(const QRect& available, QSize size, QPoint designed);

// Every picture of the layout's artwork, once for each size and band it is shown at.
std::vector<artwork::Request> ArtworkRequests();

// The SVG pictures the skin's style sheet shows (arrows, grip). The build rasterises each to
// :/baked/<name>.png and <name>@2x.png, which the style sheet names: a PNG needs no plugin
// to load, an SVG would load two.
std::vector<QString> SkinPictures();

// Builds every control under `form`, named after it (objectName), in the order that puts later
// ones above earlier ones.
MainControls BuildMainLayout(QWidget* form);

// The window's one font at a pixel size: the same on every machine.
QFont WindowFont(int pixelSize, bool bold = false);

// A catalogue text (UTF-8) for a control.
inline QString Text(std::string_view utf8)
{
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

} // namespace browser
