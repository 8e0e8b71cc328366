#pragma once
// The physics of an optical drive, for the benchmarks of a start from a disc: one head, one
// request at a time, the disc turning at a constant angular velocity.
//
// A byte's place on the disc maps to a radius by area: the data spiral fills the ring from the
// inner to the outer radius of a full disc evenly, so the radius grows with the square root of
// the bytes before it. The rate under the head is proportional to the radius. Every request
// that does not go on from where the drive is reading costs an access: half a turn on average,
// plus a seek that grows with the square root of the radial distance. After each request the
// drive reads ahead into its buffer; a request that starts within what it has read, or is
// still reading ahead, goes on without an access, at the rate, as the head gets there.
//
// Times are in seconds on whatever clock the caller gives; the model keeps none of its own.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string_view>

namespace drive {

struct Spec
{
    std::string_view name;
    double innerRadiusMm; // where the data area starts
    double outerRadiusMm; // where a full disc's data ends
    double capacityBytes; // of a full disc
    double outerRate;     // bytes per second at the outer radius
    double halfTurnMs;    // the average wait for the sector to come round
    double seekBaseMs;    // seek = base + scale * sqrt(distance / stroke)
    double seekScaleMs;
    std::uint64_t readAheadBytes = 128 * 1024;
    std::uint64_t bufferBytes = 2 * 1024 * 1024; // what the drive still holds behind its head
};

// A 52x CD of 80 minutes: 7.99 MB/s at the outer edge (52 times 153.6 kB/s), 3.44 at the inner.
inline constexpr Spec kCd52{"cd52", 25.0, 58.0, 360000.0 * 2048, 52 * 153600.0, 2.9, 15.0, 95.0};
// A 16x single-layer DVD: 22.2 MB/s at the outer edge, 9.2 at the inner.
inline constexpr Spec kDvd16{"dvd16", 24.0, 58.0, 2295104.0 * 2048, 22.2e6, 3.3, 20.0, 110.0};

inline const Spec* SpecNamed(std::string_view name)
{
    for (const Spec* s : {&kCd52, &kDvd16})
        if (s->name == name) return s;
    return nullptr;
}

inline double RadiusAt(const Spec& s, double offset)
{
    const double r0 = s.innerRadiusMm, r1 = s.outerRadiusMm;
    const double share = std::clamp(offset / s.capacityBytes, 0.0, 1.0);
    return std::sqrt(r0 * r0 + share * (r1 * r1 - r0 * r0));
}

// Bytes per second under the head at `offset`.
inline double RateAt(const Spec& s, double offset)
{
    return s.outerRate * RadiusAt(s, offset) / s.outerRadiusMm;
}

// Seconds to read [from, to) at the rates where it lies: the rate changes along the way, so
// the time is the integral of 1/rate, taken over the radius (d(offset) is proportional to
// r dr, so dt is proportional to dr).
inline double TransferSeconds(const Spec& s, double from, double to)
{
    if (to <= from) return 0.0;
    const double r0 = s.innerRadiusMm, r1 = s.outerRadiusMm;
    const double bytesPerMm2 = s.capacityBytes / (r1 * r1 - r0 * r0);
    // t = integral of (2 r dr * bytesPerMm2) / (outerRate * r / r1) = 2 r1 bytesPerMm2 dr /
    // outerRate
    const double ra = RadiusAt(s, from), rb = RadiusAt(s, to);
    if (rb - ra < 1e-9) return (to - from) / RateAt(s, from);
    return 2.0 * r1 * bytesPerMm2 * (rb - ra) / s.outerRate;
}

// Seconds for an access from the radius of `from` to that of `to`.
inline double AccessSeconds(const Spec& s, double from, double to)
{
    const double stroke = s.outerRadiusMm - s.innerRadiusMm;
    const double d = std::abs(RadiusAt(s, to) - RadiusAt(s, from));
    return (s.halfTurnMs + s.seekBaseMs + s.seekScaleMs * std::sqrt(d / stroke)) / 1000.0;
}

// The drive itself: what each request costs, given when it arrives.
class Model
{
public:
    explicit Model(const Spec& spec) : spec_(spec) {}

    struct Served
    {
        double done; // when the last byte is there
        bool access; // whether the head had to seek for it
        double accessSeconds;
    };

    // A request for [offset, offset + length) arriving at `now`.
    Served Serve(std::uint64_t offset, std::uint64_t length, double now)
    {
        const std::uint64_t end = offset + length;
        const std::uint64_t buffered =
            runEnd_ > spec_.bufferBytes ? runEnd_ - spec_.bufferBytes : 0;
        const bool onTrack = reading_ && offset >= std::max(runStart_, buffered) &&
                             offset <= runEnd_ + spec_.readAheadBytes;
        if (onTrack) {
            if (end <= runEnd_) return {now, false, 0.0}; // in the buffer already
            // The head went on reading ahead from runEnd_ at runEndTime_; past the read-ahead
            // it stopped, and goes on when asked.
            const double ahead = runEndTime_ + TransferSeconds(spec_, double(runEnd_), double(end));
            const double resumed =
                now + TransferSeconds(spec_, double(runEnd_ + spec_.readAheadBytes), double(end));
            const double done = std::max({now, ahead, resumed});
            runEnd_ = end;
            runEndTime_ = done;
            return {done, false, 0.0};
        }
        const double from = reading_ ? double(runEnd_) : 0.0;
        const double access = AccessSeconds(spec_, from, double(offset));
        const double done = now + access + TransferSeconds(spec_, double(offset), double(end));
        reading_ = true;
        runStart_ = offset;
        runEnd_ = end;
        runEndTime_ = done;
        return {done, true, access};
    }

private:
    const Spec& spec_;
    bool reading_ = false; // whether the head has read anything yet (it waits at the start)
    std::uint64_t runStart_ = 0, runEnd_ = 0;
    double runEndTime_ = 0.0;
};

} // namespace drive
