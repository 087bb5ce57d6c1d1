/*
 * Holds a game's drawing state: the text colours, blend and grey tables, the back buffer, and the
 * lists of units and pictures. The constructor fills the tables, but Create must succeed before
 * there is a back buffer to probe glyphs for or to present. Drawing marks a dirty rectangle on
 * that buffer, which PresentDirty copies to a device context and resets, while Present copies the
 * full area. The box owns the units and pictures and hands out plain pointers, which die when the
 * entry is freed or its list is cleared.
 */
#include "graphics/DibBox.h"

#include "graphics/Bal.h"
#include "graphics/FontCash.h"
#include "graphics/Mbf.h"
#include "graphics/TextLayout.h"
#include "platform/ShiftJis.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

namespace {

// The text colours the game starts with (red, green, blue). Colour 0 is not
// pure black: the text drawing treats 0, 0, 0 as "no colour".
constexpr std::uint8_t InitialColours[16][3] = {
    {1, 1, 1},       {0, 0, 255},     {255, 0, 0},     {255, 0, 255},
    {0, 255, 0},     {0, 255, 255},   {255, 255, 0},   {255, 255, 255},
    {24, 24, 24},    {255, 255, 0},   {255, 255, 0},   {63, 63, 255},
    {160, 160, 160}, {255, 255, 175}, {40, 40, 40},    {255, 255, 255},
};

constexpr std::uint16_t IdeographicSpace = 0x8140;

// The view borrows the unit's pixels and palette, so it must not outlive them or a new Create on
// the unit.
platform::DibView ViewOf(const TDIBUnit& unit) {
    platform::DibView view;
    view.Width = unit.Width;
    view.Height = unit.Height;
    view.BitCount = unit.GetBitCount();
    view.Stride = unit.Stride;
    view.Pixels = unit.Pixels;
    view.Palette = reinterpret_cast<const std::uint8_t*>(unit.Info.Colours);
    return view;
}

// Shared by all boxes in the process.
int StoredMMX = 0;

} // namespace

// Bit 23 of EDX from CPUID leaf 1 is the MMX flag. The result is the masked bit, not 1, so test it
// against 0. Once found it is kept: a later call without the bit still returns it.
int KeepMMXBits(unsigned maxLeaf, unsigned leaf1Edx) {
    if (maxLeaf >= 1) {
        const int bits = static_cast<int>(leaf1Edx & 0x00800000u);
        if (bits != 0) StoredMMX = bits;
    }
    return StoredMMX;
}

int DetectMMX() {
    // On other processors both values stay 0, so the call returns just what was stored before.
    unsigned maxLeaf = 0, edx = 0;
#if defined(__x86_64__) || defined(__i386__)
    unsigned eax = 0, ebx = 0, ecx = 0;
    maxLeaf = __get_cpuid_max(0, nullptr);
    if (maxLeaf >= 1 && !__get_cpuid(1, &eax, &ebx, &ecx, &edx)) maxLeaf = 0;
#endif
    return KeepMMXBits(maxLeaf, edx);
}

TDIBBox::TDIBBox()
    : GlyphBuffer(new std::uint8_t[GlyphBufferSize]()), DefaultLayout(std::make_unique<tagTXTLAYOUT>()),
      Font(std::make_unique<TFont>()) {
    // Products over 255, rounded to nearest: 100 * 150 gives (15000 + 127) / 255 = 59. A factor of
    // 255 returns the other value unchanged.
    for (int a = 0; a < 256; ++a)
        for (int b = 0; b < 256; ++b) BlendTable[a][b] = static_cast<std::uint8_t>((a * b + 127) / 255);

    std::array<PaletteEntry, 16> colours{};
    // The table above is red first and a PaletteEntry blue first, hence the reversed indices.
    for (int i = 0; i < 16; ++i)
        colours[i] = PaletteEntry{InitialColours[i][2], InitialColours[i][1], InitialColours[i][0], 0};
    SetColours(colours);

    // Maps the 65 grey levels of a glyph outline, 0 to 64, to opacity. The exponent lifts faint
    // edges: level 1 gives 73, level 32 gives 207 and level 64 gives 255.
    GrayGamma[0] = 0;
    for (int i = 1; i <= 64; ++i)
        GrayGamma[i] = static_cast<std::uint8_t>(std::trunc(255.0 * std::pow(i / 64.0, 0.3) + 0.5));

    DefaultLayout->LayoutName = "Default";
    CurrentLayout = DefaultLayout.get();
}

