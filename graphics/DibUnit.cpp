#include "graphics/DibUnit.h"

#include "graphics/Picture.h"
#include "platform/Saturate.h"

#include <algorithm>
#include <cstring>

namespace {

// Whether a unit of that size can be made: its rows, one spare row
// included, stay within the largest picture the game can have. Sizes come
// from scripts as well as files, so nothing here may overflow.
bool UnitFits(std::int32_t width, std::int32_t height, std::int32_t bytesPerPixel) {
    if (width < 0 || height < 0) return false;
    const std::int64_t stride = (std::int64_t{width} * bytesPerPixel + 3) & ~std::int64_t{3};
    const auto limit = static_cast<std::int64_t>(MaxPictureBytes);
    return stride == 0 || std::int64_t{height} + 1 <= limit / stride;
}

} // namespace

TDIBUnit::TDIBUnit() = default;

// The DC refers to the section's memory, so it goes first.
TDIBUnit::~TDIBUnit() { ReleasePixels(); }

void TDIBUnit::ReleasePixels() {
    DC.reset();
    Bitmap.reset();
    Memory.reset();
    Pixels = nullptr;
    PixelBytes = 0;
}

void TDIBUnit::CopyFormatOf(const TDIBUnit& source) {
    BytesPerPixel = source.BytesPerPixel;
    AlphaBytes = source.AlphaBytes;
    HasAlpha = source.HasAlpha;
    Info = source.Info;
    X = source.X;
    Y = source.Y;
}

std::int32_t TDIBUnit::StrideFor(std::int32_t width, std::int32_t bytesPerPixel) {
    return platform::SaturateInt32((std::int64_t{width} * bytesPerPixel + 3) & ~std::int64_t{3});
}

void TDIBUnit::SetUseDibSection(bool flag) {
    if (!DC && Width == 0) UseDibSection = flag;
}

void TDIBUnit::MakeDibSection(std::size_t bytes) {
    Bitmap.reset(new std::uint8_t[bytes]());
    Pixels = Bitmap.get();
    PixelBytes = bytes;
    DC = std::make_unique<platform::MemoryDC>(Pixels, Width, Height, Stride);
}

void TDIBUnit::AdoptMemory(std::unique_ptr<std::uint8_t[]> block, std::size_t bytes) {
    ReleasePixels();
    Memory = std::move(block);
    Pixels = Memory.get();
    PixelBytes = bytes;
}

void TDIBUnit::Create(std::int32_t width, std::int32_t height, std::int32_t) {
    // A second image is never made in place; negative sizes make none at all.
    if (Width != 0 || width <= 0 || height <= 0 || !UnitFits(width, height, 3)) return;
    Width = width;
    Height = height;
    BytesPerPixel = 3;
    AlphaBytes = 0;
    HasAlpha = false;
    Stride = StrideFor(width, 3);
    Info.Header = Make24BitHeader(width, height, static_cast<std::uint32_t>(Stride) * static_cast<std::uint32_t>(height));
    const std::size_t rows = static_cast<std::size_t>(Stride) * static_cast<std::size_t>(height);
    if (UseDibSection) {
        MakeDibSection(rows);
    } else {
        // One spare row: row kernels may read a few bytes past the last pixel.
        const std::size_t bytes = rows + static_cast<std::size_t>(Stride);
        AdoptMemory(std::unique_ptr<std::uint8_t[]>(new std::uint8_t[bytes]()), bytes);
    }
}

void TDIBUnit::LoadFromFile(platform::FileHandle handle) { LoadImage(handle, 0, false); }

void TDIBUnit::LoadFromFileSized(platform::FileHandle handle, std::uint32_t size) {
    LoadImage(handle, size, false);
}

void TDIBUnit::LoadFromFileAndClose(platform::FileHandle handle) { LoadImage(handle, 0, true); }

std::unique_ptr<TDIBUnit> TDIBUnit::Clone() const {
    auto copy = std::make_unique<TDIBUnit>();
    copy->CopyFormatOf(*this);
    copy->Width = Width;
    copy->Height = Height;
    copy->Stride = Stride;
    const std::size_t rows = static_cast<std::size_t>(Stride) * static_cast<std::size_t>(Height);
    if (DC) {
        copy->UseDibSection = true;
        copy->MakeDibSection(rows);
    } else {
        const std::size_t bytes = rows + static_cast<std::size_t>(Stride);
        copy->AdoptMemory(std::unique_ptr<std::uint8_t[]>(new std::uint8_t[bytes]()), bytes);
    }
    if (Pixels && rows) std::memcpy(copy->Pixels, Pixels, std::min(rows, PixelBytes));
    return copy;
}

