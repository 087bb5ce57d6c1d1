#pragma once

#include "graphics/DibInfo.h"
#include "graphics/DibUnit.h"
#include "graphics/Font.h"
#include "graphics/Rect.h"
#include "graphics/Shape.h"
#include "platform/DeviceContext.h"
#include "platform/Files.h"
#include "platform/Glyphs.h"
#include "platform/Random.h"

#include <array>
#include <cstdint>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct tagTXTLAYOUT;
class TFontCash;
class TMBF;
class TBal;
struct SOANM;

// Asks the processor for MMX and returns its feature bit (0x00800000), or 0.
// A value once found is kept and returned by later calls that find none.
int DetectMMX();
// The step behind it, given what the processor answered: the number of
// identification leaves and leaf 1's feature bits.
int KeepMMXBits(unsigned maxLeaf, unsigned leaf1Edx);

// The compositor: the one object all drawing of the game screen goes
// through. It owns the 24-bit back buffer, the work surfaces, the frame
// pictures, text layouts, image sets and bundles, the blend table and the
// text colours. A unit argument that is none means the back buffer.
class TDIBBox {
public:
    TDIBBox();
    ~TDIBBox();
    TDIBBox(const TDIBBox&) = delete;
    TDIBBox& operator=(const TDIBBox&) = delete;

    // --- Core (DibBox.cpp) ---

    std::int32_t Width = 0;
    std::int32_t Height = 0;
    std::vector<std::unique_ptr<TDIBUnit>> Units;
    platform::GlyphMatrix GlyphMatrix;
    const std::uint8_t* CurrentGlyph = nullptr;
    // Bytes readable behind CurrentGlyph: the glyph blits read no row past it.
    std::size_t CurrentGlyphBytes = 0;
    static constexpr std::size_t GlyphBufferSize = 4096;
    std::unique_ptr<std::uint8_t[]> GlyphBuffer;
    std::vector<std::unique_ptr<tagTXTLAYOUT>> Layouts;
    std::unique_ptr<TPen> ShapePen;
    std::unique_ptr<TBrush> ShapeBrush;
    std::int32_t CurrentLayoutIndex = -1;
    tagTXTLAYOUT* CurrentLayout = nullptr;
    // Held by the compositor itself, never in Layouts.
    std::unique_ptr<tagTXTLAYOUT> DefaultLayout;
    // Inclusive bounds of the last 32-bit picture the animation player drew.
    TRect MappedRect;
    std::array<std::uint8_t, 65> GrayGamma{};
    std::vector<std::unique_ptr<TDIBUnit>> Pictures;
    bool GlyphMode = false;
    bool Shadow = true;
    bool TwoColour = false;
    std::unique_ptr<TDIBUnit> BackBuffer;
    // Lent by the scenario player; not owned.
    TDIBUnit* Background = nullptr;
    std::unique_ptr<TFont> Font;
    // Bundles are shared with the animation players and counted: the list
    // holds one reference to each.
    std::vector<TBal*> Bals;
    std::vector<std::unique_ptr<TMBF>> Mbfs;
    // [a][b] = (a x b + 127) / 255: s over d at opacity a is
    // BlendTable[a][s] + BlendTable[255 - a][d], never above 255.
    std::uint8_t BlendTable[256][256];
    std::int32_t DrawColour = 15;
    std::int32_t OutlineColour = 0;
    // Shared with the layouts of the same face and height.
    std::shared_ptr<TFontCash> FontCash;
    // The glyph service, handed in by the owner (the game's FreeType one, or
    // a headless one in tests); it must outlive the compositor. Without one
    // no glyph can be had and no text is drawn.
    platform::GlyphRasteriser* Glyphs = nullptr;
    // The run's shared random generator (the owner points it at the one the
    // frame loop and the typing game draw from); the bundle animations'
    // random waits draw from it.
    platform::Random OwnRandom;
    platform::Random* Rng = &OwnRandom;

    // The 16 text colours as four-byte entries (blue, green, red, 0), and
    // the same colours as GDI colour values (red in the low byte). Colours
    // change only through the setters, which rebuild the values, so the two
    // tables never disagree.
    const std::array<PaletteEntry, 16>& Colours() const { return ColourTable; }
    const std::array<std::uint32_t, 16>& ColourRefs() const { return ColourRefTable; }
    void SetColour(int index, PaletteEntry colour);
    void SetColours(const std::array<PaletteEntry, 16>& colours);

