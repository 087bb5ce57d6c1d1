/*
 * Places and draws Shift-JIS text, with the cursor, row and target kept in the layout that is
 * passed from call to call. BeginText puts the cursor on a row and stores the text pointer;
 * BeginDraw checks that cursor and opens a drawing sequence, in which DrawChar draws a character
 * and moves the cursor on, until EndDraw closes it. DrawText runs such a sequence over the stored
 * text and skips the control marks in it. DrawString stands apart: it takes its own text, starts
 * from the layout's origin and leaves the cursor alone.
 */
#include "graphics/DibBox.h"

#include "graphics/FontCash.h"
#include "graphics/TextLayout.h"
#include "platform/ShiftJis.h"

#include <algorithm>
#include <cstring>

namespace {

// For this code and the next, DrawChar moves the cursor and looks up no glyph.
constexpr std::uint16_t Space = 0x20;
constexpr std::uint16_t IdeographicSpace = 0x8140;
// The letters a small-letter sequence may hold: full-width Latin, hiragana
// and katakana.
constexpr std::uint16_t FirstLetter = 0x8260;
constexpr std::uint16_t LastLetter = 0x839F;
// The closing '>' uses up one pass of DrawText's loop, so a sequence of up to 30 letters is
// skipped together with its '>'.
constexpr int MaxLetters = 31;

// Zero does not count: "<10" opens no sequence, and DrawText stops at it.
bool IsSequenceDigit(std::uint8_t b) { return b >= '1' && b <= '9'; }

// Unsigned bytes keep lead bytes above 0x7F positive, so they combine into a character code
// without sign extension.
const std::uint8_t* Bytes(const char* text) { return reinterpret_cast<const std::uint8_t*>(text); }

} // namespace

// Counts two-byte characters and steps over single bytes: "AB" followed by two kanji gives 2.
std::int32_t TDIBBox::CountChars(const char* text) {
    if (!text) return 0;
    std::int32_t count = 0;
    for (const std::uint8_t* p = Bytes(text); *p;) {
        if (!platform::IsSjisLeadByte(*p)) {
            ++p;
            continue;
        }
        // A lead byte without its trail is no character.
        if (p[1] == 0) break;
        ++count;
        p += 2;
    }
    return count;
}

// The text is not copied, so it must stay alive until DrawText has run.
void TDIBBox::BeginText(tagTXTLAYOUT* layout, std::int32_t row, const char* text) {
    if (!layout) return;
    std::int32_t x = layout->OriginX, y = layout->OriginY;
    if (layout->FrameUnit) {
        x += layout->FrameX;
        y += layout->FrameY;
    }
    layout->LineStartX = x;
    if (row < 0) row = 0;
    if (row >= layout->Rows) row = layout->Rows - 1;
    // A layout without rows still begins on row 0, never above its origin.
    if (row < 0) row = 0;
    layout->Row = row;
    // The font height is subtracted, so a negative one widens the pitch: a gap of 4 and a height
    // of -24 set rows 28 apart, and row 2 starts 56 below y.
    layout->CursorY = y + row * (layout->LineGap - layout->LayoutFont.Height);
    layout->LineChars = 0;
    layout->TextLength = CountChars(text);
    layout->CurrentText = text;
    layout->TextColour = 15;
    layout->CursorX = AlignedX(*layout, x, layout->TextLength, true);
}

// Rows is not consulted here, so Row can pass the layout's last row; a later BeginDraw still
// refuses a cursor below the target.
void TDIBBox::NewLine(tagTXTLAYOUT* layout) {
    if (!layout) return;
    ++layout->Row;
    layout->LineChars = 0;
    // This start was saved before alignment, so what AlignedX returned applies to the first row
    // alone.
    layout->CursorX = layout->LineStartX;
    layout->CursorY += layout->LineGap - layout->LayoutFont.Height;
}

// The offsets stay in the cursor even when a later check fails, so a second try must not pass them
// again.
bool TDIBBox::BeginDraw(TDIBUnit* target, tagTXTLAYOUT* layout, std::int32_t dx, std::int32_t dy) {
    if (!BackBuffer || !layout) return false;
    target = Resolve(target);
    layout->CursorX += dx;
    layout->CursorY += dy;
    // The start alone is tested, not the extent of the text: a cursor left of the target is
    // refused even if later characters would reach into it.
    if (layout->CursorX < 0 || layout->CursorY < 0 || layout->CursorX >= target->Width ||
        layout->CursorY >= target->Height)
        return false;
    platform::FontFace* face = LayoutFace(layout);
    if (!face) return false;
    layout->DrawTarget = target;
    // The text output draws transparently and one character at a time, so
    // there is no background mode or character extra to set.
    layout->SavedFont = face;
    return true;
}

