// picturedisc: writes a disc whose first category lists nothing but pictures, for the picture
// benchmarks (bench/keysteps.sh, bench/stalls.sh, bench/screenshotmemory.sh).
//
//   picturedisc OUT photos COUNT WIDTH HEIGHT [--full]
//   picturedisc OUT files FIRST_PHOTO_WIDTH FIRST_PHOTO_HEIGHT FILE...
//
// OUT is made anew. Category 1 gets items "Picture 001", "Picture 002", ... in that order, each
// with its folder pNNN under Data/Java/Data and its preview pNNN/pic1.jpg there.
//
// photos: COUNT photographs of WIDTH x HEIGHT, made by demo's JPEG encoder at quality 90 from
// smooth gradients and fine-grained noise (a flat picture decodes far faster than a photograph
// and would prove nothing), item k's picture carrying the number k - 1 in its top strip
// (bench/picturecode.h). With --full each item's full-size picture pNNN/foto.jpg is the same.
//
// files: item 1 is such a photograph of the size given (the window decodes item 1 before its
// first frame, where nothing can be timed), items 2, 3, ... have the FILEs as their previews, as
// they are. OUT/pictures.txt names each item's source, one per line.
//
// The other catalogue files are empty but for the menu's 42 lines.

#include "bench/picturecode.h"
#include "demo/jpegwriter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

void WriteText(const fs::path& path, const std::string& text)
{
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

std::string Folder(int item)
{
    char name[16];
    std::snprintf(name, sizeof name, "p%03d", item);
    return name;
}

// A photograph-like picture: a few broad gradients and waves, so that neighbouring blocks differ
// as in a real scene, and noise of a few levels in every pixel, as a camera's sensor leaves it,
// which the entropy coder has to spell out block by block.
demo::RgbImage Photograph(int width, int height, int number)
{
    demo::RgbImage image(width, height);
    std::uint64_t state = 0x9E3779B97F4A7C15ULL * static_cast<std::uint64_t>(number + 1);
    auto next = [&state] {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return state;
    };
    const double phase = number * 0.7;
    const double fx = 6.2831853 / width, fy = 6.2831853 / height;
    std::vector<double> waveX(static_cast<size_t>(width)), waveY(static_cast<size_t>(height));
    for (int x = 0; x < width; ++x)
        waveX[size_t(x)] = std::sin(3.0 * fx * x + phase) + 0.5 * std::sin(11.0 * fx * x);
    for (int y = 0; y < height; ++y)
        waveY[size_t(y)] = std::cos(2.0 * fy * y - phase) + 0.5 * std::sin(7.0 * fy * y + 1.0);
    const int strip = height / 8;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            if (y < strip) {
                const int cell = x * picturebench::kCodeCells / width;
                const auto& c =
                    (number >> cell) & 1 ? picturebench::kBitSet : picturebench::kBitClear;
                image.Set(x, y, c[0], c[1], c[2]);
                continue;
            }
            const double base = 40.0 * waveX[size_t(x)] + 40.0 * waveY[size_t(y)];
            const std::uint64_t n = next();
            auto channel = [&](double level, int shift) {
                const int noise = static_cast<int>((n >> shift) & 31) - 16;
                const int v = static_cast<int>(level + base) + noise;
                return static_cast<std::uint8_t>(std::clamp(v, 0, 255));
            };
            image.Set(x, y, channel(128.0 + 60.0 * y / height, 0), channel(110.0, 8),
                      channel(150.0 - 70.0 * x / width, 16));
        }
    }
    return image;
}

std::vector<std::uint8_t> PhotographJpeg(int width, int height, int number)
{
    demo::JpegWriteOptions options;
    options.quality = 90;
    return demo::EncodeJpeg(Photograph(width, height, number), options);
}

void WriteCatalogue(const fs::path& out, int items)
{
    std::string lines;
    for (int k = 1; k <= items; ++k) {
        char line[64];
        std::snprintf(line, sizeof line, "1@Picture %03d@%s@Item %d\r\n", k, Folder(k).c_str(), k);
        lines += line;
    }
    WriteText(out / "DB/dbjava.mob", lines);
    std::string menu;
    for (int k = 1; k <= 42; ++k)
        menu += "Menu " + std::to_string(k) + "\r\n";
    WriteText(out / "DB/Menu.mob", menu);
    for (const char* name : {"dbsoft.mob", "dbinstruktion.mob", "dbMIDI.mob", "dbArticles.mob",
                             "AboutManual.mob", "AboutMIDI.mob"})
        WriteText(out / "DB" / name, "");
    fs::create_directories(out / "Data/Pictures");
    fs::create_directories(out / "Data/Video");
}

fs::path ItemFolder(const fs::path& out, int item)
{
    return out / "Data/Java/Data" / Folder(item);
}

int Usage()
{
    std::fprintf(stderr, "usage: picturedisc OUT photos COUNT WIDTH HEIGHT [--full]\n"
                         "       picturedisc OUT files FIRST_WIDTH FIRST_HEIGHT FILE...\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 6) return Usage();
    const fs::path out = argv[1];
    const std::string mode = argv[2];
    try {
        fs::remove_all(out);
        if (mode == "photos") {
            const int count = std::atoi(argv[3]);
            const int width = std::atoi(argv[4]);
            const int height = std::atoi(argv[5]);
            const bool full = argc > 6 && std::string(argv[6]) == "--full";
            if (count < 1 || count > picturebench::kMaxCode + 1 || width < 16 || height < 16)
                return Usage();
            WriteCatalogue(out, count);
            // Two encoders at once: a disc of big photographs takes a while.
            auto make = [&](int from) {
                for (int k = from; k <= count; k += 2) {
                    const auto bytes = PhotographJpeg(width, height, k - 1);
                    demo::WriteBytes(ItemFolder(out, k) / "pic1.jpg", bytes);
                    if (full) demo::WriteBytes(ItemFolder(out, k) / "foto.jpg", bytes);
                }
            };
            std::exception_ptr failed;
            std::thread second([&] {
                try {
                    make(2);
                } catch (...) {
                    failed = std::current_exception();
                }
            });
            make(1);
            second.join();
            if (failed) std::rethrow_exception(failed);
        } else if (mode == "files") {
            const int width = std::atoi(argv[3]);
            const int height = std::atoi(argv[4]);
            if (width < 16 || height < 16) return Usage();
            const int count = 1 + (argc - 5);
            WriteCatalogue(out, count);
            demo::WriteBytes(ItemFolder(out, 1) / "pic1.jpg", PhotographJpeg(width, height, 0));
            std::string names = "(photograph)\n";
            for (int k = 2; k <= count; ++k) {
                const fs::path source = argv[5 + k - 2];
                fs::create_directories(ItemFolder(out, k));
                fs::copy_file(source, ItemFolder(out, k) / "pic1.jpg");
                names += source.filename().string() + "\n";
            }
            WriteText(out / "pictures.txt", names);
        } else {
            return Usage();
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "picturedisc: %s\n", e.what());
        return 1;
    }
    return 0;
}