    // The switch of the MMX cross-fade, and the call that sets it: on only
    // when asked for and the processor has MMX.
    bool UseMMX() const { return MMXEnabled; }
    void UseMMX(bool flag);
    // Where UseMMX asks for the feature; a test puts a processor without it here.
    int (*DetectFeature)() = DetectMMX;

    void Create(std::int32_t width, std::int32_t height);
    bool ProbeGlyphs();
    void PresentDirty(platform::DeviceContext& dc);
    void Present(platform::DeviceContext& dc, const TDIBUnit* unit = nullptr);

    TDIBUnit* NewUnit(std::int32_t width, std::int32_t height, std::string_view name);
    TDIBUnit* NewDibUnit(std::int32_t width, std::int32_t height, std::string_view name);
    TDIBUnit* LoadUnit(platform::FileHandle handle, std::string_view name);
    TDIBUnit* LoadUnitSized(platform::FileHandle handle, std::uint32_t size, std::string_view name);
    void FreeUnit(TDIBUnit* unit);
    void CopyUnit(TDIBUnit* dst, TDIBUnit* src);

    TDIBUnit* LoadPicture(platform::FileHandle handle, std::string_view name);
    TDIBUnit* LoadPictureFile(std::string_view path);
    TDIBUnit* FindPicture(std::string_view name) const;
    void ClearPictures();

    // --- Blits (DibBoxBlits.cpp) ---

    void Draw(TDIBUnit* dst, TDIBUnit* src, std::int32_t x, std::int32_t y);
    // At most w columns and h rows of the visible part; 0 draws nothing, a
    // negative limit is no limit.
    void DrawClipped(TDIBUnit* dst, TDIBUnit* src, std::int32_t x, std::int32_t y, std::int32_t w,
                     std::int32_t h);
    void DrawOpacity(TDIBUnit* dst, TDIBUnit* src, std::int32_t x, std::int32_t y,
                     std::int32_t opacity);
    void DrawHalf(TDIBUnit* dst, TDIBUnit* src, std::int32_t x, std::int32_t y);
    // rect: inclusive bounds, the same in src and dst.
    void DrawHalfPart(TDIBUnit* dst, TDIBUnit* src, TRect rect);
    void CopyRect(TDIBUnit* dst, std::int32_t dstX, std::int32_t dstY, TDIBUnit* src,
                  std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height);
    void DrawMapped(TDIBUnit* src, std::int32_t x, std::int32_t y);
    // colour: blue in bits 0-7, red in bits 8-15, green in bits 16-23.
    void DrawHLine(TDIBUnit* dst, std::int32_t x, std::int32_t y, std::int32_t count,
                   std::uint32_t colour);
    void Fill(TDIBUnit* dst, std::uint8_t red, std::uint8_t green, std::uint8_t blue);
    void Invert(TDIBUnit* dst);
    void RestoreMasked(TDIBUnit* dst, TDIBUnit* background, TDIBUnit* mask, std::int32_t x,
                       std::int32_t y);
    void DrawAlphaOver(TDIBUnit* dst, TDIBUnit* base, TDIBUnit* src, std::int32_t x,
                       std::int32_t y);
    // Only the rectangle's left and top are used.
    void CopyBack(TDIBUnit* save, TDIBUnit* from, TRect rect);
    void CopyAll(TDIBUnit* dst, TDIBUnit* src);
    static std::uint8_t* PixelAddress(const TDIBUnit* unit, std::int32_t x, std::int32_t y);
    bool Clip(TDIBUnit* dst, TDIBUnit* src, std::int32_t x, std::int32_t y);
    // rect: inclusive bounds of the part of src, placed at its own position.
    bool ClipRect(TDIBUnit* dst, TDIBUnit* src, TRect rect);

    // The workers behind the blits: units already resolved.
    void DrawAlphaUnit(TDIBUnit* dst, TDIBUnit* src, std::int32_t x, std::int32_t y,
                       std::int32_t w = -1, std::int32_t h = -1);
    void DrawCopyUnit(TDIBUnit* dst, TDIBUnit* src, std::int32_t x, std::int32_t y,
                      std::int32_t w = -1, std::int32_t h = -1);
    void DrawOpacityUnit(TDIBUnit* dst, TDIBUnit* src, std::int32_t x, std::int32_t y,
                         std::int32_t opacity);
    void DrawOpacityCopyUnit(TDIBUnit* dst, TDIBUnit* src, std::int32_t x, std::int32_t y);
    void DrawHalfUnit(TDIBUnit* dst, TDIBUnit* src, std::int32_t x, std::int32_t y);
    void DrawHalfPartUnit(TDIBUnit* dst, TDIBUnit* src, TRect rect);

