/*
 * Finds a font file that covers Japanese for a face name through fontconfig, opens it with
 * FreeType and renders single characters in the game's outline formats. OpenFont asks Library for
 * the match and then for the opened face, adds an FT_Size of its own and hands both to a
 * FreeTypeFace. The rasteriser and its fonts share the Library, which owns the opened faces and
 * remembers earlier matches. Fonts of different sizes work on one FT_Face, so GetGlyphOutline
 * activates its size and sets its transform before loading, and copies the bitmap out before it
 * returns.
 */
#include "platform/FreeTypeGlyphs.h"

#include "platform/ShiftJis.h"
#include "platform/SjisCodes.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <utility>

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SIZES_H
#include FT_TRUETYPE_TABLES_H

namespace platform {

namespace {

// An empty File marks a name for which no font was found.
struct FontMatch {
    std::string File;
    int Index = 0;
    std::string Family;
};

// The Windows faces the game names, and the fonts that stand in for them.
struct FaceAlias {
    const char* Windows;
    const char* Family;
};
constexpr FaceAlias FaceAliases[] = {
    {"ＭＳ ゴシック", "IPAGothic"},
    {"ＭＳ 明朝", "IPAMincho"},
    {"ＭＳ Ｐゴシック", "IPAPGothic"},
};

// The string belongs to the pattern, so it is copied before the caller destroys the pattern.
std::string PatternString(FcPattern* pattern, const char* object) {
    FcChar8* value = nullptr;
    if (FcPatternGetString(pattern, object, 0, &value) != FcResultMatch || !value) return {};
    return reinterpret_cast<const char*>(value);
}

// fontconfig returns its nearest font even when that font lacks the language asked for, so the
// match itself has to be checked.
bool SupportsJapanese(FcPattern* pattern) {
    FcLangSet* langs = nullptr;
    if (FcPatternGetLangSet(pattern, FC_LANG, 0, &langs) != FcResultMatch || !langs) return false;
    return FcLangSetHasLang(langs, reinterpret_cast<const FcChar8*>("ja")) == FcLangEqual;
}

} // namespace

struct FreeTypeRasteriser::Library {
    FT_Library Ft = nullptr;
    FcConfig* Config = nullptr;
    // Find hands out pointers to these entries; a map keeps them valid while others are added.
    std::map<std::string, FontMatch> Matches; // by Shift-JIS face name
    // Keyed by file and index within the file, so that two names leading to the same font share
    // one face.
    std::map<std::pair<std::string, int>, FT_Face> Faces;

    // A failed start leaves a null pointer, which Match and Open test, so that OpenFont returns
    // null.
    Library() {
        if (FT_Init_FreeType(&Ft) != 0) Ft = nullptr;
        Config = FcInitLoadConfigAndFonts();
    }

    ~Library() {
        // Faces go before the library, because FT_Done_FreeType frees the faces still open and
        // would leave these pointers dangling.
        for (auto& [key, face] : Faces) FT_Done_Face(face);
        if (Ft) FT_Done_FreeType(Ft);
        if (Config) FcConfigDestroy(Config);
    }

    // fontconfig's best match for a family (none: any) among the fonts
    // that cover Japanese.
    bool Match(const std::string& family, FontMatch& out) {
        if (!Config) return false;
        FcPattern* pattern = FcPatternCreate();
        if (!pattern) return false;
        if (!family.empty())
            FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
        FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>("ja"));
        // FcFontMatch expects a pattern that has been through both the configuration's
        // substitutions and the defaults.
        FcConfigSubstitute(Config, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult result = FcResultNoMatch;
        FcPattern* match = FcFontMatch(Config, pattern, &result);
        FcPatternDestroy(pattern);
        if (!match) return false;
        bool ok = SupportsJapanese(match);
        if (ok) {
            out.File = PatternString(match, FC_FILE);
            out.Family = PatternString(match, FC_FAMILY);
            int index = 0;
            if (FcPatternGetInteger(match, FC_INDEX, 0, &index) != FcResultMatch) index = 0;
            out.Index = index;
            ok = !out.File.empty();
        }
        FcPatternDestroy(match);
        return ok;
    }

