#include "platform/jpegdecoder.h"

#include <algorithm>
#include <bit>
#include <csetjmp>
#include <cstdio>
#include <new>
#include <string_view>
#include <system_error>
#include <utility>

// jconfig.h first: it says which messages jerror.h declares (the arithmetic-coding ones).
#include <jconfig.h>
#include <jerror.h>
#include <jpeglib.h>

namespace platform {

namespace {

// libjpeg's own allocations (its virtual arrays, above all the whole-picture coefficient buffer of
// a progressive file) are held to this. Past it libjpeg asks for a backing store, which this
// build does not have, and fails cleanly. Twice the pixel cap leaves room for 4:4:4 and CMYK
// files, whose coefficients take 6 and 8 bytes a pixel, at the largest size the pixel cap lets in.
constexpr long kMaxLibjpegMemory = static_cast<long>(2 * kMaxDecodedBytes);

// Our pixels are 0xFFRRGGBB in native order, so the byte order libjpeg-turbo writes follows
// the machine: B, G, R, X on little-endian ones.
constexpr J_COLOR_SPACE kPixelColourSpace =
    std::endian::native == std::endian::little ? JCS_EXT_BGRX : JCS_EXT_XRGB;

struct ErrorManager
{
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
    char damage[JMSG_LENGTH_MAX + 32]; // the first damage warning
    int damageWarnings;
    bool abandoned; // stopped because the picture was no longer wanted
};

// libjpeg reports damaged picture data only as warnings and carries on, filling what it could
// not read with grey (or with the coarse first scans of a progressive file). The window shows
// such a picture as other viewers do; disccheck tells the author. The others are notes that say
// nothing about the picture: JWRN_EXTRANEOUS_DATA (junk between markers, common in camera
// files), JWRN_JFIF_MAJOR, JWRN_ADOBE_XFORM (version and colour-transform notes) and
// JWRN_BOGUS_ICC (we ignore ICC profiles anyway). One limit we live with: in a big file
// libjpeg-turbo's fast Huffman path swallows a bad code without a word, so such damage shows
// only when it ends in a marker at the wrong place or in leftover bytes before the next marker.
bool IsDamageWarning(int code)
{
    switch (code) {
    case JWRN_JPEG_EOF:          // truncated file
    case JWRN_HIT_MARKER:        // a segment of picture data ends too early
    case JWRN_MUST_RESYNC:       // a restart marker is missing or wrong
    case JWRN_HUFF_BAD_CODE:     // the picture data is not valid Huffman code
    case JWRN_ARITH_BAD_CODE:    // the picture data is not valid arithmetic code
    case JWRN_NOT_SEQUENTIAL:    // a baseline file with progressive scan parameters
    case JWRN_BOGUS_PROGRESSION: // a progressive file whose scans do not fit together
        return true;
    default:
        return false;
    }
}

[[noreturn]] void FailWithMessage(j_common_ptr cinfo)
{
    auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, err->message);
    std::longjmp(err->jump, 1);
}

// Replaces libjpeg's error_exit, which would print and call exit().
[[noreturn]] void OnError(j_common_ptr cinfo)
{
    FailWithMessage(cinfo);
}

// Replaces emit_message: level -1 is a warning, the others are trace messages.
void OnMessage(j_common_ptr cinfo, int level)
{
    if (level >= 0) return;
    auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
    // Reading past the last row is a fault of ours, never of the file.
    if (err->pub.msg_code == JWRN_TOO_MUCH_DATA) FailWithMessage(cinfo);
    ++err->pub.num_warnings;
    if (!IsDamageWarning(err->pub.msg_code)) return;
    if (err->damageWarnings++ == 0) {
        // Into a fixed buffer: nothing may throw through libjpeg's C frames.
        (*cinfo->err->format_message)(cinfo, err->message);
        std::snprintf(err->damage, sizeof err->damage, "%s%s", err->message,
                      err->pub.msg_code == JWRN_JPEG_EOF ? " (the file is truncated)" : "");
    }
}

// A library does not write to stderr; everything worth saying becomes a PictureError.
void OnOutputMessage(j_common_ptr) {}

// libjpeg calls this before each row of picture data it reads, and has counted the scan's SOS
// marker by then, so a file with too many scans stops as its first scan past the cap begins.
// Only decoders come here: the session's progress manager is installed on nothing else.
void OnProgress(j_common_ptr cinfo)
{
    auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
    if (!catalogue::StillWanted()) {
        err->abandoned = true;
        std::longjmp(err->jump, 1);
    }
    const int scan = reinterpret_cast<j_decompress_ptr>(cinfo)->input_scan_number;
    if (scan <= kMaxScans) return;
    err->pub.msg_code = 0; // a message of ours, not one of libjpeg's codes
    std::snprintf(err->message, sizeof err->message,
                  "too many scans: more than %d in the picture data (encoders write about 10)",
                  kMaxScans);
    std::longjmp(err->jump, 1);
}

const char* SofKind(int marker)
{
    switch (marker) {
    case 0xc3:
    case 0xcb:
        return " (lossless JPEG)";
    case 0xc5:
    case 0xc6:
    case 0xcd:
    case 0xce:
        return " (hierarchical JPEG)";
    case 0xc7:
    case 0xcf:
        return " (hierarchical lossless JPEG)";
    default:
        return "";
    }
}

// libjpeg's messages are mostly clear; these few say too little for someone looking at a disc.
std::string ClearMessage(const ErrorManager& err)
{
    const std::string text = err.message;
    switch (err.pub.msg_code) {
    case JERR_BAD_PRECISION:
        return text + " (only 8-bit JPEG pictures can be shown)";
    case JERR_SOF_UNSUPPORTED:
        return text + SofKind(err.pub.msg_parm.i[0]);
    case JERR_EMPTY_IMAGE:
        return "Empty JPEG image: the header gives no width, height or colour components (DNL "
               "not supported)";
    case JERR_NO_BACKING_STORE:
        return "picture needs more memory to decode than allowed";
    default:
        return text;
    }
}

// One libjpeg decompressor and its error manager. The phases below are separate functions
// because each calls setjmp: their locals are all trivial, and everything with a destructor (this
// session, the pixels) lives in the caller, out of reach of the longjmp.
class Session
{
public:
    Session()
    {
        cinfo.err = jpeg_std_error(&err.pub);
        err.pub.error_exit = OnError;
        err.pub.emit_message = OnMessage;
        err.pub.output_message = OnOutputMessage;
    }
    ~Session() { jpeg_destroy_decompress(&cinfo); } // harmless before jpeg_create_decompress
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // Damage met before the failure is what caused it: a header cut short ends in a
    // fake end-of-image marker, and "no image" alone would hide why.
    [[noreturn]] void Fail() const
    {
        if (err.abandoned) throw DecodeAbandoned();
        if (err.damageWarnings > 0)
            throw PictureError(std::string(err.damage) + "; " + ClearMessage(err));
        throw PictureError(ClearMessage(err));
    }