    // --- Transitions and effects (DibBoxTransitions.cpp) ---

    // Modes 1 and 2 write every other pixel, as a checkerboard.
    void CrossFade(TDIBUnit* dst, TDIBUnit* src, TDIBUnit* old, std::int32_t x, std::int32_t y,
                   std::int32_t opacity, std::int32_t mode);
    void WipeRule(TDIBUnit* dst, TDIBUnit* src, TDIBUnit* old, TDIBUnit* rule,
                  std::int32_t threshold);
    void WipeRuleReverse(TDIBUnit* dst, TDIBUnit* src, TDIBUnit* old, TDIBUnit* rule,
                         std::int32_t threshold);
    void WipeRuleSoft(TDIBUnit* dst, TDIBUnit* src, TDIBUnit* old, TDIBUnit* rule,
                      std::int32_t offset);
    void Mosaic(TDIBUnit* dst, TDIBUnit* src, std::int32_t size);
    void ShiftRow(TDIBUnit* dst, TDIBUnit* src, std::int32_t row, std::int32_t offset);

    // --- Bundles and image sets (DibBoxLists.cpp) ---

    // A new bundle read from the handle (which the bundle closes), listed
    // under name and returned also when it could not be read; such a bundle
    // is never found by FindBal, so a later request reads it again.
    TBal* LoadBal(platform::FileHandle handle, std::string_view name);
    TBal* FindBal(std::string_view name) const;
    // A new image set read from the handle (closed by the set), named after
    // the last part of name, listed and returned whatever the load gave.
    TMBF* LoadMBF(std::string_view path, platform::FileHandle handle, std::string_view name);
    // Matches the last part of name, so the name LoadMBF was given finds it.
    TMBF* FindMBF(std::string_view name) const;
    void FreeMBF(TMBF* set);

    // --- Animation players (DibBoxAnim.cpp) ---

    bool StepAnim(SOANM* player);
    void ResetAnim(SOANM* player);
    void EraseAnim(SOANM* player);
    void DrawImage(TDIBUnit* target, TBal* bundle, std::int32_t image, std::int32_t x, std::int32_t y);
    void DrawPattern(TDIBUnit* target, TBal* bundle, std::int32_t pattern, std::int32_t x, std::int32_t y);
    void DrawPatternByName(TDIBUnit* target, TBal* bundle, std::string_view name, std::int32_t x,
                           std::int32_t y);
    void RestoreImage(TDIBUnit* target, TDIBUnit* source, TBal* bundle, std::int32_t image, std::int32_t x,
                      std::int32_t y);
    void RestorePatternByName(TDIBUnit* target, TDIBUnit* source, TBal* bundle, std::string_view name,
                              std::int32_t x, std::int32_t y);
    bool HitImage(TBal* bundle, std::int32_t image, std::int32_t x, std::int32_t y, std::int32_t px,
                  std::int32_t py);
    bool HitPattern(TBal* bundle, std::int32_t pattern, std::int32_t x, std::int32_t y, std::int32_t px,
                    std::int32_t py);
    std::int32_t HitPatternIndex(TBal* bundle, std::int32_t pattern, std::int32_t px, std::int32_t py);
    bool HitAnim(SOANM* player, std::int32_t px, std::int32_t py);

    // --- Text layouts (DibBoxLayouts.cpp) ---

    tagTXTLAYOUT* NewLayout();
    void SetDefaultFont(std::int32_t slots);
    void AttachFontCash(tagTXTLAYOUT* layout, std::int32_t slots);
    void SetLayoutFontName(tagTXTLAYOUT* layout, std::string_view name);
    void ClearGlyphs();
    void CalcLayoutRect(tagTXTLAYOUT* layout);
    void FreeLayouts();
    std::int32_t GetLayoutCount() const;
    tagTXTLAYOUT* GetLayout(std::int32_t i) const;
    tagTXTLAYOUT* FindLayout(std::string_view name) const;
    void SelectLayout(tagTXTLAYOUT* layout);
    std::int32_t ColumnX(const tagTXTLAYOUT* layout, std::int32_t column) const;
    std::int32_t RowY(const tagTXTLAYOUT* layout, std::int32_t row) const;
    // The layout's font as the glyph service opened it; none without a service.
    platform::FontFace* LayoutFace(tagTXTLAYOUT* layout);