// Out of line: the owned layouts, caches, sets and bundles are complete here.
// The order is the game's own; nothing below depends on it.
TDIBBox::~TDIBBox() {
    ShapePen.reset();
    ShapeBrush.reset();
    Pictures.clear();
    BackBuffer.reset();
    Units.clear();
    CurrentLayout = nullptr;
    Layouts.clear();
    GlyphBuffer.reset();
    // Players that still hold a bundle keep it alive; the list's own
    // reference is the one given up here.
    for (TBal* bal : Bals) bal->Release();
    Bals.clear();
    Mbfs.clear();
    FontCash.reset();
}

void TDIBBox::SetColour(int index, PaletteEntry colour) {
    // An index out of range is ignored here, whereas TextColourAt answers it with colour 15.
    if (index < 0 || index >= 16) return;
    ColourTable[static_cast<std::size_t>(index)] = colour;
    RebuildColourRefs();
}

void TDIBBox::SetColours(const std::array<PaletteEntry, 16>& colours) {
    ColourTable = colours;
    RebuildColourRefs();
}

void TDIBBox::RebuildColourRefs() {
    for (std::size_t i = 0; i < 16; ++i) {
        const PaletteEntry& c = ColourTable[i];
        // Red goes into the lowest byte: red 255, green 128, blue 0 gives 0x0080FF.
        ColourRefTable[i] = std::uint32_t{c.Red} | std::uint32_t{c.Green} << 8 | std::uint32_t{c.Blue} << 16;
    }
}

const PaletteEntry& TDIBBox::TextColourAt(std::int32_t index) const {
    return ColourTable[index >= 0 && index < 16 ? static_cast<std::size_t>(index) : 15];
}

// The detector may be unset, which counts as no MMX; it is asked only when the flag is true.
void TDIBBox::UseMMX(bool flag) { MMXEnabled = flag && DetectFeature && DetectFeature() != 0; }

void TDIBBox::Create(std::int32_t width, std::int32_t height) {
    // A back buffer of no pixels would leave every drawing without a target.
    if (width <= 0 || height <= 0) return;
    // The new buffer is complete before it replaces the old one, whose pointers die at the move
    // below.
    auto unit = std::make_unique<TDIBUnit>();
    unit->SetUseDibSection(true);
    unit->Create(width, height, 24);
    Width = width;
    Height = height;
    BackBuffer = std::move(unit);
}

bool TDIBBox::ProbeGlyphs() {
    if (!BackBuffer) return false;
    // Only the size of the ideographic space's grey outline is asked for: a
    // machine without anti-aliased outlines fails here and gets plain text.
    std::unique_ptr<platform::FontFace> face = Glyphs ? Glyphs->OpenFont(Font->Name, Font->Height) : nullptr;
    // With no buffer given, the call returns the size needed, and a negative result means failure.
    // Success leaves GlyphMode as it was; only a failed probe clears it.
    platform::GlyphMetrics metrics;
    if (!face || face->GetGlyphOutline(IdeographicSpace, platform::GlyphFormat::Gray, GlyphMatrix, metrics,
                                       nullptr, 0) < 0) {
        GlyphMode = false;
        return false;
    }
    return true;
}

void TDIBBox::PresentDirty(platform::DeviceContext& dc) {
    if (!BackBuffer) return;
    TDIBUnit& b = *BackBuffer;
    // The edges are inclusive, so a right edge below the left one means that nothing was marked.
    if (b.DirtyRight < b.DirtyLeft) return;
    // The copy starts at the rectangle's corner moved onto the screen but
    // keeps the rectangle's whole width, so a rectangle reaching left of the
    // screen copies more than it marked; the window cuts what lies outside.
    const std::int64_t w = std::min<std::int64_t>(std::int64_t{b.DirtyRight} - b.DirtyLeft + 1, Width);
    // Like the width, computed in 64 bits because the span of two extreme edges does not fit in
    // 32. For the width, edges of -10 and 29 give 40 columns, copied from column 0 to 39.
    const std::int64_t h = std::min<std::int64_t>(std::int64_t{b.DirtyBottom} - b.DirtyTop + 1, Height);
    const std::int32_t x = std::max(b.DirtyLeft, 0);
    const std::int32_t y = std::max(b.DirtyTop, 0);
    if (w > 0 && h > 0)
        dc.DrawDibRect(x, y, static_cast<int>(w), static_cast<int>(h), ViewOf(b), x, y);
    // Reset even when nothing was left to copy, so a rectangle that cannot be shown is not tried
    // again.
    b.ResetDirty();
}

