#include "image/plugins/LibjpegTrial.h"

#include <csetjmp>
#include <cstddef>
#include <cstdio>
#include <vector>

#include <jerror.h>
#include <jpeglib.h>

#include "image/plugins/FileBytes.h"

namespace Ptv::Image::Plugins::DeclaredData {

namespace {

// An error of libjpeg jumps back into the trial, which then destroys the
// decompressor.
struct TrialErrors
{
    jpeg_error_mgr manager;
    std::jmp_buf back;
};

[[noreturn]] void trialErrorExit(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<TrialErrors*>(info->err)->back, 1);
}

void trialOutputMessage(j_common_ptr) {}

// The bytes handed to libjpeg a piece at a time, as it asks for them.
struct TrialSource
{
    jpeg_source_mgr manager;
    FileBytes* bytes;
    std::uint64_t at;
    std::uint64_t end;
    bool started;
    JOCTET piece[4096];
};

TrialSource& trialSourceOf(j_decompress_ptr info)
{
    return *reinterpret_cast<TrialSource*>(info->src);
}

void trialInitSource(j_decompress_ptr) {}

void trialTermSource(j_decompress_ptr) {}

// As libjpeg's own sources do: no byte at all is an error, the end of the
// bytes later on a warning and an end of the image.
boolean trialFillInputBuffer(j_decompress_ptr info)
{
    TrialSource& source = trialSourceOf(info);
    std::size_t count = 0;
    while (count < sizeof source.piece && source.at < source.end) {
        const int b = source.bytes->at(source.at);
        if (b < 0)
            break;
        source.piece[count++] = JOCTET(b);
        ++source.at;
    }
    if (count == 0) {
        if (!source.started)
            ERREXIT(info, JERR_INPUT_EMPTY);
        WARNMS(info, JWRN_JPEG_EOF);
        source.piece[0] = JOCTET(0xFF);
        source.piece[1] = JOCTET(JPEG_EOI);
        count = 2;
    }
    source.started = true;
    source.manager.next_input_byte = source.piece;
    source.manager.bytes_in_buffer = count;
    return TRUE;
}

void trialSkipInputData(j_decompress_ptr info, long count)
{
    if (count <= 0)
        return;
    TrialSource& source = trialSourceOf(info);
    const std::size_t skipped = std::size_t(count);
    if (skipped <= source.manager.bytes_in_buffer) {
        source.manager.next_input_byte += skipped;
        source.manager.bytes_in_buffer -= skipped;
        return;
    }
    const std::uint64_t beyond = skipped - source.manager.bytes_in_buffer;
    source.at += beyond < source.end - source.at ? beyond : source.end - source.at;
    source.manager.bytes_in_buffer = 0;
}

// The sides a whole decode must give.
struct TrialOutput
{
    std::uint64_t width;
    std::uint64_t height;
};

// Has libjpeg read the header of each stream in turn and start
// decompressing it, through one decompressor aborted between them (the
// tables a stream defines stay for the next, as they do for LibRaw's
// tiles), then, for an output given, decode every row and finish.
bool libjpegTrial(FileBytes& bytes, const std::vector<std::uint64_t>& starts, std::uint64_t end,
                  const TrialOutput* whole, int components)
{
    jpeg_decompress_struct info{};
    TrialErrors errors{};
    TrialSource source{};
    info.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = trialErrorExit;
    errors.manager.output_message = trialOutputMessage;
    source.manager.init_source = trialInitSource;
    source.manager.fill_input_buffer = trialFillInputBuffer;
    source.manager.skip_input_data = trialSkipInputData;
    source.manager.resync_to_restart = jpeg_resync_to_restart;
    source.manager.term_source = trialTermSource;
    source.bytes = &bytes;
    // Nothing between here and the jump needs a destructor.
    if (setjmp(errors.back)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    info.src = &source.manager;
    bool decoded = true;
    for (std::size_t i = 0; decoded && i < starts.size(); ++i) {
        source.end = end < bytes.size() ? end : bytes.size();
        source.at = starts[i] < source.end ? starts[i] : source.end;
        source.started = false;
        source.manager.next_input_byte = nullptr;
        source.manager.bytes_in_buffer = 0;
        jpeg_read_header(&info, TRUE);
        jpeg_start_decompress(&info);
        decoded = info.output_components == components;
        if (decoded && whole) {
            decoded = info.output_width == whole->width && info.output_height == whole->height;
            if (decoded) {
                JSAMPARRAY row = (*info.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&info), JPOOL_IMAGE,
                                                            info.output_width * JDIMENSION(info.output_components), 1);
                while (info.output_scanline < info.output_height)
                    jpeg_read_scanlines(&info, row, 1);
                jpeg_finish_decompress(&info);
            }
        }
        jpeg_abort_decompress(&info);
    }
    jpeg_destroy_decompress(&info);
    return decoded;
}

} // namespace

bool libjpegStartsDecompressing(FileBytes& bytes, const std::vector<std::uint64_t>& starts, std::uint64_t end,
                                int components)
{
    return libjpegTrial(bytes, starts, end, nullptr, components);
}

bool libjpegDecodesWhole(FileBytes& bytes, std::uint64_t at, std::uint64_t end, std::uint64_t width,
                         std::uint64_t height, int components)
{
    const TrialOutput whole{width, height};
    return libjpegTrial(bytes, {at}, end, &whole, components);
}

} // namespace Ptv::Image::Plugins::DeclaredData
