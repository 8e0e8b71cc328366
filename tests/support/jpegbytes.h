#pragma once
// JPEG files made by the tests, as the bytes a disc would hold.

#include "demo/jpegwriter.h"

#include <cstdint>
#include <string>

namespace testsupport {

// A w by h picture whose every pixel is colour(x, y, rgb).
template <class Colour> std::string JpegBytes(int w, int h, Colour colour)
{
    demo::RgbImage image(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::uint8_t rgb[3];
            colour(x, y, rgb);
            image.Set(x, y, rgb[0], rgb[1], rgb[2]);
        }
    const auto bytes = demo::EncodeJpeg(image);
    return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

} // namespace testsupport