// Without SavedFont, DrawChar returns 0 at once, so the sequence has to be opened again by
// BeginDraw.
void TDIBBox::EndDraw(tagTXTLAYOUT* layout) {
    if (!layout) return;
    layout->SavedFont = nullptr;
}

std::int32_t TDIBBox::DrawChar(tagTXTLAYOUT* layout, std::uint16_t code) {
    if (!layout || !layout->SavedFont) return 0;
    const std::int32_t x = layout->CursorX;
    const std::int32_t y = layout->CursorY - layout->FontDescent;
    std::int32_t advance = layout->FontCellWidth + layout->CharGap;
    DrawColour = layout->TextColour;
    if (code < 0x100) {
        // The gap is halved along with the cell: a cell of 24 and a gap of 2 advance 26 for a
        // two-byte character and 13 for a single-byte one.
        advance /= 2;
        if (code == Space) {
            layout->CursorX += advance;
            return advance;
        }
    } else if (code == IdeographicSpace) {
        layout->CursorX += advance;
        return advance;
    }

    TDIBUnit* target = layout->DrawTarget;
    if (GlyphMode) {
        platform::GlyphMetrics metrics;
        if (layout->LayoutFontCash) {
            CurrentGlyph = layout->LayoutFontCash->GetGlyph(code, metrics);
            // A glyph with an empty black box has no pixels, so its size is given as 0.
            CurrentGlyphBytes =
                metrics.gmBlackBoxX && metrics.gmBlackBoxY ? layout->LayoutFontCash->BoxSize() : 0;
        } else {
            // Nothing is cached for such a layout: it is drawn in the
            // compositor's font through the glyph buffer.
            CurrentGlyph = GlyphBuffer.get();
            CurrentGlyphBytes = GlyphBufferSize;
            if (!FontCash || !FontCash->Rasterize(code, metrics, GlyphBuffer.get(), GlyphBufferSize))
                metrics = platform::GlyphMetrics{};
        }
        const std::int32_t cell = layout->FontCellHeight;
        // The four copies come first, so that the character drawn afterwards lies on top of them.
        if (Shadow) {
            DrawColour = layout->ShadowColour;
            BlitGlyph(metrics, target, x + 1, y, cell);
            BlitGlyph(metrics, target, x, y + 1, cell);
            BlitGlyph(metrics, target, x - 1, y, cell);
            BlitGlyph(metrics, target, x, y - 1, cell);
        }
        DrawColour = layout->TextColour;
        std::int32_t result;
        if (TwoColour) {
            OutlineColour = layout->OutlineColour;
            result = BlitGlyphTwoColour(metrics, target, x, y, cell);
        } else {
            result = BlitGlyph(metrics, target, x, y, cell);
        }
        // The cursor has not moved yet, so the next character takes the place of the failed one.
        if (result < 0) return 0;
    } else {
        // The cell of the character and the shadow copies right of and below it.
        if (target == BackBuffer.get())
            BackBuffer->AddDirty(x, y, 1 + layout->FontCellHeight, 1 + layout->FontCellHeight);
        platform::FontFace& face = *layout->SavedFont;
        const std::int32_t shadow = layout->ShadowColour;
        // An index outside 0 to 15 falls back to entry 15, which keeps the table read in range.
        const std::uint32_t shadowRef = ColourRefs()[shadow >= 0 && shadow < 16 ? shadow : 15];
        if (Shadow) {
            TextOutput(target, face, x + 1, y + 1, code, shadowRef);
            TextOutput(target, face, x, y + 1, code, shadowRef);
        }
        const std::uint32_t textRef = ColourRefs()[DrawColour >= 0 && DrawColour < 16 ? DrawColour : 15];
        TextOutput(target, face, x, y, code, textRef);
    }
    layout->CursorX += advance;
    return advance;
}

