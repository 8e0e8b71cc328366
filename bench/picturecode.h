#pragma once
// How the picture benchmarks tell one preview from another on the screen: the top eighth of
// each generated photograph is a strip of eight flat cells, each one of two colours, that spell
// the picture's number in binary (cell 0 the lowest bit). Flat cells survive JPEG and scaling;
// the rest of the picture is photographic, so that it costs the decoder what a photograph does.

#include <array>
#include <cstdint>
#include <cstdlib>

namespace picturebench {

inline constexpr int kCodeCells = 8;
inline constexpr int kMaxCode = (1 << kCodeCells) - 1;

// A set bit is magenta, a clear one green: far apart in every channel that matters.
inline constexpr std::array<std::uint8_t, 3> kBitSet = {235, 30, 205};
inline constexpr std::array<std::uint8_t, 3> kBitClear = {30, 200, 60};

// The bit a colour on the screen spells, or -1 when it is neither cell colour (another picture's
// body, the frame, the notice).
inline int BitOf(int r, int g, int b)
{
    auto near = [&](const std::array<std::uint8_t, 3>& c) {
        return std::abs(r - c[0]) < 60 && std::abs(g - c[1]) < 60 && std::abs(b - c[2]) < 60;
    };
    if (near(kBitSet)) return 1;
    if (near(kBitClear)) return 0;
    return -1;
}

} // namespace picturebench
