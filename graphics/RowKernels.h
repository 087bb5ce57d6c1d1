#pragma once

#include <cstdint>

// The pixel-row kernels of the compositor. Each walks n pixels (n >= 1) of
// one row; steps are in bytes; only the three colour bytes (blue, green,
// red) of a pixel are written unless a kernel says otherwise.

// The compositor's blend table: table[a][b] = (a x b + 127) / 255.
using BlendTableRef = const std::uint8_t (*)[256];

// Copies count bytes.
void CopyRowBytes(std::uint8_t* dst, const std::uint8_t* src, std::int32_t count);
// Pixels of 3 or 4 bytes: 3 colour bytes are copied; 4 from 4 copies all
// four; a 4-byte destination fed from 3 keeps its alpha byte.
void CopyPixelsConvert(std::uint8_t* dst, const std::uint8_t* src, std::int32_t n,
                       std::int32_t dstBytesPerPixel, std::int32_t srcBytesPerPixel);
// src has 4 bytes per pixel; its alpha a blends it over dst (0: nothing).
// dstExtra = destination bytes per pixel - 3.
void AlphaBlendRow(std::uint8_t* dst, const std::uint8_t* src, std::int32_t n, std::int32_t dstExtra,
                   BlendTableRef table);
// As AlphaBlendRow with a := alpha x opacity / 256, truncated.
void AlphaBlendRowOpacity(std::uint8_t* dst, const std::uint8_t* src, std::int32_t n,
                          std::int32_t dstExtra, BlendTableRef table, std::int32_t opacity);
// Each colour byte := source byte / 2.
void HalveRow(std::uint8_t* dst, const std::uint8_t* src, std::int32_t n, std::int32_t dstStep,
              std::int32_t srcStep);
// Each colour byte := a[s] + b[old]; with the table rows of o and 255 - o
// this is the constant-opacity blend.
void BlendRowTable(const std::uint8_t* a, const std::uint8_t* b, const std::uint8_t* src,
                   std::uint8_t* dst, const std::uint8_t* old, std::int32_t srcStep,
                   std::int32_t dstStep, std::int32_t oldStep, std::int32_t n);
// The MMX form of the same blend: s x o / 256 + old x (255 - o) / 256, each
// truncated. It is up to 3 levels darker than the table form, never brighter.
void BlendRowMMX(const std::uint8_t* src, std::uint8_t* dst, const std::uint8_t* old,
                 std::int32_t srcStep, std::int32_t dstStep, std::int32_t oldStep,
                 std::int32_t opacity, std::int32_t n);
// The rule wipes: rule has one byte per pixel. Hard: src where the rule byte
// is below the threshold (above it when reverse), else old; both compared
// unsigned. Soft: src over old at the opacity rule byte + offset, clamped to
// 0..255.
void WipeRuleRow(std::uint8_t* dst, const std::uint8_t* src, const std::uint8_t* old,
                 const std::uint8_t* rule, std::int32_t n, std::int32_t dstStep, std::int32_t srcStep,
                 std::int32_t oldStep, std::uint32_t threshold, bool reverse);
void WipeRuleSoftRow(std::uint8_t* dst, const std::uint8_t* src, const std::uint8_t* old,
                     const std::uint8_t* rule, std::int32_t n, std::int32_t dstStep,
                     std::int32_t srcStep, std::int32_t oldStep, std::int32_t offset,
                     BlendTableRef table);

// Faster forms of the kernels a transition runs over the whole screen every
// frame, for rows of packed 3-byte pixels (every step 3; the 32-bit source of
// the alpha blends steps 4). They give exactly the bytes of the plain kernels
// and read and write nothing outside the n pixels.
enum class RowKernelSet { Plain, Ssse3, Avx2 };

// The best set this processor runs; the fast forms use it unless a test
// selects another.
RowKernelSet BestRowKernelSet();
bool RowKernelSetSupported(RowKernelSet set);
// False (and nothing changed) when the processor lacks the set.
bool SelectRowKernelSet(RowKernelSet set);
RowKernelSet ActiveRowKernelSet();

// BlendRowTable with the table rows of opacity and 255 - opacity, over count bytes.
void BlendBytes(std::uint8_t* dst, const std::uint8_t* src, const std::uint8_t* old,
                std::int32_t count, std::int32_t opacity, BlendTableRef table);
// BlendRowMMX over count bytes.
void BlendBytesMMX(std::uint8_t* dst, const std::uint8_t* src, const std::uint8_t* old,
                   std::int32_t count, std::int32_t opacity);
// AlphaBlendRow and AlphaBlendRowOpacity onto a 3-byte destination.
void AlphaBlendRow24(std::uint8_t* dst, const std::uint8_t* src, std::int32_t n, BlendTableRef table);
void AlphaBlendRowOpacity24(std::uint8_t* dst, const std::uint8_t* src, std::int32_t n,
                            BlendTableRef table, std::int32_t opacity);
void WipeRuleRow24(std::uint8_t* dst, const std::uint8_t* src, const std::uint8_t* old,
                   const std::uint8_t* rule, std::int32_t n, std::uint32_t threshold, bool reverse);
void WipeRuleSoftRow24(std::uint8_t* dst, const std::uint8_t* src, const std::uint8_t* old,
                       const std::uint8_t* rule, std::int32_t n, std::int32_t offset,
                       BlendTableRef table);
// The checkerboard cross-fade on packed pixels: count pixels from pixel
// first on, every other one, as BlendRowMMX (mmx) or BlendRowTable with the
// table rows of opacity and 255 - opacity give them with steps of two
// pixels; the pixels between keep their bytes. scratch holds 6 x count bytes.
void BlendCheckerRow24(std::uint8_t* dst, const std::uint8_t* src, const std::uint8_t* old, std::int32_t first,
                       std::int32_t count, std::int32_t opacity, bool mmx, BlendTableRef table,
                       std::uint8_t* scratch);

// The first row of a mosaic band: n pixels of 3 bytes in blocks of size
// (size >= 2; the first block size / 2 + 1 pixels), each the colour of the
// source pixel at the block's first column.
void MosaicRow24(std::uint8_t* dst, const std::uint8_t* src, std::int32_t n, std::int32_t size);

// Asks for the first bytes of a row about to be walked. Rows of a unit are
// walked from the top, which is downward in memory, so each new row starts
// where the processor's own prefetching has not looked; the first lines
// fetched early set it going.
inline void PrefetchRowStart(const std::uint8_t* row, std::int32_t bytes) {
    const std::int32_t ahead = bytes < 512 ? bytes : 512;
    for (std::int32_t i = 0; i < ahead; i += 64) __builtin_prefetch(row + i);
}
