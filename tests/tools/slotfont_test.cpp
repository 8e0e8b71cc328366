// disccheck measures titles without Qt, from the advances the build took from the list's font:
// its widths must be the window's own, for every title of the demo disc and for texts of every
// kind of character a catalogue holds.

#include "browser/mainlayout.h"
#include "browser/widgets.h"
#include "catalogue/catalogue.h"
#include "platform/fontconfiguration.h"
#include "tools/slotfont.h"

#include <QApplication>
#include <QFontMetrics>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>

namespace {

class SlotFontTest : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // As the program starts: its own fonts and configuration before the application.
        platform::UseOwnFontConfiguration(platform::ProgramFonts());
        static int argc = 1;
        static char name[] = "slotfont_test";
        static char* argv[] = {name, nullptr};
        app_ = new QApplication(argc, argv);
    }
    static void TearDownTestSuite()
    {
        delete app_;
        app_ = nullptr;
    }

    // The width the slot label takes for the text, and what the table says it takes.
    static void ExpectSameWidth(browser::ClickLabel* slot, const std::string& utf8)
    {
        SCOPED_TRACE(utf8);
        const QString text = browser::Text(utf8);
        const auto measured = tools::slotfont::TextWidth(utf8);
        ASSERT_TRUE(measured.has_value());
        EXPECT_EQ(*measured,
                  QFontMetrics(slot->font()).horizontalAdvance(text.isEmpty() ? " " : text));
        slot->SetCaption(text);
        EXPECT_EQ(std::min(*measured, tools::slotfont::kSlotMaxWidth), slot->width());
    }

    static QApplication* app_;
};

QApplication* SlotFontTest::app_ = nullptr;

} // namespace

TEST_F(SlotFontTest, WidthsAreTheWindows)
{
    QWidget form;
    const browser::MainControls controls = browser::BuildMainLayout(&form);
    browser::ClickLabel* slot = controls.Label[3];

    catalogue::Catalogue demo(DEMO_CATALOGUE_ROOT, std::make_unique<catalogue::LineCollator>(""));
    demo.Load();
    int titles = 0;
    for (int c = 1; c <= catalogue::kCategoryCount; ++c)
        for (int i = 1; i <= demo.CategoryItemCount(c); ++i, ++titles)
            ExpectSameWidth(slot, std::string(demo.CategoryTitles(c, i)));
    EXPECT_GT(titles, 300);

    for (const std::string text : {"", " ", "AVATAR Wolf To Ty yy", "Ёжик «в тумане» — №1…",
                                   "ЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖ"
                                   "ЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖ",
                                   "ÀÉÎõü ĀčĘ ΑΒΓ αβγ", "iiiiiiiiiiiiiiiiiiiiiii"})
        ExpectSameWidth(slot, text);
}

// A character the list's font lacks comes from another font: no width is claimed for it.
TEST_F(SlotFontTest, CharactersBeyondTheFontHaveNoWidth)
{
    EXPECT_FALSE(tools::slotfont::TextWidth("Игра \xE6\xBC\xA2").has_value()); // 漢
    EXPECT_FALSE(tools::slotfont::TextWidth("\xF0\x9F\x8E\xAE").has_value());  // an emoji
    EXPECT_TRUE(tools::slotfont::TextWidth("Игра").has_value());
}