    jpeg_decompress_struct cinfo{};
    ErrorManager err{};
    jpeg_progress_mgr progress{};
};

bool ReadHeaderPhase(Session& s, std::span<const std::uint8_t> bytes)
{
    if (setjmp(s.err.jump)) return false;
    jpeg_create_decompress(&s.cinfo);
    s.cinfo.mem->max_memory_to_use = kMaxLibjpegMemory;
    // Installed before any picture data is read: the header read stops at the first scan, the
    // decodes run through every scan, and each goes through the same cap.
    s.progress.progress_monitor = OnProgress;
    s.cinfo.progress = &s.progress;
    jpeg_mem_src(&s.cinfo, bytes.data(), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&s.cinfo, TRUE);
    return true;
}

bool CalcOutputPhase(Session& s)
{
    if (setjmp(s.err.jump)) return false;
    jpeg_calc_output_dimensions(&s.cinfo);
    return true;
}

// CMYK samples arrive as libjpeg decodes them. Photoshop, which writes an Adobe marker, stores
// them inverted (255 = no ink); without the marker 0 means no ink.
void CmykRowToPixels(const JSAMPLE* cmyk, std::uint32_t* out, JDIMENSION width, bool inverted)
{
    for (JDIMENSION x = 0; x < width; ++x) {
        unsigned c = cmyk[4 * x], m = cmyk[4 * x + 1], y = cmyk[4 * x + 2], k = cmyk[4 * x + 3];
        if (!inverted) {
            c = 255 - c;
            m = 255 - m;
            y = 255 - y;
            k = 255 - k;
        }
        // Now 255 means no ink: each channel is what its ink and the black leave of the light.
        const unsigned r = (c * k + 127) / 255, g = (m * k + 127) / 255, b = (y * k + 127) / 255;
        out[x] = 0xFF000000u | (r << 16) | (g << 8) | b;
    }
}

bool DecodePhase(Session& s, std::uint32_t* pixels, JSAMPLE* cmykRow)
{
    if (setjmp(s.err.jump)) return false;
    jpeg_start_decompress(&s.cinfo);
    const JDIMENSION width = s.cinfo.output_width;
    while (s.cinfo.output_scanline < s.cinfo.output_height) {
        std::uint32_t* out = pixels + static_cast<std::size_t>(s.cinfo.output_scanline) * width;
        JSAMPROW row = cmykRow ? cmykRow : reinterpret_cast<JSAMPROW>(out);
        if (jpeg_read_scanlines(&s.cinfo, &row, 1) != 1) {
            // Only a suspending data source returns no row, and ours never suspends; if it
            // ever did, looping on would hang.
            s.err.pub.msg_code = 0;
            std::snprintf(s.err.message, sizeof s.err.message, "JPEG decoder stopped early");
            return false;
        }
        if (cmykRow) CmykRowToPixels(cmykRow, out, width, s.cinfo.saw_Adobe_marker);
    }
    jpeg_finish_decompress(&s.cinfo);
    return true;
}

void RequireBytes(std::span<const std::uint8_t> bytes)
{
    if (bytes.empty()) throw PictureError("empty file: 0 bytes, no picture in it");
}

JpegColourModel ColourModelOf(J_COLOR_SPACE space)
{
    switch (space) {
    case JCS_GRAYSCALE:
        return JpegColourModel::Grayscale;
    case JCS_YCbCr:
        return JpegColourModel::YCbCr;
    case JCS_RGB:
        return JpegColourModel::Rgb;
    case JCS_CMYK:
        return JpegColourModel::Cmyk;
    case JCS_YCCK:
        return JpegColourModel::Ycck;
    default:
        return JpegColourModel::Other;
    }
}

std::string SizeText(long long width, long long height)
{
    return std::to_string(width) + " x " + std::to_string(height) + " pixels";
}

// scaled asks for the smallest DCT scale that still covers a minWidth x minHeight frame.
DecodedPicture Decode(std::span<const std::uint8_t> bytes, bool scaled, int minWidth, int minHeight)
{
    RequireBytes(bytes);
    Session s;
    if (!ReadHeaderPhase(s, bytes)) s.Fail();
    jpeg_decompress_struct& cinfo = s.cinfo;

    // Before jpeg_start_decompress, which is what allocates.
    CheckDecodedSize(static_cast<int>(cinfo.image_width), static_cast<int>(cinfo.image_height));

    const bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
    switch (cinfo.jpeg_color_space) {
    case JCS_GRAYSCALE:
    case JCS_YCbCr:
    case JCS_RGB:
        cinfo.out_color_space = kPixelColourSpace;
        break;
    case JCS_CMYK:
    case JCS_YCCK:
        // libjpeg turns YCCK into CMYK, but not CMYK into RGB; that is CmykRowToPixels.
        cinfo.out_color_space = JCS_CMYK;
        break;
    default:
        throw PictureError("Unsupported JPEG colour model with " +
                           std::to_string(cinfo.num_components) + " components");
    }
    const int eighths =
        scaled ? ChooseScaleEighths(static_cast<int>(cinfo.image_width),
                                    static_cast<int>(cinfo.image_height), minWidth, minHeight)
               : 8;
    cinfo.scale_num = static_cast<unsigned>(eighths);
    cinfo.scale_denom = 8;
    if (!CalcOutputPhase(s)) s.Fail();

    DecodedPicture picture;
    picture.width = static_cast<int>(cinfo.output_width);
    picture.height = static_cast<int>(cinfo.output_height);
    CheckDecodedSize(picture.width, picture.height); // cannot pass once the full size did
    std::vector<JSAMPLE> cmykRow;
    try {
        picture.pixels.resize(static_cast<std::size_t>(picture.width) *
                              static_cast<std::size_t>(picture.height));
        if (cmyk) cmykRow.resize(static_cast<std::size_t>(picture.width) * 4);
    } catch (const std::bad_alloc&) {
        throw PictureError("not enough memory to decode a picture of " +
                           SizeText(picture.width, picture.height));
    }
    if (!DecodePhase(s, picture.pixels.data(), cmyk ? cmykRow.data() : nullptr)) s.Fail();
    picture.damage = s.err.damage;
    picture.damageWarnings = s.err.damageWarnings;

    // libjpeg-turbo leaves the X byte of BGRX undefined; Format_RGB32 wants it 0xFF.
    if (!cmyk)
        for (std::uint32_t& p : picture.pixels)
            p |= 0xFF000000u;
    return picture;
}

std::string ErrnoText(int code)
{
    return std::generic_category().message(code);
}

} // namespace