    // Misses are remembered as well as matches, so fontconfig is searched for a name only the
    // first time it is asked for.
    const FontMatch* Find(std::string_view faceName) {
        const std::string key(faceName);
        auto it = Matches.find(key);
        if (it != Matches.end()) return it->second.File.empty() ? nullptr : &it->second;
        std::string family;
        for (const FaceAlias& alias : FaceAliases)
            if (faceName == alias.Windows) family = alias.Family;
        if (family.empty()) family = SjisToUtf8(faceName);
        FontMatch match;
        // A face that only exists without Japanese (an alias of a Latin font)
        // gives way to the best Japanese font.
        if (!Match(family, match) && !Match({}, match)) match = FontMatch{};
        // When both searches fail the entry is a cleared FontMatch, so nothing half filled by
        // Match is kept.
        const FontMatch& stored = Matches.emplace(key, std::move(match)).first->second;
        return stored.File.empty() ? nullptr : &stored;
    }

    FT_Face Open(const FontMatch& match) {
        const auto key = std::make_pair(match.File, match.Index);
        auto it = Faces.find(key);
        if (it != Faces.end()) return it->second;
        FT_Face face = nullptr;
        if (!Ft || FT_New_Face(Ft, match.File.c_str(), match.Index, &face) != 0) return nullptr;
        // GetGlyphOutline looks characters up by Unicode, so a face with no charmap selected and
        // no Unicode one to select is refused. A refused face is not cached and is tried again
        // next time.
        if (!face->charmap && FT_Select_Charmap(face, FT_ENCODING_UNICODE) != 0) {
            FT_Done_Face(face);
            return nullptr;
        }
        Faces.emplace(key, face);
        return face;
    }
};

namespace {

// With a negative pitch the buffer starts at the bottom row, so the top one lies rows - 1 strides
// further on. Adding pitch then steps down the glyph in either case. The bitmap must have at least
// one row.
const std::uint8_t* TopRow(const FT_Bitmap& bitmap) {
    const std::ptrdiff_t pitch = bitmap.pitch;
    return pitch >= 0 ? bitmap.buffer : bitmap.buffer + (bitmap.rows - 1) * -pitch;
}

// The one-bit renderer gives a space a box of one empty pixel; a glyph
// without ink is blank in both formats.
bool HasInk(const FT_Bitmap& bitmap) {
    if (bitmap.width == 0 || bitmap.rows == 0 || !bitmap.buffer) return false;
    const std::size_t used = bitmap.pixel_mode == FT_PIXEL_MODE_MONO ? (bitmap.width + 7) / 8 : bitmap.width;
    const std::uint8_t* top = TopRow(bitmap);
    for (unsigned y = 0; y < bitmap.rows; ++y) {
        const std::uint8_t* row = top + static_cast<std::ptrdiff_t>(y) * bitmap.pitch;
        if (std::any_of(row, row + used, [](std::uint8_t v) { return v != 0; })) return true;
    }
    return false;
}

// The face's active size, transform and glyph slot are common to all fonts on that face, so calls
// on such fonts must not overlap.
class FreeTypeFace final : public FontFace {
public:
    FreeTypeFace(std::shared_ptr<FreeTypeRasteriser::Library> lib, FT_Face face, FT_Size size,
                 const TextMetrics& metrics)
        : Lib(std::move(lib)), Face(face), Size(size), Metrics(metrics) {}

    // The size is released while Lib is still held, since the members are destroyed only after
    // this body; the face stays open for other fonts.
    ~FreeTypeFace() override { FT_Done_Size(Size); }

    const TextMetrics& GetTextMetrics() const override { return Metrics; }

