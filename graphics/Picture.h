#pragma once

#include <cstddef>
#include <cstdint>

// The picture files of the game: BMP ("BM"), the compressed variant ("BC",
// TX04 after a horizontal delta step) and JPEG ("JFIF" at byte 6). The loader
// itself is TDIBUnit::LoadImage.

constexpr int PictureFileHeaderSize = 14;
// Room behind the rows of a loaded picture: the TX04 decoder's last token and
// the row kernels' read-ahead land there.
constexpr std::size_t PictureSpareBytes = 1024;
// No picture of the game comes near this; a header that asks for more is
// damaged, and allocating what it says would exhaust the memory.
constexpr std::size_t MaxPictureBytes = std::size_t{256} << 20;
// JPEG data is copied from the file in pieces of this size.
constexpr std::uint32_t JpegChunkSize = 32000;
