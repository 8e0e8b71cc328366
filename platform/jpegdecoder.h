#pragma once
// Decodes the disc's JPEG pictures with libjpeg-turbo, without Qt, so that disccheck can test
// every picture on a disc the same way the windows will show it.
//
// Pictures come from a disc we did not make, so nothing here trusts a file: every libjpeg error
// becomes a PictureError, what a picture may allocate is capped before anything is allocated,
// and so is the number of scans libjpeg may decode. Damaged picture data that libjpeg still decodes
// (a truncated file, a bad code) is no error: the picture comes back with its undecoded part grey,
// as every viewer shows it, and with a note of the damage for the disc's author.

#include "catalogue/wholefile.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace platform {

// A picture that cannot be shown; what() is a sentence fit for the user.
class PictureError : public std::runtime_error
{
public:
    explicit PictureError(const std::string& message) : std::runtime_error(message) {}
};

// A decode given up because its picture was no longer wanted: no fault of the picture's. Reads
// and decodes stop alike, before each chunk of the file and each row of picture data, while a
// WhileWanted of their thread says no.
using DecodeAbandoned = catalogue::Abandoned;
using WhileWanted = catalogue::WhileWanted;

// How the file stores its colours.
enum class JpegColourModel { Grayscale, YCbCr, Rgb, Cmyk, Ycck, Other };

// What the header says, read without decoding any picture data.
struct JpegHeader
{
    int width = 0;
    int height = 0;
    int components = 0;
    JpegColourModel colourModel = JpegColourModel::Other;
    bool progressive = false;
    bool arithmetic = false;
};

// A decoded picture: 0xFFRRGGBB pixels, row-major, no padding — the layout of
// QImage::Format_RGB32, so the window can wrap the pixels without converting them.
struct DecodedPicture
{
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
    // What libjpeg said of the first damage it met in the picture data, empty when none; and
    // how many such warnings it gave in all.
    std::string damage;
    int damageWarnings = 0;
};

// Cap on width * height * 4 of a decoded picture. It is applied to the picture at full size
// even for a scaled preview: libjpeg's coefficient buffers for progressive files grow with the
// full picture, not with the scaled output, and a disc for phones has no business holding a
// picture anywhere near this.
inline constexpr std::size_t kMaxDecodedBytes = std::size_t{256} << 20;

// Cap on the size of a picture file read into memory. A JPEG bigger than a quarter of the decoded
// cap would almost surely decode past it anyway, and reading it would cost that much memory first.
inline constexpr std::size_t kMaxFileBytes = kMaxDecodedBytes / 4;

// Cap on the scans of a picture's data. libjpeg decodes every scan of a progressive file over the
// whole picture before it gives the first row, at any preview scale, so the work grows with scans
// times pixels, and the caps above let through a legal 8192 x 8192 file that sends each
// coefficient bit by bit in 694 scans, which takes libjpeg 9 s. Real encoders write about 10 scans
// for a progressive file; libjpeg's own scripts write 6 for grey, 10 for colour and 18 for CMYK,
// the most for the four channels a picture may have here. 64 is well above all of them, and as the
// scans are counted when libjpeg reaches them, a refused file costs the decoding of its first 64:
// a tenth of that 9 s on the file above, whose first scans are its dearest.
inline constexpr int kMaxScans = 64;

// Throws PictureError("picture too large: W x H pixels ...") when a picture of that size would
// pass kMaxDecodedBytes once decoded.
void CheckDecodedSize(int width, int height);

// The DCT scale, in eighths (1..8), that a scaled decode of a width x height picture uses for a
// frame of minWidth x minHeight: the smallest whose output still covers the frame, or 8 (full
// size) when the picture is smaller than the frame. libjpeg-turbo scales only by n/8 (it rounds
// any other fraction up to the next eighth), so eighths are all the choice there is.
int ChooseScaleEighths(int width, int height, int minWidth, int minHeight);

// The side of a picture decoded at eighths/8, rounded up as libjpeg rounds it.
int ScaledSide(int side, int eighths);

// Reads only the header. Throws PictureError for what is not a JPEG, is damaged before the picture
// data starts, or uses a kind of JPEG we cannot decode (12-bit, lossless, hierarchical, no size).
JpegHeader ReadJpegHeader(std::span<const std::uint8_t> bytes);

// Decodes at full size, for the screenshot window. Throws PictureError.
DecodedPicture DecodeJpeg(std::span<const std::uint8_t> bytes);

// Decodes at the smallest DCT scale still at least minWidth x minHeight (see ChooseScaleEighths),
// for the preview. Throws PictureError.
DecodedPicture DecodeJpegScaled(std::span<const std::uint8_t> bytes, int minWidth, int minHeight);

// What a failed read of a picture file says to the user ("cannot open: ...", "file too large:
// ..."), without the file's name.
std::string PictureReadMessage(const catalogue::FileReadError& error);

// Hands the bytes that `read` gives (a whole picture file, read under kMaxFileBytes) to `use`.
// Whatever fails, the read (a catalogue::FileReadError) or the picture (a PictureError), comes
// out as a PictureError whose message starts with `name` and ": ".
void UsePictureFile(const std::string& name, const std::function<catalogue::FileBytes()>& read,
                    const std::function<void(std::span<const std::uint8_t>)>& use);

} // namespace platform
