// Which disc the browser takes when started from the desktop's menu: temporary folders stand
// in for the mount points, some holding a catalogue, some not.

#include "platform/discchoice.h"
#include "tests/support/tempdisc.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace {

using platform::ChooseDisc;
using platform::MountedVolume;
using testsupport::TempDisc;

// A mount point, described by a letter: upper case holds a catalogue, lower case does not;
// R/r removable, F/f fixed. 'L' is a removable disc whose names show in lower case, as an
// ISO 9660 disc without Joliet does on Linux.
struct Case
{
    const char* what;
    std::string volumes;
    int chosen; // index into volumes, or -1: the user is asked
};

TEST(DiscChoiceTest, TakesTheOnlyDiscAndAsksOtherwise)
{
    const Case cases[] = {
        {"no volumes at all", "", -1},
        {"volumes, none holding a catalogue", "rff", -1},
        {"one removable disc", "rRf", 1},
        {"one disc, its names in lower case", "fL", 1},
        {"one copy on a fixed volume", "fFr", 1},
        {"a disc in the drive wins over a copy on a fixed volume", "FR", 1},
        {"two discs", "RfR", -1},
        {"two copies on fixed volumes, no disc", "FrF", -1},
        {"two copies on fixed volumes and one disc", "FRF", 1},
    };
    for (const Case& c : cases) {
        std::vector<std::unique_ptr<TempDisc>> folders;
        std::vector<MountedVolume> volumes;
        for (char kind : c.volumes) {
            auto& folder = folders.emplace_back(std::make_unique<TempDisc>());
            if (kind == 'R' || kind == 'F') folder->WriteEmptyCatalogue();
            if (kind == 'L') folder->Write("db/menu.mob", "");
            // A folder that only looks like a disc: a catalogue folder without the menu.
            if (kind == 'r') folder->Write("DB/dbjava.mob", "");
            volumes.push_back({folder->Root(), kind == 'R' || kind == 'r' || kind == 'L'});
        }
        const auto chosen = ChooseDisc(volumes);
        if (c.chosen < 0) {
            EXPECT_FALSE(chosen.has_value()) << c.what << ": took " << chosen->string();
        } else {
            ASSERT_TRUE(chosen.has_value()) << c.what;
            EXPECT_EQ(*chosen, folders[static_cast<size_t>(c.chosen)]->Root()) << c.what;
        }
    }
}

// A mount point that cannot be read, or has gone since it was listed, is no disc.
TEST(DiscChoiceTest, VolumesThatCannotBeReadAreNoDisc)
{
    TempDisc disc;
    disc.WriteEmptyCatalogue();
    TempDisc file;
    file.Write("menu", "");
    const std::vector<MountedVolume> volumes = {
        {disc.Root() / "gone", true},
        {file.Root() / "menu", true},
        {disc.Root(), true},
    };
    EXPECT_EQ(ChooseDisc(volumes), disc.Root());
}

} // namespace
