#include "demo/jpegwriter.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <jpeglib.h>
#include <stdexcept>
#include <string>

namespace demo {

namespace {

struct ErrorManager
{
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

void OnError(j_common_ptr cinfo)
{
    auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, err->message);
    std::longjmp(err->jump, 1);
}

jpeg_scan_info Scan(int component, int ss, int se, int ah, int al)
{
    jpeg_scan_info scan{};
    scan.comps_in_scan = 1;
    scan.component_index[0] = component;
    scan.Ss = ss;
    scan.Se = se;
    scan.Ah = ah;
    scan.Al = al;
    return scan;
}

// A complete progressive script of `count` scans: the DC of every channel in one scan, the AC
// coefficients of every channel but the first in one scan each, and the first channel's 63 AC
// coefficients spread over the scans left: in bands while there are no more than 63, else each
// coefficient alone, sent in as many bit steps as the count asks (libjpeg writes at most 11 for
// one coefficient of an 8-bit picture: its first scan drops at most 10 bits).
std::vector<jpeg_scan_info> ScanScript(int count, int components)
{
    constexpr int kAcCoefficients = 63, kMostStepsPerCoefficient = 11;
    const int firstChannelScans = count - components;
    if (firstChannelScans < 1 || firstChannelScans > kAcCoefficients * kMostStepsPerCoefficient)
        throw std::runtime_error("EncodeJpeg: no progressive script of " + std::to_string(count) +
                                 " scans for " + std::to_string(components) + " channels");
    std::vector<jpeg_scan_info> script;
    jpeg_scan_info dc = Scan(0, 0, 0, 0, 0);
    dc.comps_in_scan = components;
    for (int c = 0; c < components; ++c)
        dc.component_index[c] = c;
    script.push_back(dc);
    for (int c = 1; c < components; ++c)
        script.push_back(Scan(c, 1, kAcCoefficients, 0, 0));
    if (firstChannelScans <= kAcCoefficients) {
        for (int band = 0; band < firstChannelScans; ++band)
            script.push_back(Scan(0, 1 + band * kAcCoefficients / firstChannelScans,
                                  (band + 1) * kAcCoefficients / firstChannelScans, 0, 0));
        return script;
    }
    int extraSteps = firstChannelScans - kAcCoefficients;
    for (int k = 1; k <= kAcCoefficients; ++k) {
        const int steps = 1 + std::min(extraSteps, kMostStepsPerCoefficient - 1);
        extraSteps -= steps - 1;
        script.push_back(Scan(0, k, k, 0, steps - 1));
        for (int bit = steps - 2; bit >= 0; --bit)
            script.push_back(Scan(0, k, k, bit + 1, bit));
    }
    return script;
}

// EncodeJpeg with the script made (empty for libjpeg's own): a function of its own, as it calls
// setjmp, so that nothing the script's making leaves in registers is lost to the longjmp.
std::vector<std::uint8_t> Encode(const RgbImage& image, const JpegWriteOptions& options,
                                 const std::vector<jpeg_scan_info>& script)
{
    // Everything the longjmp may skip over lives outside the setjmp scope.
    jpeg_compress_struct cinfo{};
    ErrorManager err{};
    unsigned char* out = nullptr;
    unsigned long outSize = 0;
    std::vector<JSAMPLE> row;

    cinfo.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = OnError;
    if (setjmp(err.jump)) {
        jpeg_destroy_compress(&cinfo);
        std::free(out);
        throw std::runtime_error(std::string("EncodeJpeg: ") + err.message);
    }

    jpeg_create_compress(&cinfo);
    jpeg_mem_dest(&cinfo, &out, &outSize);
    cinfo.image_width = static_cast<JDIMENSION>(image.width);
    cinfo.image_height = static_cast<JDIMENSION>(image.height);
    if (options.cmyk) {
        cinfo.input_components = 4;
        cinfo.in_color_space = JCS_CMYK;
    } else if (options.grayscale) {
        cinfo.input_components = 1;
        cinfo.in_color_space = JCS_GRAYSCALE;
    } else {
        cinfo.input_components = 3;
        cinfo.in_color_space = JCS_RGB;
    }
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, options.quality, TRUE);
    if (options.cmyk) cinfo.write_Adobe_marker = TRUE;
    if (options.progressive) jpeg_simple_progression(&cinfo);
    if (!script.empty()) {
        cinfo.scan_info = script.data();
        cinfo.num_scans = static_cast<int>(script.size());
    }
    if (options.arithmetic) cinfo.arith_code = TRUE;
    jpeg_start_compress(&cinfo, TRUE);

    row.resize(static_cast<size_t>(image.width) * static_cast<size_t>(cinfo.input_components));
    while (cinfo.next_scanline < cinfo.image_height) {
        const auto* src = &image.rgb[static_cast<size_t>(cinfo.next_scanline) * image.width * 3];
        for (int x = 0; x < image.width; ++x) {
            const int r = src[3 * x], g = src[3 * x + 1], b = src[3 * x + 2];
            if (options.cmyk) {
                // Adobe CMYK is stored inverted: 255 means no ink.
                const int k = 255 - std::max({r, g, b});
                const int denom = 255 - k;
                const auto ink = [&](int v) { return denom ? (255 - v - k) * 255 / denom : 0; };
                row[4 * x] = static_cast<JSAMPLE>(255 - ink(r));
                row[4 * x + 1] = static_cast<JSAMPLE>(255 - ink(g));
                row[4 * x + 2] = static_cast<JSAMPLE>(255 - ink(b));
                row[4 * x + 3] = static_cast<JSAMPLE>(255 - k);
            } else if (options.grayscale) {
                row[x] = static_cast<JSAMPLE>((r * 299 + g * 587 + b * 114) / 1000);
            } else {
                row[3 * x] = static_cast<JSAMPLE>(r);
                row[3 * x + 1] = static_cast<JSAMPLE>(g);
                row[3 * x + 2] = static_cast<JSAMPLE>(b);
            }
        }
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);

    std::vector<std::uint8_t> bytes(out, out + outSize);
    std::free(out);
    return bytes;
}

} // namespace

std::vector<std::uint8_t> EncodeJpeg(const RgbImage& image, const JpegWriteOptions& options)
{
    if (image.width <= 0 || image.height <= 0 ||
        image.rgb.size() != static_cast<size_t>(image.width) * image.height * 3)
        throw std::runtime_error("EncodeJpeg: bad image size");
    if (options.progressiveScans == 0) return Encode(image, options, {});
    const int channels = options.cmyk ? 4 : options.grayscale ? 1 : 3;
    return Encode(image, options, ScanScript(options.progressiveScans, channels));
}

void WriteBytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes)
{
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path());
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    if (!file) throw std::runtime_error("cannot write " + path.string());
}

} // namespace demo