    // --- Text drawing (DibBoxText.cpp) ---

    static std::int32_t CountChars(const char* text);
    void BeginText(tagTXTLAYOUT* layout, std::int32_t row, const char* text);
    void NewLine(tagTXTLAYOUT* layout);
    bool BeginDraw(TDIBUnit* target, tagTXTLAYOUT* layout, std::int32_t dx, std::int32_t dy);
    void EndDraw(tagTXTLAYOUT* layout);
    std::int32_t DrawChar(tagTXTLAYOUT* layout, std::uint16_t code);
    void DrawText(TDIBUnit* target, tagTXTLAYOUT* layout);
    void DrawLayout(TDIBUnit* target, tagTXTLAYOUT* layout);
    std::int32_t DrawLetters(tagTXTLAYOUT* layout, const char* letters);
    void DrawString(TDIBUnit* target, tagTXTLAYOUT* layout, const char* text);

    // --- Glyph blits (DibBoxGlyphBlits.cpp) ---

    // The glyph is CurrentGlyph (CurrentGlyphBytes long) in DrawColour; each
    // returns the glyph's left edge, or -1 when its top left lies outside
    // the target and nothing is drawn.
    std::int32_t BlitGlyph(const platform::GlyphMetrics& metrics, TDIBUnit* target, std::int32_t x,
                           std::int32_t y, std::int32_t cellHeight);
    std::int32_t BlitGlyphTwoColour(const platform::GlyphMetrics& metrics, TDIBUnit* target,
                                    std::int32_t x, std::int32_t y, std::int32_t cellHeight);
    std::int32_t BlitGrayGlyph(const platform::GlyphMetrics& metrics, TDIBUnit* target, std::int32_t x,
                               std::int32_t y, std::int32_t cellHeight);
    std::int32_t BlitMonoGlyph(const platform::GlyphMetrics& metrics, TDIBUnit* target, std::int32_t x,
                               std::int32_t y, std::int32_t cellHeight);
    // The plain text output that stands in where anti-aliased glyphs are not
    // used: the one-bit glyph of the code with its cell's top left at (x, y),
    // solid in the colour (a GDI colour value), into the target's pixels.
    void TextOutput(TDIBUnit* target, platform::FontFace& face, std::int32_t x, std::int32_t y,
                    std::uint16_t code, std::uint32_t colourRef);

    // --- Rounded rectangles (DibBoxShapes.cpp) ---

    void SetPen(std::int32_t style, std::int32_t width, std::uint32_t colour);
    void SetHollowBrush();
    // rect: left and top inside, right and bottom outside the shape, as the
    // window system draws it.
    void RoundRect(TRect rect, std::int32_t ellipseWidth, std::int32_t ellipseHeight);

private:
    TDIBUnit* Resolve(TDIBUnit* unit) const { return unit ? unit : BackBuffer.get(); }
    // The clipping step without its dirty-rectangle part: places the area
    // (sx, sy, w, h) of src at (x, y) of dst, cut to both units, and fills the
    // clip records. False when nothing is visible.
    bool ClipArea(TDIBUnit* dst, TDIBUnit* src, std::int64_t x, std::int64_t y, std::int64_t sx,
                  std::int64_t sy, std::int64_t w, std::int64_t h);
    // The dirty-rectangle part of the clipping step.
    void MarkClipped(TDIBUnit* dst);
    // The checks and the clipping step the rule wipes share; false when
    // nothing is to be drawn.
    bool BeginWipe(TDIBUnit* dst, TDIBUnit* src, TDIBUnit* old, TDIBUnit* rule, TRect& area);
    void WipeHard(TDIBUnit* dst, TDIBUnit* src, TDIBUnit* old, TDIBUnit* rule,
                  std::int32_t threshold, bool reverse);
    void RebuildColourRefs();
    // A colour index as the text gives it; one outside the table is colour 15.
    const PaletteEntry& TextColourAt(std::int32_t index) const;
    std::int32_t AlignedX(const tagTXTLAYOUT& layout, std::int32_t x0, std::int32_t n, bool typewriter) const;
    std::int32_t BlitCoverage(const platform::GlyphMetrics& metrics, TDIBUnit* target, std::int32_t x,
                              std::int32_t y, std::int32_t cellHeight, bool twoColour);

    std::array<PaletteEntry, 16> ColourTable{};
    std::array<std::uint32_t, 16> ColourRefTable{};
    bool MMXEnabled = false;
};
