#include "platform/Jpeg.h"

#include <csetjmp>
#include <cstdio>
#include <jpeglib.h>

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
    if (setjmp(s.Err.Jump)) return false;
    jpeg_create_decompress(&s.Info);
    s.Created = true;
    jpeg_mem_src(&s.Info, data, static_cast<unsigned long>(size));
    if (jpeg_read_header(&s.Info, TRUE) != JPEG_HEADER_OK) return false;
    s.Info.out_color_space = JCS_EXT_BGR;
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
