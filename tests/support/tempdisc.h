#pragma once
// A disc in a temporary folder, written file by file by a test and removed afterwards.

#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>

namespace testsupport {

// The path of a UTF-8 relative path, on every system: on POSIX its bytes as they are, on
// Windows its UTF-16 (a narrow string would go through the ANSI code page there).
inline std::filesystem::path Utf8Path(std::string_view utf8)
{
    return std::filesystem::path(
        std::u8string_view(reinterpret_cast<const char8_t*>(utf8.data()), utf8.size()));
}

// A path as UTF-8, for messages and comparisons.
inline std::string Utf8Text(const std::filesystem::path& path)
{
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

class TempDisc
{
public:
    TempDisc()
    {
        // A fresh folder of a random name, made by this process alone: creating it fails when
        // the name is taken.
        std::random_device random;
        const auto temp = std::filesystem::temp_directory_path();
        for (int attempt = 0; attempt < 100; ++attempt) {
            const auto candidate = temp / ("disc-" + std::to_string(random()));
            if (std::filesystem::create_directory(candidate)) {
                root_ = candidate;
                return;
            }
        }
        throw std::runtime_error("cannot make a temporary folder");
    }
    ~TempDisc()
    {
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }
    TempDisc(const TempDisc&) = delete;
    TempDisc& operator=(const TempDisc&) = delete;

    const std::filesystem::path& Root() const { return root_; }

    // `relative` uses "/" separators; the bytes are written as they are.
    void Write(std::string_view relative, std::string_view bytes) const
    {
        const auto path = root_ / Utf8Path(relative);
        std::filesystem::create_directories(path.parent_path());
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!out) throw std::runtime_error("cannot write " + Utf8Text(path));
    }
    void MakeFolder(std::string_view relative) const
    {
        std::filesystem::create_directories(root_ / Utf8Path(relative));
    }
    void Remove(std::string_view relative) const
    {
        std::filesystem::remove_all(root_ / Utf8Path(relative));
    }

    // The eight catalogue files, all empty: a disc that loads, with nothing on it.
    void WriteEmptyCatalogue() const
    {
        for (const char* name : {"dbsoft.mob", "dbjava.mob", "dbinstruktion.mob", "dbMIDI.mob",
                                 "dbArticles.mob", "Menu.mob", "AboutManual.mob", "AboutMIDI.mob"})
            Write(std::string("DB/") + name, "");
    }

    // The menu file's 42 lines "m1" to "m42" and both about texts: captions a test can tell
    // apart.
    void WriteNumberedMenu() const
    {
        std::string menu;
        for (int k = 1; k <= 42; ++k)
            menu += "m" + std::to_string(k) + "\n";
        Write("DB/Menu.mob", menu);
        Write("DB/AboutManual.mob", "Manual about text");
        Write("DB/AboutMIDI.mob", "MIDI about text");
    }

private:
    std::filesystem::path root_;
};

} // namespace testsupport