// No unit means the back buffer. Its dirty rectangle is left alone, so the next PresentDirty still
// copies what was marked.
void TDIBBox::Present(platform::DeviceContext& dc, const TDIBUnit* unit) {
    if (Height == 0) return;
    if (!unit) unit = BackBuffer.get();
    // The copy is taken from the unit's own device context; a unit in plain
    // memory has none.
    if (!unit || !unit->DC || !unit->Pixels) return;
    dc.DrawDibRect(0, 0, Width, Height, ViewOf(*unit), 0, 0);
}

// The pointer stays valid while the list grows, because the list holds owning pointers; it dies
// with FreeUnit or the box.
TDIBUnit* TDIBBox::NewUnit(std::int32_t width, std::int32_t height, std::string_view name) {
    auto unit = std::make_unique<TDIBUnit>();
    unit->Create(width, height, 24);
    unit->Name = name;
    Units.push_back(std::move(unit));
    return Units.back().get();
}

// Present refuses a unit without a device context, so a unit meant for it is made here rather than
// by NewUnit.
TDIBUnit* TDIBBox::NewDibUnit(std::int32_t width, std::int32_t height, std::string_view name) {
    auto unit = std::make_unique<TDIBUnit>();
    unit->SetUseDibSection(true);
    unit->Create(width, height, 24);
    unit->Name = name;
    Units.push_back(std::move(unit));
    return Units.back().get();
}

// The unit is listed and returned whatever the read gave, so a non-null result does not show that
// the image was loaded.
TDIBUnit* TDIBBox::LoadUnit(platform::FileHandle handle, std::string_view name) {
    auto unit = std::make_unique<TDIBUnit>();
    unit->LoadFromFile(handle);
    unit->Name = name;
    Units.push_back(std::move(unit));
    return Units.back().get();
}

TDIBUnit* TDIBBox::LoadUnitSized(platform::FileHandle handle, std::uint32_t size, std::string_view name) {
    auto unit = std::make_unique<TDIBUnit>();
    unit->LoadFromFileSized(handle, size);
    unit->Name = name;
    Units.push_back(std::move(unit));
    return Units.back().get();
}

void TDIBBox::FreeUnit(TDIBUnit* unit) {
    if (!unit) return;
    // Compares addresses only, so a pointer that is not in Units, such as a picture's, is ignored
    // without being followed.
    const auto it = std::find_if(Units.begin(), Units.end(), [unit](const auto& u) { return u.get() == unit; });
    if (it != Units.end()) Units.erase(it);
}

void TDIBBox::CopyUnit(TDIBUnit* dst, TDIBUnit* src) {
    src = Resolve(src);
    if (!dst || !src || dst == src) return;
    // The copy is one block of raw bytes, so the sizes and depths must match. Palettes are not
    // copied and no dirty rectangle is marked.
    if (dst->Width != src->Width || dst->Height != src->Height || dst->GetBitCount() != src->GetBitCount())
        return;
    if (!dst->Pixels || !src->Pixels) return;
    // A 24-bit unit of 5 by 2 with a stride of 16 needs 32 bytes, which both buffers must hold.
    const std::size_t bytes = static_cast<std::size_t>(src->Stride) * static_cast<std::size_t>(src->Height);
    if (bytes > src->PixelBytes || bytes > dst->PixelBytes) return;
    std::memcpy(dst->Pixels, src->Pixels, bytes);
}

// Pictures live in their own list: FindPicture sees them and FreeUnit does not. The handle is
// closed by the loader, so the caller must not use it again.
TDIBUnit* TDIBBox::LoadPicture(platform::FileHandle handle, std::string_view name) {
    auto unit = std::make_unique<TDIBUnit>();
    unit->LoadFromFileAndClose(handle);
    unit->X = 0;
    unit->Y = 0;
    unit->Name = platform::SjisUpperCase(name);
    Pictures.push_back(std::move(unit));
    return Pictures.back().get();
}

TDIBUnit* TDIBBox::LoadPictureFile(std::string_view path) {
    const platform::FileHandle handle = platform::FileOpenRead(path);
    if (handle == platform::NoFileHandle) return nullptr;
    // The picture is stored under the last part of the path alone, so files of the same name in
    // different folders share one name.
    const std::vector<std::string> parts = platform::SplitGamePath(path);
    return LoadPicture(handle, parts.empty() ? std::string_view{} : std::string_view{parts.back()});
}

// The earliest loaded picture wins, so a later one of the same name stays hidden until the list is
// cleared.
TDIBUnit* TDIBBox::FindPicture(std::string_view name) const {
    for (const auto& unit : Pictures)
        if (platform::SjisSameText(unit->Name, name)) return unit.get();
    return nullptr;
}

// Ends every pointer that LoadPicture and FindPicture gave out.
void TDIBBox::ClearPictures() { Pictures.clear(); }