std::string PictureReadMessage(const catalogue::FileReadError& error)
{
    using catalogue::FileReadFailure;
    switch (error.failure()) {
    case FileReadFailure::Missing:
    case FileReadFailure::AccessDenied:
    case FileReadFailure::CannotOpen:
        return "cannot open: " + ErrnoText(error.error());
    case FileReadFailure::Folder:
        return "is a folder, not a picture file";
    case FileReadFailure::NotRegular:
        return "is not a regular file";
    case FileReadFailure::TooLarge:
        return "file too large: " + std::to_string(error.size()) + " bytes (the limit is " +
               std::to_string(kMaxFileBytes >> 20) + " MiB)";
    case FileReadFailure::CannotStat:
    case FileReadFailure::ReadFailed:
        break;
    }
    return "cannot read: " + ErrnoText(error.error());
}

void UsePictureFile(const std::string& name, const std::function<catalogue::FileBytes()>& read,
                    const std::function<void(std::span<const std::uint8_t>)>& use)
{
    try {
        const catalogue::FileBytes bytes = read();
        use(bytes.Bytes());
    } catch (const catalogue::FileReadError& e) {
        throw PictureError(name + ": " + PictureReadMessage(e));
    } catch (const PictureError& e) {
        throw PictureError(name + ": " + e.what());
    }
}

