// libFuzzer target: any bytes as a preview and as a full-size picture. Aborts (which libFuzzer
// reports) when an accepted picture breaks what the window relies on: the full-size decode has
// the header's size and one pixel for each, and the preview is the size the scale chosen for the
// frame gives, covering the frame unless the picture is smaller.

#include "platform/jpegdecoder.h"

#include <cstdlib>

namespace {

void Require(bool condition)
{
    if (!condition) std::abort();
}

bool Filled(const platform::DecodedPicture& p)
{
    return p.width > 0 && p.height > 0 &&
           p.pixels.size() == static_cast<size_t>(p.width) * static_cast<size_t>(p.height);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    constexpr int kFrameWidth = 292, kFrameHeight = 217;
    const std::span<const std::uint8_t> bytes(data, size);
    platform::JpegHeader header;
    try {
        header = platform::ReadJpegHeader(bytes);
    } catch (const platform::PictureError&) {
        return 0;
    }
    Require(header.width > 0 && header.height > 0);
    try {
        const auto preview = platform::DecodeJpegScaled(bytes, kFrameWidth, kFrameHeight);
        Require(Filled(preview));
        const int eighths =
            platform::ChooseScaleEighths(header.width, header.height, kFrameWidth, kFrameHeight);
        Require(preview.width == platform::ScaledSide(header.width, eighths));
        Require(preview.height == platform::ScaledSide(header.height, eighths));
        Require(eighths == 8 || (preview.width >= kFrameWidth && preview.height >= kFrameHeight));
    } catch (const platform::PictureError&) {
    }
    try {
        const auto full = platform::DecodeJpeg(bytes);
        Require(Filled(full));
        Require(full.width == header.width && full.height == header.height);
    } catch (const platform::PictureError&) {
    }
    return 0;
}
