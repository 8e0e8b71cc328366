// Reading a whole file under a cap: what comes back, and why a read fails.

#include "catalogue/wholefile.h"
#include "tests/support/tempdisc.h"

#include <cerrno>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <sys/stat.h>

using catalogue::FileReadError;
using catalogue::FileReadFailure;
using catalogue::kNoSizeCap;
using catalogue::ReadWholeFile;

namespace {

class WholeFileTest : public testing::Test
{
protected:
    std::filesystem::path At(std::string_view relative) const { return disc.Root() / relative; }

    testsupport::TempDisc disc;
};

TEST_F(WholeFileTest, ReadsUpToTheCapAndNoFurther)
{
    disc.Write("empty", "");
    disc.Write("five", "12345");
    disc.Write("binary", std::string_view("\0\x1A\xFF\r\n", 5));
    const struct
    {
        const char* file;
        std::size_t cap;
        std::optional<std::string> bytes; // nothing when the file is too large
    } cases[] = {
        {"empty", 0, ""},
        {"five", 5, "12345"},
        {"five", kNoSizeCap, "12345"},
        {"five", 4, std::nullopt},
        {"five", 0, std::nullopt},
        {"binary", 5, std::string("\0\x1A\xFF\r\n", 5)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " under " + std::to_string(c.cap));
        if (c.bytes) {
            EXPECT_EQ(ReadWholeFile(At(c.file), c.cap).View(), *c.bytes);
            continue;
        }
        try {
            ReadWholeFile(At(c.file), c.cap);
            ADD_FAILURE() << "no error";
        } catch (const FileReadError& e) {
            EXPECT_EQ(e.failure(), FileReadFailure::TooLarge);
            EXPECT_EQ(e.size(), 5u); // what the file's size said, before anything was read
        }
    }
}

TEST_F(WholeFileTest, ASizeThatSaysNothingStillReadsEverything)
{
    // The kernel's files say they are empty and are not: what the reads return counts, and the
    // cap still holds as the buffer grows.
    const std::filesystem::path status = "/proc/self/status";
    if (!std::filesystem::exists(status)) GTEST_SKIP() << "no /proc";
    const std::string text(ReadWholeFile(status, kNoSizeCap).View());
    EXPECT_NE(text.find("Name:"), std::string::npos);
    EXPECT_GT(text.size(), 64u);
    try {
        ReadWholeFile(status, 40);
        ADD_FAILURE() << "no error";
    } catch (const FileReadError& e) {
        EXPECT_EQ(e.failure(), FileReadFailure::TooLarge);
        EXPECT_EQ(e.size(), 41u); // one byte past the cap is enough to know
    }
}

TEST_F(WholeFileTest, SaysWhyAFileCannotBeRead)
{
    disc.Write("file", "x");
    disc.MakeFolder("folder");
#ifndef _WIN32
    ASSERT_EQ(::mkfifo(At("pipe").c_str(), 0600), 0);
    // A file on the way: POSIX says it is no folder, Windows that the path is not there.
    constexpr int kNoFolderOnTheWay = ENOTDIR;
#else
    constexpr int kNoFolderOnTheWay = ENOENT;
#endif
    const struct
    {
        const char* path;
        FileReadFailure failure;
        int error;
    } cases[] = {
        {"missing", FileReadFailure::Missing, ENOENT},
        {"file/below", FileReadFailure::Missing, kNoFolderOnTheWay},
        {"folder", FileReadFailure::Folder, 0},
#ifndef _WIN32
        // Nobody writes to it: a blocking read would never end. Windows has no pipe among
        // the files of a folder.
        {"pipe", FileReadFailure::NotRegular, 0},
#endif
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        try {
            ReadWholeFile(At(c.path), kNoSizeCap);
            ADD_FAILURE() << "no error";
        } catch (const FileReadError& e) {
            EXPECT_EQ(e.failure(), c.failure);
            EXPECT_EQ(e.error(), c.error);
        }
    }
}

} // namespace