void CheckDecodedSize(int width, int height)
{
    const auto bytes = static_cast<unsigned long long>(width < 0 ? 0 : width) *
                       static_cast<unsigned long long>(height < 0 ? 0 : height) * 4;
    if (bytes > kMaxDecodedBytes)
        throw PictureError("picture too large: " + SizeText(width, height) + " (the limit is " +
                           std::to_string(kMaxDecodedBytes >> 20) + " MiB decoded)");
}

int ScaledSide(int side, int eighths)
{
    return static_cast<int>((static_cast<long long>(side) * eighths + 7) / 8);
}

int ChooseScaleEighths(int width, int height, int minWidth, int minHeight)
{
    for (int eighths = 1; eighths < 8; ++eighths)
        if (ScaledSide(width, eighths) >= minWidth && ScaledSide(height, eighths) >= minHeight)
            return eighths;
    return 8;
}

JpegHeader ReadJpegHeader(std::span<const std::uint8_t> bytes)
{
    RequireBytes(bytes);
    Session s;
    if (!ReadHeaderPhase(s, bytes)) s.Fail();
    JpegHeader header;
    header.width = static_cast<int>(s.cinfo.image_width);
    header.height = static_cast<int>(s.cinfo.image_height);
    header.components = s.cinfo.num_components;
    header.colourModel = ColourModelOf(s.cinfo.jpeg_color_space);
    header.progressive = s.cinfo.progressive_mode;
    header.arithmetic = s.cinfo.arith_code;
    return header;
}

DecodedPicture DecodeJpeg(std::span<const std::uint8_t> bytes)
{
    return Decode(bytes, false, 0, 0);
}

DecodedPicture DecodeJpegScaled(std::span<const std::uint8_t> bytes, int minWidth, int minHeight)
{
    return Decode(bytes, true, minWidth, minHeight);
}

} // namespace platform
