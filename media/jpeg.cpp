// JPEG through libjpeg: errors come back by longjmp to the call that started the work.
#include "media/jpeg.h"

#include <csetjmp>
#include <cstddef>
#include <cstdio>  // jpeglib.h needs FILE declared first
#include <memory>

#include <jerror.h>
#include <jpeglib.h>

namespace media {
namespace {

// Refuse anything that would need more than this many pixels; a corrupt header can claim
// up to 65535 x 65535 and we would rather not allocate 16 GiB to find out.
constexpr std::size_t kMaxPixels = std::size_t{1} << 26;

struct ErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
};

[[noreturn]] void OnFatal(j_common_ptr cinfo) {
    std::longjmp(reinterpret_cast<ErrorManager*>(cinfo->err)->jump, 1);
}

// libjpeg reports damaged data as warnings and carries on, painting the rest grey; for our
// purposes such a picture is as bad as a fatal error.
void OnMessage(j_common_ptr cinfo, int level) {
    if (level < 0) OnFatal(cinfo);
}

void Quiet(j_common_ptr) {}

void InstallErrors(jpeg_common_struct& cinfo, ErrorManager& err) {
    cinfo.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = OnFatal;
    err.pub.emit_message = OnMessage;
    err.pub.output_message = Quiet;
}

// Reads straight from the caller's span. Running out of bytes is an error, not the fake
// end-of-image marker the stock sources insert.
void SourceInit(j_decompress_ptr) {}
boolean SourceFill(j_decompress_ptr cinfo) {
    cinfo->err->msg_code = JERR_INPUT_EOF;
    cinfo->err->error_exit(reinterpret_cast<j_common_ptr>(cinfo));
    return FALSE;
}
void SourceSkip(j_decompress_ptr cinfo, long count) {
    if (count <= 0) return;
    auto n = static_cast<std::size_t>(count);
    if (n > cinfo->src->bytes_in_buffer) SourceFill(cinfo);
    cinfo->src->next_input_byte += n;
    cinfo->src->bytes_in_buffer -= n;
}
void SourceTerm(j_decompress_ptr) {}

void InstallSource(jpeg_decompress_struct& cinfo, jpeg_source_mgr& src,
                   std::span<const std::uint8_t> bytes) {
    src.next_input_byte = bytes.data();
    src.bytes_in_buffer = bytes.size();
    src.init_source = SourceInit;
    src.fill_input_buffer = SourceFill;
    src.skip_input_data = SourceSkip;
    src.resync_to_restart = jpeg_resync_to_restart;
    src.term_source = SourceTerm;
    cinfo.src = &src;
}

// Each picture crosses one setjmp: the function that calls it hands the whole of the work to
// another, which libjpeg may leave by longjmp. A build without native setjmp (the browser's)
// routes every call made beside a setjmp through a trampoline, so the libjpeg calls are kept
// out of that function. The work keeps only trivially destructible locals, since a longjmp
// must not skip a destructor; everything owned lives in the caller's frame.

[[gnu::noinline]] void ReadHeaderWork(jpeg_decompress_struct& cinfo, jpeg_source_mgr& src,
                                      std::span<const std::uint8_t> bytes, JpegInfo& info) {
    jpeg_create_decompress(&cinfo);
    InstallSource(cinfo, src, bytes);
    jpeg_read_header(&cinfo, TRUE);
    info.width = static_cast<int>(cinfo.image_width);
    info.height = static_cast<int>(cinfo.image_height);
    info.components = cinfo.num_components;
    info.progressive = cinfo.progressive_mode != 0;
    info.jfif = cinfo.saw_JFIF_marker != 0;
}

bool ReadHeader(std::span<const std::uint8_t> bytes, JpegInfo& info) {
    jpeg_decompress_struct cinfo{};
    ErrorManager err{};
    jpeg_source_mgr src{};
    InstallErrors(*reinterpret_cast<jpeg_common_struct*>(&cinfo), err);
    bool ok = false;
    if (setjmp(err.jump) == 0) {
        ReadHeaderWork(cinfo, src, bytes, info);
        ok = true;
    }
    jpeg_destroy_decompress(&cinfo);
    return ok;
}

// False for a picture that is not ours to show; libjpeg's faults longjmp out.
[[gnu::noinline]] bool DecodeWork(jpeg_decompress_struct& cinfo, jpeg_source_mgr& src,
                                  std::span<const std::uint8_t> bytes, Image& image,
                                  std::vector<JSAMPLE>& row) {
    jpeg_create_decompress(&cinfo);
    InstallSource(cinfo, src, bytes);
    jpeg_read_header(&cinfo, TRUE);
    const bool grey = cinfo.jpeg_color_space == JCS_GRAYSCALE;
    if (!grey && cinfo.num_components != 3) return false;  // CMYK and friends
    cinfo.out_color_space = grey ? JCS_GRAYSCALE : JCS_RGB;
    const std::size_t w = cinfo.image_width, h = cinfo.image_height;
    if (w == 0 || h == 0 || w * h > kMaxPixels) return false;
    jpeg_start_decompress(&cinfo);
    image.width = static_cast<int>(w);
    image.height = static_cast<int>(h);
    // Kept packed: a quarter smaller than 32-bit pixels, and colour rows need no conversion.
    image.rgb.resize(w * h * 3);
    if (grey) row.resize(w);
    while (cinfo.output_scanline < cinfo.output_height) {
        std::uint8_t* out = image.rgb.data() + cinfo.output_scanline * w * 3;
        JSAMPROW rows[1] = {grey ? row.data() : out};
        jpeg_read_scanlines(&cinfo, rows, 1);
        if (grey)
            for (std::size_t x = 0; x < w; ++x)
                out[3 * x] = out[3 * x + 1] = out[3 * x + 2] = row[x];
    }
    jpeg_finish_decompress(&cinfo);
    return true;
}

bool Decode(std::span<const std::uint8_t> bytes, Image& image, std::vector<JSAMPLE>& row) {
    jpeg_decompress_struct cinfo{};
    ErrorManager err{};
    jpeg_source_mgr src{};
    InstallErrors(*reinterpret_cast<jpeg_common_struct*>(&cinfo), err);
    bool ok = false;
    if (setjmp(err.jump) == 0) ok = DecodeWork(cinfo, src, bytes, image, row);
    jpeg_destroy_decompress(&cinfo);
    return ok;
}

// Collects the compressed stream in a vector, a buffer at a time.
struct VectorDestination {
    jpeg_destination_mgr pub;
    std::vector<std::uint8_t>* out;
    JOCTET buffer[4096];
};

void DestInit(j_compress_ptr cinfo) {
    auto* dest = reinterpret_cast<VectorDestination*>(cinfo->dest);
    dest->pub.next_output_byte = dest->buffer;
    dest->pub.free_in_buffer = sizeof dest->buffer;
}
boolean DestEmpty(j_compress_ptr cinfo) {
    auto* dest = reinterpret_cast<VectorDestination*>(cinfo->dest);
    dest->out->insert(dest->out->end(), dest->buffer, dest->buffer + sizeof dest->buffer);
    DestInit(cinfo);
    return TRUE;
}
void DestTerm(j_compress_ptr cinfo) {
    auto* dest = reinterpret_cast<VectorDestination*>(cinfo->dest);
    const std::size_t used = sizeof dest->buffer - dest->pub.free_in_buffer;
    dest->out->insert(dest->out->end(), dest->buffer, dest->buffer + used);
}

bool Encode(const Image& image, int quality, bool progressive, std::vector<std::uint8_t>& out,
            std::vector<JSAMPLE>& row, VectorDestination& dest) {
    jpeg_compress_struct cinfo{};
    ErrorManager err{};
    InstallErrors(*reinterpret_cast<jpeg_common_struct*>(&cinfo), err);
    if (setjmp(err.jump)) {
        jpeg_destroy_compress(&cinfo);
        return false;
    }
    jpeg_create_compress(&cinfo);
    dest.pub.init_destination = DestInit;
    dest.pub.empty_output_buffer = DestEmpty;
    dest.pub.term_destination = DestTerm;
    dest.out = &out;
    cinfo.dest = &dest.pub;
    cinfo.image_width = static_cast<JDIMENSION>(image.width);
    cinfo.image_height = static_cast<JDIMENSION>(image.height);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    for (int c = 0; c < cinfo.num_components; ++c) {
        cinfo.comp_info[c].h_samp_factor = 1;
        cinfo.comp_info[c].v_samp_factor = 1;
    }
    cinfo.optimize_coding = TRUE;
    if (progressive) jpeg_simple_progression(&cinfo);
    jpeg_start_compress(&cinfo, TRUE);
    const std::size_t w = static_cast<std::size_t>(image.width);
    while (cinfo.next_scanline < cinfo.image_height) {
        const std::uint32_t* in = image.pixels.data() + cinfo.next_scanline * w;
        for (std::size_t x = 0; x < w; ++x) {
            row[3 * x + 0] = static_cast<JSAMPLE>(in[x] >> 16);
            row[3 * x + 1] = static_cast<JSAMPLE>(in[x] >> 8);
            row[3 * x + 2] = static_cast<JSAMPLE>(in[x]);
        }
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    return true;
}

}  // namespace

std::optional<JpegInfo> InspectJpeg(std::span<const std::uint8_t> bytes) {
    JpegInfo info;
    if (bytes.empty() || !ReadHeader(bytes, info)) return std::nullopt;
    return info;
}

std::optional<Image> DecodeJpeg(std::span<const std::uint8_t> bytes) {
    Image image;
    std::vector<JSAMPLE> row;
    if (bytes.empty() || !Decode(bytes, image, row)) return std::nullopt;
    return image;
}

std::vector<std::uint8_t> EncodeJpeg(const Image& image, int quality, bool progressive) {
    std::vector<std::uint8_t> out;
    if (image.width <= 0 || image.height <= 0 ||
        image.pixels.size() !=
            static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height)) {
        return out;
    }
    std::vector<JSAMPLE> row(static_cast<std::size_t>(image.width) * 3);
    auto dest = std::make_unique<VectorDestination>();
    if (quality < 1) quality = 1;
    if (quality > 100) quality = 100;
    if (!Encode(image, quality, progressive, out, row, *dest)) out.clear();
    return out;
}

}  // namespace media