    std::int32_t GetGlyphOutline(std::uint16_t code, GlyphFormat format, const GlyphMatrix& matrix,
                                 GlyphMetrics& metrics, std::uint8_t* buffer,
                                 std::size_t size) override {
        const char32_t unicode = SjisCodeToUnicode(code);
        if (unicode == 0) return -1;
        if (FT_Activate_Size(Size) != 0) return -1;
        // Both 16.16, and the face is shared by every size: set every time.
        FT_Matrix transform{matrix.eM11, matrix.eM21, matrix.eM12, matrix.eM22};
        // FT_Matrix lists xx, xy, yx, yy, so eM21 carries y into x and eM12 carries x into y. The
        // transform applies to the advance as well as to the outline.
        FT_Set_Transform(Face, &transform, nullptr);
        const bool mono = format == GlyphFormat::Mono;
        const FT_UInt index = FT_Get_Char_Index(Face, unicode);
        // Embedded bitmaps are skipped so that there is always an outline to transform and render.
        const FT_Int32 flags = FT_LOAD_NO_BITMAP | (mono ? FT_LOAD_TARGET_MONO : FT_LOAD_TARGET_NORMAL);
        if (FT_Load_Glyph(Face, index, flags) != 0) return -1;
        FT_GlyphSlot slot = Face->glyph;
        if (FT_Render_Glyph(slot, mono ? FT_RENDER_MODE_MONO : FT_RENDER_MODE_NORMAL) != 0) return -1;
        const FT_Bitmap& bitmap = slot->bitmap;
        // The copying below relies on one bit or one byte a pixel, so another layout is refused.
        if (bitmap.pixel_mode != (mono ? FT_PIXEL_MODE_MONO : FT_PIXEL_MODE_GRAY)) return -1;

        GlyphMetrics m;
        // Advances are in 64ths of a pixel; adding 32 rounds to the nearest pixel. An advance of
        // 800 (12.5 pixels) gives 832 >> 6 = 13.
        m.gmCellIncX = static_cast<std::int16_t>((slot->advance.x + 32) >> 6);
        m.gmCellIncY = static_cast<std::int16_t>((slot->advance.y + 32) >> 6);
        if (!HasInk(bitmap)) {
            metrics = m; // a blank glyph has an empty box
            return 0;
        }
        m.gmBlackBoxX = bitmap.width;
        m.gmBlackBoxY = bitmap.rows;
        m.gmptGlyphOrigin = {slot->bitmap_left, slot->bitmap_top};
        metrics = m;

        const std::size_t rowBytes = GlyphRowBytes(format, bitmap.width);
        const std::size_t total = rowBytes * bitmap.rows;
        if (total > 0x7FFFFFFF) return -1;
        if (buffer) {
            // HasInk has ruled out a width of 0, so rowBytes is not 0. A grey glyph 10 pixels wide
            // takes 12 bytes a row, and a 40-byte buffer gets 3 rows.
            const std::size_t rows = std::min<std::size_t>(bitmap.rows, size / rowBytes);
            const std::ptrdiff_t pitch = bitmap.pitch;
            const std::uint8_t* top = TopRow(bitmap);
            const std::size_t used = mono ? (bitmap.width + 7) / 8 : bitmap.width;
            // With 256 levels the divisor is 255, and half of it is added to round: 255 becomes 64
            // and 128 becomes 32.
            const int grays = bitmap.num_grays > 1 ? bitmap.num_grays - 1 : 255;
            for (std::size_t y = 0; y < rows; ++y) {
                const std::uint8_t* src = top + static_cast<std::ptrdiff_t>(y) * pitch;
                std::uint8_t* dst = buffer + y * rowBytes;
                std::memset(dst + used, 0, rowBytes - used);
                if (mono) {
                    // Both sides keep the leftmost pixel in the high bit. At a width of 10 the
                    // mask is 0xFF00 >> 2, cut to 0xC0, which keeps the last two pixels.
                    std::memcpy(dst, src, used);
                    // Bits past the width stay clear whatever the renderer left there.
                    if (bitmap.width % 8)
                        dst[used - 1] &= static_cast<std::uint8_t>(0xFF00 >> (bitmap.width % 8));
                } else {
                    // FreeType's 256 levels become the 65 of the game's outlines.
                    for (std::size_t x = 0; x < used; ++x)
                        dst[x] = static_cast<std::uint8_t>((src[x] * 64 + grays / 2) / grays);
                }
            }
        }
        // The full size is returned even when the buffer was null or took fewer rows.
        return static_cast<std::int32_t>(total);
    }

private:
    std::shared_ptr<FreeTypeRasteriser::Library> Lib;
    FT_Face Face;
    FT_Size Size;
    TextMetrics Metrics;
};

// Converts font units to pixels, rounded to nearest: 500 units at 24 pixels and 1000 units per em
// give 12.
std::int32_t Scaled(long units, std::int32_t pixels, long unitsPerEm) {
    if (unitsPerEm <= 0) return 0;
    return static_cast<std::int32_t>(std::lround(static_cast<double>(units) * pixels / unitsPerEm));
}

} // namespace

FreeTypeRasteriser::FreeTypeRasteriser() : Lib(std::make_shared<Library>()) {}
FreeTypeRasteriser::~FreeTypeRasteriser() = default;

std::unique_ptr<FontFace> FreeTypeRasteriser::OpenFont(std::string_view faceName,
                                                       std::int32_t height) {
    const FontMatch* match = Lib->Find(faceName);
    if (!match) return nullptr;
    FT_Face face = Lib->Open(*match);
    if (!face) return nullptr;
    FT_Size size = nullptr;
    if (FT_New_Size(face, &size) != 0) return nullptr;
    const std::int32_t pixels = FontPixelHeight(height);
    // FT_Set_Pixel_Sizes changes the face's active size, so the new one is activated first;
    // otherwise another font's size would be altered.
    if (FT_Activate_Size(size) != 0 ||
        FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixels)) != 0) {
        FT_Done_Size(size);
        return nullptr;
    }
    // The cell is made exactly the pixel height: ascent and descent share it
    // in the font's own proportion, and there is no leading.
    TextMetrics metrics;
    metrics.tmHeight = pixels;
    const long ascender = face->ascender, descender = face->descender;
    // The descender is normally negative, so this is the full extent. With 880 and -120 at 24
    // pixels the ascent is 21.12, rounded to 21, and the descent gets the other 3.
    const long span = ascender - descender;
    metrics.tmAscent = span > 0 ? static_cast<std::int32_t>(std::lround(
                                      static_cast<double>(ascender) * pixels / span))
                                : pixels - pixels / 5;
    // Keeps both parts from going negative while they still add up to the height, even with odd
    // font values.
    metrics.tmAscent = std::clamp(metrics.tmAscent, 0, pixels);
    metrics.tmDescent = pixels - metrics.tmAscent;
    // The table belongs to the face and may be absent; the average width is then half the height.
    const TT_OS2* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    metrics.tmAveCharWidth = os2 && os2->xAvgCharWidth > 0
                                 ? Scaled(os2->xAvgCharWidth, pixels, face->units_per_EM)
                                 : pixels / 2;
    metrics.tmMaxCharWidth = Scaled(face->max_advance_width, pixels, face->units_per_EM);
    return std::make_unique<FreeTypeFace>(Lib, face, size, metrics);
}

// Shares Find's cache with OpenFont but does not open the font, so a name can be reported here
// even if its file cannot be opened.
std::string FreeTypeRasteriser::FamilyFor(std::string_view faceName) {
    const FontMatch* match = Lib->Find(faceName);
    return match ? match->Family : std::string();
}

std::string FreeTypeRasteriser::FileFor(std::string_view faceName) {
    const FontMatch* match = Lib->Find(faceName);
    return match ? match->File : std::string();
}

} // namespace platform
