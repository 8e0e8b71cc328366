// makescanbomb PATH: writes the progressive picture that made the decoder's cap on scans, with
// the project's own encoder: 8192 x 8192 grey, exactly at the cap on a picture's size, with
// every AC coefficient sent bit by bit in scans of its own, 694 scans in all. It is a legal
// JPEG; a decoder that works through every scan takes seconds over it, as each scan is a pass
// over the whole picture's million blocks. The tests and bench/stalls.sh use it, made by the
// build in place of a file from outside.

#include "demo/jpegwriter.h"

#include <cstdio>
#include <exception>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: makescanbomb PATH\n");
        return 2;
    }
    constexpr int kSide = 8192;
    // A staircase across the picture, a level every 40 pixels, and a ramp down each 512 rows:
    // the DC changes from each row of blocks to the next, and the blocks a step falls in have
    // AC coefficients to send, so the scans carry data, while the file stays small.
    demo::RgbImage image(kSide, kSide);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            const auto v = static_cast<std::uint8_t>((x / 40 + ((y / 8) % 64) * 2) % 256);
            image.Set(x, y, v, v, v);
        }
    try {
        demo::WriteBytes(
            argv[1],
            demo::EncodeJpeg(image, {.quality = 90, .grayscale = true, .progressiveScans = 694}));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "makescanbomb: %s\n", e.what());
        return 1;
    }
    return 0;
}
