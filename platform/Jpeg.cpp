#include "platform/Jpeg.h"

#include <csetjmp>
#include <cstdio>
#include <jpeglib.h>
#include <jerror.h>

namespace platform {

// libjpeg reports errors by calling error_exit, which must not return; it
// jumps back here instead. Only plain data lives between setjmp and longjmp.
struct JpegDecoder::State {
    jpeg_decompress_struct Info{};
    struct Error {
        jpeg_error_mgr Manager;
        std::jmp_buf Jump;
    } Err{};
    bool Created = false;
    bool Started = false;
};

namespace {
[[noreturn]] void OnError(j_common_ptr info) {
    auto* err = reinterpret_cast<JpegDecoder::State::Error*>(info->err);
    std::longjmp(err->Jump, 1);
}
void OnMessage(j_common_ptr) {}
// libjpeg only warns when the data ends early and then makes up the rest of
// the picture in grey; a cut file must fail instead, so those warnings are
// errors here. Other warnings (and trace messages) are of no interest.
void OnEmit(j_common_ptr info, int level) {
    if (level >= 0) return;
    const int code = info->err->msg_code;
    if (code == JWRN_JPEG_EOF || code == JWRN_HIT_MARKER) OnError(info);
}

// Each 8 x 8 block of each component begins with a Huffman-coded value of at
// least one bit, so data shorter than that cannot hold the frame it claims;
// arithmetic coding has no such floor and is left to the decoder.
bool DataCanHoldFrame(const jpeg_decompress_struct& info, std::size_t size) {
    if (info.arith_code) return true;
    std::uint64_t blocks = 0;
    for (int c = 0; c < info.num_components; ++c)
        blocks += std::uint64_t{info.comp_info[c].width_in_blocks} * info.comp_info[c].height_in_blocks;
    return blocks <= std::uint64_t{size} * 8;
}
} // namespace

JpegDecoder::JpegDecoder() : Impl(new State) {}

JpegDecoder::~JpegDecoder() {
    if (Impl->Created) jpeg_destroy_decompress(&Impl->Info);
    delete Impl;
}

bool JpegDecoder::Open(const std::uint8_t* data, std::size_t size) {
    if (!data || size == 0 || Impl->Created) return false;
    State& s = *Impl;
    s.Info.err = jpeg_std_error(&s.Err.Manager);
    s.Err.Manager.error_exit = OnError;
    s.Err.Manager.output_message = OnMessage;
    s.Err.Manager.emit_message = OnEmit;
    if (setjmp(s.Err.Jump)) return false;
    jpeg_create_decompress(&s.Info);
    s.Created = true;
    jpeg_mem_src(&s.Info, data, static_cast<unsigned long>(size));
    if (jpeg_read_header(&s.Info, TRUE) != JPEG_HEADER_OK) return false;
    s.Info.out_color_space = JCS_EXT_BGR;
    if (!DataCanHoldFrame(s.Info, size)) return false;
    ImageWidth = static_cast<int>(s.Info.image_width);
    ImageHeight = static_cast<int>(s.Info.image_height);
    return ImageWidth > 0 && ImageHeight > 0;
}

bool JpegDecoder::DecodeBottomUpBgr(std::uint8_t* pixels, int stride) {
    State& s = *Impl;
    if (!s.Created || ImageWidth <= 0 || s.Started) return false;
    if (setjmp(s.Err.Jump)) return false;
    s.Started = true;
    jpeg_start_decompress(&s.Info);
    if (static_cast<int>(s.Info.output_width) != ImageWidth ||
        static_cast<int>(s.Info.output_height) != ImageHeight || s.Info.output_components != 3)
        return false;
    while (s.Info.output_scanline < s.Info.output_height) {
        int y = static_cast<int>(s.Info.output_scanline);
        JSAMPROW row = pixels + static_cast<std::ptrdiff_t>(ImageHeight - 1 - y) * stride;
        if (jpeg_read_scanlines(&s.Info, &row, 1) != 1) return false;
    }
    jpeg_finish_decompress(&s.Info);
    return true;
}

} // namespace platform