std::unique_ptr<TDIBUnit> TDIBUnit::Resized(std::int32_t width, std::int32_t height) const {
    auto out = std::make_unique<TDIBUnit>();
    width = std::max(width, 0);
    height = std::max(height, 0);
    // A size too large for any unit gives an empty one, like a negative size.
    if (!UnitFits(width, height, BytesPerPixel)) width = height = 0;
    out->CopyFormatOf(*this);
    out->Width = width;
    out->Height = height;
    out->Info.Header.Width = width;
    out->Info.Header.Height = height;
    out->Stride = StrideFor(width, BytesPerPixel);
    out->Info.Header.ImageSize = static_cast<std::uint32_t>(out->Stride) * static_cast<std::uint32_t>(height);
    const std::size_t bytes = static_cast<std::size_t>(out->Stride) * (static_cast<std::size_t>(height) + 1);
    out->AdoptMemory(std::unique_ptr<std::uint8_t[]>(new std::uint8_t[bytes]()), bytes);

    // An empty source has nothing to sample; the new unit stays black.
    if (!Pixels || Width <= 0 || Height <= 0 || width == 0 || height == 0) return out;

    // Output row j shows source row (j + 1) x sh / h, not j x sh / h: pictures
    // resized to their own height come out one row higher with the last row
    // repeated, and the save thumbnails depend on that mapping.
    const std::int64_t sw = Width, sh = Height;
    for (std::int32_t j = 0; j < height; ++j) {
        const std::int32_t sy = static_cast<std::int32_t>(std::min((j + 1) * sh / height, sh - 1));
        const std::uint8_t* src = GetRow(sy);
        std::uint8_t* dst = out->GetRow(j);
        for (std::int32_t k = 0; k < width; ++k) {
            const std::int64_t sx = k * sw / width;
            std::memcpy(dst + static_cast<std::ptrdiff_t>(k) * BytesPerPixel,
                        src + sx * BytesPerPixel, static_cast<std::size_t>(BytesPerPixel));
        }
    }
    return out;
}

std::uint8_t* TDIBUnit::GetRow(std::int32_t y) const {
    if (Height <= 0 || !Pixels) return nullptr;
    y = std::clamp(y, 0, Height - 1);
    return Pixels + static_cast<std::ptrdiff_t>(Height - 1 - y) * Stride;
}

void TDIBUnit::Clear() {
    if (Pixels && Height > 0 && Stride > 0)
        std::memset(Pixels, 0, std::min(PixelBytes, static_cast<std::size_t>(Stride) * Height));
}

void TDIBUnit::ResetDirty() {
    DirtyLeft = 2000;
    DirtyTop = 2000;
    DirtyRight = 0;
    DirtyBottom = 0;
}

void TDIBUnit::AddDirty(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h) {
    // Callers mark before they clip, so a far position must not overflow.
    DirtyLeft = std::min(DirtyLeft, x);
    DirtyTop = std::min(DirtyTop, y);
    DirtyRight = std::max(DirtyRight, platform::SaturateInt32(std::int64_t{x} + w - 1));
    DirtyBottom = std::max(DirtyBottom, platform::SaturateInt32(std::int64_t{y} + h - 1));
}

void TDIBUnit::AddDirtyRect(TRect r) {
    DirtyLeft = std::min(DirtyLeft, r.Left);
    DirtyTop = std::min(DirtyTop, r.Top);
    DirtyRight = std::max(DirtyRight, r.Right);
    DirtyBottom = std::max(DirtyBottom, r.Bottom);
}

void TDIBUnit::DrawTo(platform::DeviceContext& dc, std::int32_t x, std::int32_t y) const {
    platform::DibView view;
    view.Width = Width;
    view.Height = Height;
    view.BitCount = Info.Header.BitCount;
    view.Stride = Stride;
    view.Pixels = Pixels;
    view.Palette = reinterpret_cast<const std::uint8_t*>(Info.Colours);
    dc.DrawDib(x, y, view);
}
