#pragma once

#include "platform/Glyphs.h"

#include <memory>
#include <string>
#include <string_view>

namespace platform {

// The real glyph service: fontconfig finds the font file for a face name and
// FreeType renders it. The Windows faces of the game map to the IPA fonts
// ("ＭＳ ゴシック" to IPAGothic, "ＭＳ 明朝" to IPAMincho, "ＭＳ Ｐゴシック" to
// IPAPGothic); any other face to fontconfig's best Japanese match. Font files
// are opened once and shared by every size.
class FreeTypeRasteriser final : public GlyphRasteriser {
public:
    FreeTypeRasteriser();
    ~FreeTypeRasteriser() override;
    FreeTypeRasteriser(const FreeTypeRasteriser&) = delete;
    FreeTypeRasteriser& operator=(const FreeTypeRasteriser&) = delete;

    std::unique_ptr<FontFace> OpenFont(std::string_view faceName, std::int32_t height) override;

    // The family (UTF-8) and file of the font a face name maps to; empty when
    // none is found.
    std::string FamilyFor(std::string_view faceName);
    std::string FileFor(std::string_view faceName);

    struct Library;

private:
    // Shared with the fonts, which may outlive the rasteriser.
    std::shared_ptr<Library> Lib;
};

} // namespace platform