// The cursor is left behind the last character, so drawing the same text again in its place needs
// a new BeginText.
void TDIBBox::DrawText(TDIBUnit* target, tagTXTLAYOUT* layout) {
    if (!layout || !layout->CurrentText) return;
    if (!BeginDraw(target, layout, 0, 0)) return;
    const std::uint8_t* p = Bytes(layout->CurrentText);
    while (*p) {
        const std::uint8_t b = *p;
        if (platform::IsSjisLeadByte(b)) {
            if (p[1] == 0) break;
            ++layout->LineChars;
            DrawChar(layout, static_cast<std::uint16_t>(b << 8 | p[1]));
            p += 2;
        } else if ((b == '/' && (p[1] == 'c' || p[1] == 'p')) || (b == '[' && p[1] == 'L')) {
            // Just the mark is skipped, not what follows it: "[Lab]" draws "ab", the bracket being
            // dropped below.
            p += 2;
        } else if (b == ']') {
            ++p;
        } else if (b == '<') {
            // A small-letter sequence: drawn by the typewriter, not here.
            if (!IsSequenceDigit(p[1]) || !IsSequenceDigit(p[2])) break;
            p += 3;
            bool ended = false;
            for (int letters = 0; letters < MaxLetters; ++letters) {
                // Text that ends inside the sequence, or on half a pair, ends the drawing;
                // stepping on by two could pass the terminating zero.
                if (*p == 0 || (*p != '>' && p[1] == 0)) {
                    ended = true;
                    break;
                }
                if (*p == '>') {
                    ++p;
                    break;
                }
                const auto letter = static_cast<std::uint16_t>(p[0] << 8 | p[1]);
                // The pair is consumed before it is tested, so a code outside the range ends the
                // sequence and is not drawn either.
                p += 2;
                if (letter < FirstLetter || letter > LastLetter) break;
            }
            if (ended) break;
        } else {
            DrawChar(layout, b);
            ++p;
        }
    }
    EndDraw(layout);
}

// The frame is drawn first so that the text lies over it, at the same FrameX and FrameY that
// BeginText added to the cursor.
void TDIBBox::DrawLayout(TDIBUnit* target, tagTXTLAYOUT* layout) {
    if (!layout) return;
    if (layout->FrameUnit) Draw(target, layout->FrameUnit, layout->FrameX, layout->FrameY);
    DrawText(target, layout);
}

std::int32_t TDIBBox::DrawLetters(tagTXTLAYOUT*, const char*) { return -1; }

void TDIBBox::DrawString(TDIBUnit* target, tagTXTLAYOUT* layout, const char* text) {
    if (!BackBuffer || !layout) return;
    target = Resolve(target);
    platform::FontFace* face = LayoutFace(layout);
    if (!face || !text) return;
    // This is a byte count; halved for AlignedX, ten bytes count as 5 characters, whereas
    // CountChars leaves single bytes out.
    const std::int32_t length = static_cast<std::int32_t>(std::min<std::size_t>(std::strlen(text), 0x7FFFFFFF));
    // Placed in the target itself: no frame offset.
    std::int64_t x = AlignedX(*layout, layout->OriginX, length / 2, false);
    const std::int32_t y = layout->OriginY;
    if (x < 0 || y < 0 || x >= target->Width || y >= target->Height) return;
    const platform::GlyphFormat format = GlyphMode ? platform::GlyphFormat::Gray : platform::GlyphFormat::Mono;
    for (const std::uint8_t* p = Bytes(text); *p;) {
        std::uint16_t code = *p;
        if (platform::IsSjisLeadByte(*p)) {
            if (p[1] == 0) break;
            code = static_cast<std::uint16_t>(p[0] << 8 | p[1]);
            p += 2;
        } else {
            ++p;
        }
        platform::GlyphMetrics metrics;
        // The first call passes no buffer and just asks about the outline; a negative answer ends
        // the string here.
        if (face->GetGlyphOutline(code, format, GlyphMatrix, metrics, nullptr, 0) < 0) break;
        // An outline larger than the buffer brings only the rows that fit;
        // the blits read no further.
        face->GetGlyphOutline(code, format, GlyphMatrix, metrics, GlyphBuffer.get(), GlyphBufferSize);
        CurrentGlyph = GlyphBuffer.get();
        CurrentGlyphBytes = GlyphBufferSize;
        const std::int32_t at = static_cast<std::int32_t>(x);
        const std::int32_t result = GlyphMode ? BlitGrayGlyph(metrics, target, at, y, layout->FontCellHeight)
                                              : BlitMonoGlyph(metrics, target, at, y, layout->FontCellHeight);
        if (result < 0) break;
        // The sum is 64 bits wide, so a position past the 32-bit limit is noticed before the next
        // cast.
        x += metrics.gmCellIncX;
        if (x > 0x7FFFFFFF) break;
    }
}
