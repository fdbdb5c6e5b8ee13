/*
 * Drives libjpeg directly to write JPEG files with a chosen scan script and to decode a file, and
 * finds a file's scans by walking its markers without libjpeg. The write and the decode run their
 * library calls inside guarded(), which turns a fatal error into false by a jump. The libjpeg
 * objects and the vectors belong to the calling function, so they are released after a jump as
 * well.
 */
#include "LibjpegFiles.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <functional>

#include <jpeglib.h>

namespace ImageTests {

namespace {

struct ErrorExit
{
    // Has to stay the first member: libjpeg holds only a pointer to the manager, and errorExit
    // casts that pointer to the whole ErrorExit to reach the jump buffer.
    jpeg_error_mgr manager;
    std::jmp_buf back;
};

void errorExit(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<ErrorExit*>(info->err)->back, 1);
}

void quiet(j_common_ptr, int) {}

// Runs the body, which libjpeg may leave through the error's jump: false
// then. The body makes no object that needs its destructor.
bool guarded(ErrorExit& error, const std::function<void()>& body)
{
    // Gives 0 when called directly and 1 when errorExit jumps back; the jump is valid because the
    // body runs within this frame.
    if (setjmp(error.back))
        return false;
    body();
    return true;
}

} // namespace

QByteArray libjpegWrite(int width, int height, const std::vector<JpegComponent>& components,
                        const std::vector<JpegScan>& script, bool flat, bool arithmetic)
{
    jpeg_compress_struct info{};
    ErrorExit error{};
    info.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = errorExit;
    // Null and zero make jpeg_mem_dest allocate the output with malloc, hence the std::free at the
    // end.
    unsigned char* out = nullptr;
    unsigned long size = 0;
    std::vector<jpeg_scan_info> scans(script.size());
    std::vector<JSAMPLE> row(std::size_t(width) * components.size());
    for (std::size_t s = 0; s < script.size(); ++s) {
        scans[s].comps_in_scan = int(script[s].components.size());
        for (std::size_t k = 0; k < script[s].components.size(); ++k)
            scans[s].component_index[k] = script[s].components[k];
        scans[s].Ss = script[s].ss;
        scans[s].Se = script[s].se;
        scans[s].Ah = script[s].ah;
        scans[s].Al = script[s].al;
    }
    jpeg_create_compress(&info);
    const bool written = guarded(error, [&]() {
        jpeg_mem_dest(&info, &out, &size);
        info.image_width = JDIMENSION(width);
        info.image_height = JDIMENSION(height);
        info.input_components = int(components.size());
        info.in_color_space = components.size() == 1 ? JCS_GRAYSCALE : JCS_UNKNOWN;
        // Fills in the coding choices and comp_info from the colour space set above, so the
        // identifiers, sampling factors and script must come after it or be overwritten.
        jpeg_set_defaults(&info);
        info.arith_code = arithmetic ? TRUE : FALSE;
        for (std::size_t c = 0; c < components.size(); ++c) {
            info.comp_info[c].component_id = components[c].id;
            info.comp_info[c].h_samp_factor = components[c].horizontal;
            info.comp_info[c].v_samp_factor = components[c].vertical;
        }
        info.scan_info = scans.data();
        info.num_scans = int(scans.size());
        jpeg_start_compress(&info, TRUE);
        for (int y = 0; y < height; ++y) {
            // A slope in both directions: x 10, y 4 and component 1 give (30 + 20 + 40) / 4 = 22.
            for (int x = 0; x < width; ++x)
                for (std::size_t c = 0; c < components.size(); ++c)
                    row[std::size_t(x) * components.size() + c] = flat ? 128 : JSAMPLE((x * 3 + y * 5 + int(c) * 40) / 4 % 256);
            JSAMPROW rows[] = {row.data()};
            jpeg_write_scanlines(&info, rows, 1);
        }
        jpeg_finish_compress(&info);
    });
    QByteArray file;
    if (written)
        file = QByteArray(reinterpret_cast<const char*>(out), qsizetype(size));
    jpeg_destroy_compress(&info);
    std::free(out);
    return file;
}

bool libjpegDecodes(const QByteArray& file, long& warnings)
{
    jpeg_decompress_struct info{};
    ErrorExit error{};
    info.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = errorExit;
    error.manager.emit_message = quiet;
    std::vector<JSAMPLE> row;
    jpeg_create_decompress(&info);
    const bool decoded = guarded(error, [&]() {
        jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(file.constData()),
                     static_cast<unsigned long>(file.size()));
        jpeg_read_header(&info, TRUE);
        jpeg_start_decompress(&info);
        row.resize(std::size_t(info.output_width) * std::size_t(info.output_components));
        while (info.output_scanline < info.output_height) {
            JSAMPROW rows[] = {row.data()};
            jpeg_read_scanlines(&info, rows, 1);
        }
        jpeg_finish_decompress(&info);
    });
    warnings = error.manager.num_warnings;
    jpeg_destroy_decompress(&info);
    return decoded;
}

JpegParts jpegParts(const QByteArray& file)
{
    JpegParts parts;
    // Gives -1 past the end, which equals no byte value, so a cut file ends the walk.
    const auto at = [&file](qsizetype i) { return i < file.size() ? int(std::uint8_t(file.at(i))) : -1; };
    qsizetype i = 2, partStart = 0;
    while (at(i) == 0xFF) {
        const int marker = at(i + 1);
        if (marker == 0xD9)
            break;
        // The length counts its own two bytes but not the marker's: 00 43 is 67, and the next
        // segment lies 69 bytes on.
        const qsizetype length = qsizetype(at(i + 2)) << 8 | at(i + 3);
        if (marker != 0xDA) {
            i += 2 + length;
            continue;
        }
        if (parts.headerEnd == 0)
            parts.headerEnd = partStart = i;
        i += 2 + length;
        // The coded data: up to a marker that is not a coded 0xFF nor a
        // restart.
        while (i + 1 < file.size() && !(at(i) == 0xFF && at(i + 1) != 0 && (at(i + 1) < 0xD0 || at(i + 1) > 0xD7)))
            ++i;
        parts.scans.emplace_back(partStart, i);
        partStart = i;
    }
    return parts;
}

std::vector<JpegScan> scanPerCoefficientScript()
{
    std::vector<JpegScan> script{{{0}, 0, 0, 0, 0}};
    for (int k = 1; k < 64; ++k)
        script.push_back({{0}, k, k, 0, 1});
    // libjpeg accepts a refinement only after the first pass of its band, with Al one lower, so
    // this loop has to follow the other: a coefficient of 5 goes out as 2, then its last bit.
    for (int k = 1; k < 64; ++k)
        script.push_back({{0}, k, k, 1, 0});
    return script;
}

} // namespace ImageTests
