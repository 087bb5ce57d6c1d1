/*
 * Draws message text into a layout and runs the waits that follow it. LineChars holds the place in
 * the text as a byte offset, so each TypeMessage call resumes where the last one stopped and, at a
 * code, may set Mode to a line or page wait. LineWait and PageWait then animate an icon and, in
 * auto mode, count down to end the wait themselves. SetupWaitIcons has to make the icons before
 * they can show, and erasing one also clears WaitBegun, which lets the next wait start its own
 * countdown. DrawTextLine and DrawTaggedText draw without the typing delay and add to the same
 * LinkWords list.
 */
#include "scenario/ScnPlay.h"

#include "graphics/Arcload.h"
#include "graphics/Bal.h"
#include "graphics/DibBox.h"
#include "graphics/DibUnit.h"
#include "graphics/Soanm.h"
#include "graphics/TextLayout.h"
#include "platform/ShiftJis.h"
#include "scenario/ScnButton.h"

#include <cstddef>
#include <cstring>

// The typewriter: one double-byte character a step at the message speed,
// the text codes, the line and page waits with their icons, and the two
// whole-text drawings that repeat a page.
//
// Every scanner here stops at the text's zero, whatever code it is in the
// middle of: a '/' or a lead byte right before the zero, letters or a link
// word cut by the end.

namespace {

// The AppendPosition of an empty page: 141, counted from the start of the window record and not
// from Stored.
constexpr std::uint32_t StoredStart = offsetof(tagWINDOWREC, Stored);
constexpr int MaxLetters = 31;
constexpr std::size_t LinkBufferSize = 128;
constexpr std::int16_t LinkColour = 5;

bool IsLead(std::uint8_t b) { return platform::IsSjisLeadByte(b); }
// A lead byte with its trail byte: a lead byte right before the zero is the
// end of the text, not a character.
bool IsDoubleByte(const std::uint8_t* p) { return IsLead(p[0]) && p[1] != 0; }
// The lead byte becomes the high byte: 0x82 0xA0 gives 0x82A0.
std::uint16_t Code(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] << 8 | p[1]); }
// In Shift-JIS these ranges take in the full-width Latin letters, hiragana and katakana.
// Full-width digits (from 0x824F) and kanji fall outside and so end an annotation.
bool IsAnnotationLetter(std::uint16_t code) {
    return (code >= 0x8260 && code <= 0x82FF) || (code >= 0x8340 && code <= 0x839F);
}

// Adds whole characters only: the 63rd brings the text to 126 bytes and the 64th is left out. The
// caller still draws it; only the stored word is cut.
void AppendLink(std::string& buffer, const std::uint8_t* p) {
    // The word's buffer holds 127 bytes and its zero.
    if (buffer.size() + 2 <= LinkBufferSize - 1) buffer.append(reinterpret_cast<const char*>(p), 2);
}

} // namespace

// Returns where reading goes on after a tag's annotation, which is passed over undrawn. The result
// is at most the text's zero, never beyond it, so callers can go on reading from it.
const std::uint8_t* TScnPlay::SkipLetters(const std::uint8_t* p, std::uint8_t closer) {
    for (int letters = 0; letters < MaxLetters; ++letters) {
        if (*p == 0) return p;
        if (*p == closer) return p + 1;
        // Any other character ends the list and is consumed; a lead byte
        // before the zero leaves the zero to end the text.
        if (!IsDoubleByte(p)) return p + 1;
        const std::uint16_t code = Code(p);
        p += 2;
        if (!IsAnnotationLetter(code)) return p;
    }
    // The scan gives up after 31 letters, so a tag that is never closed swallows at most 62 bytes
    // of text.
    return p;
}

// Call this after the word is drawn: the right edge is the cursor's present place, while left and
// top are the cursor as it was before the first character. A negative font height moves the bottom
// down: CursorY 40, FontDescent 3 and Height -20 give 65.
void TScnPlay::AddLinkWord(tagTXTLAYOUT* layout, std::string text, std::int32_t left, std::int32_t top) {
    auto word = std::make_unique<LINKWORDS>();
    word->Text = std::move(text);
    // One bottom edge for a word typed and the same word redrawn.
    word->Rect = TRect{left, top, layout->CursorX,
                       layout->CursorY + layout->FontDescent - layout->LayoutFont.Height + 2};
    LinkWords.push_back(std::move(word));
}

// Draws the next n double-byte characters as one link, all in the same step whatever the typing
// speed. It moves the caller's p past them and puts the old colour back. False means the text
// ended first; the shortened word is still added to LinkWords.
bool TScnPlay::TypeLinkWord(tagTXTLAYOUT* layout, const std::uint8_t*& p, int n) {
    const std::int16_t saved = layout->TextColour;
    layout->TextColour = LinkColour;
    const std::int32_t left = layout->CursorX, top = layout->CursorY;
    std::string buffer;
    bool ended = false;
    for (int drawn = 0; drawn < n;) {
        if (*p == 0 || (IsLead(*p) && p[1] == 0)) {
            ended = true;
            break;
        }
        // Single bytes inside a link, a '/' included, are passed over without being drawn or
        // counted.
        if (!IsLead(*p)) {
            ++p;
            continue;
        }
        DibBox->DrawChar(layout, Code(p));
        AppendLink(buffer, p);
        p += 2;
        ++drawn;
    }
    AddLinkWord(layout, std::move(buffer), left, top);
    layout->TextColour = saved;
    return !ended;
}

void TScnPlay::TypeMessage() {
    // A delay of 3 returns on three calls and types on the fourth, when the counter has reached 3
    // and goes back to 0.
    if (TypingDelay > 0) {
        const bool waiting = TypingCounter < TypingDelay;
        ++TypingCounter;
        if (waiting) return;
        TypingCounter = 0;
    }
    if (!CurrentWindow || !DibBox) {
        Mode = ModeRun;
        return;
    }
    tagTXTLAYOUT* layout = DibBox->GetLayout(CurrentWindow->LayoutNumber);
    if (!layout) layout = CurrentLayout;
    if (!layout || !layout->CurrentText) {
        Mode = ModeRun;
        return;
    }
    // The waits work on CurrentLayout, so it has to be the layout typed here before Mode changes
    // to one of them.
    CurrentLayout = layout;

    // The limit counts double-byte characters outside links. Single-byte ones and whole link words
    // come along free, and a text with more than 256 goes on in the next call.
    const int limit = TypingDelay == 0 || SkippingThisFrame ? 256 : 1;
    DibBox->BeginDraw(nullptr, layout, 0, 0);
    if (layout->TextColour != LinkColour) layout->TextColour = Frameless ? 15 : MessageColour;

    const std::uint8_t* text = reinterpret_cast<const std::uint8_t*>(layout->CurrentText);
    // The character position counts bytes of the text; it never passes the zero.
    const std::uint8_t* p = text + std::min<std::size_t>(static_cast<std::size_t>(std::max(layout->LineChars, 0)),
                                                          std::strlen(layout->CurrentText));
    int drawn = 0;
    auto endOfText = [&] {
        ++layout->Row;
        Mode = ModeRun;
    };
    for (;;) {
        const std::uint8_t b = *p;
        if (b == 0 || (IsLead(b) && p[1] == 0)) {
            endOfText();
            break;
        }
        if (IsLead(b)) {
            DibBox->DrawChar(layout, Code(p));
            p += 2;
            if (++drawn >= limit) break;
            continue;
        }
        if (b == '/') {
            const std::uint8_t c = p[1];
            if (c == 0) {
                ++p;
                endOfText();
                break;
            }
            // The code is consumed before it is acted on, so typing resumes behind it and does not
            // meet the same wait again.
            p += 2;
            if (c == 'c') {
                if (SkippingThisFrame) {
                    Mode = ModeRun;
                } else {
                    Mode = ModeLineWait;
                    Hooks.Wait(this);
                }
                ++layout->Row;
                break;
            }
            // While skipping, no page wait follows to empty the page, so StoredCount is cleared
            // here, as EndPageWait does after a wait.
            if (c == 'p') {
                CurrentWindow->Flags |= tagWINDOWREC::FlagPageEnded;
                CurrentWindow->Continue = 0;
                if (SkippingThisFrame) {
                    Mode = ModeRun;
                    CurrentWindow->StoredCount = 0;
                } else {
                    Mode = ModePageWait;
                    Hooks.Wait(this);
                }
                break;
            }
            // Ends the page without a wait and keeps its stored records; Continue is 1 here and 0
            // after '/p'.
            if (c == 'n') {
                CurrentWindow->Flags |= tagWINDOWREC::FlagPageEnded;
                CurrentWindow->Continue = 1;
                Mode = ModeRun;
                break;
            }
            // Waits like '/p' but leaves the window's flags alone. It enters the wait even while
            // skipping, and PageWait then ends it by itself.
            if (c == 'r') {
                Mode = ModePageWait;
                layout->SpeakerName.clear();
                Hooks.Wait(this);
                break;
            }
            continue;
        }
        if (b == '[' || b == '<') {
            const std::uint8_t d1 = p[1];
            // The second digit is read only if the first is not the zero, so the check stays
            // inside the text.
            const std::uint8_t d2 = d1 ? p[2] : 0;
            const bool valid = d1 >= '1' && d1 <= '9' && (b == '[' ? d2 >= '0' && d2 <= '9' : d2 >= '1' && d2 <= '9');
            if (!valid) {
                // The bad tag's '[' or '<' is dropped; what follows is text
                // from the next step on.
                ++p;
                break;
            }
            // All three tag bytes are known to be non-zero, so p + 3 is at most the zero. For '['
            // the first digit is the link's length: "[20" makes the two characters after the
            // annotation a link. Text after a '<' tag is typed as usual.
            p = SkipLetters(p + 3, b == '[' ? ']' : '>');
            if (b == '[' && !TypeLinkWord(layout, p, d1 - '0')) {
                endOfText();
                break;
            }
            continue;
        }
        DibBox->DrawChar(layout, b);
        ++p;
    }
    layout->LineChars = static_cast<std::int32_t>(p - text);
    DibBox->EndDraw(layout);
    RedrawRequest = 1;
}

// Shows the rest at once by running one step with the delay at 0, which skips the counter and
// raises the limit to 256. It still stops at a code that waits or ends the page.
void TScnPlay::FinishMessage() {
    if (Mode != ModeTyping) return;
    const std::int32_t delay = TypingDelay;
    TypingDelay = 0;
    TypeMessage();
    TypingDelay = delay;
}

// Call this only while Step is -1. Once the icon is drawn, a second copy of the screen would put
// the icon into its own background, and erasing would no longer remove it.
void TScnPlay::PlaceIcon(SOANM* icon, std::int32_t x, std::int32_t y) {
    icon->PosX = x;
    icon->PosY = y;
    icon->Step = 0;
    icon->Wait = -1;
    // The icon erases to the screen as the wait found it.
    CopyScreen(Msg, nullptr);
    DibBox->Background = Msg;
}

void TScnPlay::LineWait() {
    tagTXTLAYOUT* layout = CurrentLayout;
    if (!layout || !DibBox) return;
    // The countdown belongs to the wait, not to its icon: without a
    // "CURSOR" bundle auto mode waits just as long.
    if (!WaitBegun) {
        WaitBegun = true;
        // The first call already takes one off, so with no voice playing the wait ends on the
        // sixteenth call.
        Countdown = AutoMode ? 15 : 0;
    }
    if (ClickIcon && !SkippingThisFrame) {
        if (ClickIcon->Step == -1) {
            std::int32_t x = layout->CursorX, y = layout->CursorY;
            // LineChars counts bytes, two to a double-byte character, so 20 columns are full from
            // 40 on. The icon then moves to the line's start, lower down, instead of past its end.
            if (2 * layout->Columns <= layout->LineChars) {
                x = layout->LineStartX;
                y = layout->CursorY + layout->LineGap - layout->LayoutFont.Height;
            }
            PlaceIcon(ClickIcon.get(), x + 8, y);
        }
        DibBox->StepAnim(ClickIcon.get());
        RedrawRequest = 1;
    }
    // A playing voice holds this countdown still, so the full time runs after it ends.
    if (AutoMode && !IsVoicePlaying()) {
        if (Countdown == 0) {
            Countdown = 4;
            Advance();
            EraseClickIcon();
        } else {
            --Countdown;
        }
    }
}

// Empties the page so that the next text starts at row 0 and the next record at the start of
// Stored. Dropping the voice zeroes its offset, after which ReplayVoice does nothing. The icon is
// left to the caller.
void TScnPlay::EndPageWait(tagTXTLAYOUT* layout) {
    Mode = ModeRun;
    DropPendingVoice();
    layout->SpeakerName.clear();
    layout->Row = 0;
    layout->LineChars = 0;
    if (CurrentWindow) {
        CurrentWindow->NamePlate[0] = 0;
        CurrentWindow->StoredCount = 0;
        CurrentWindow->AppendPosition = StoredStart;
    }
}

void TScnPlay::PageWait() {
    tagTXTLAYOUT* layout = CurrentLayout;
    if (!layout || !DibBox) return;
    layout->Row = 0;
    if (SkippingThisFrame) ErasePageIcon();
    if (!WaitBegun) {
        WaitBegun = true;
        Countdown = AutoMode ? 2 * AutoWait : 0;
    }
    if (PageIcon && !SkippingThisFrame) {
        if (PageIcon->Step == -1)
            PlaceIcon(PageIcon.get(), DibBox->ColumnX(layout, layout->Columns - 1),
                      DibBox->RowY(layout, layout->Rows - 1));
        if (DrawThisUpdate) DibBox->StepAnim(PageIcon.get());
        RedrawRequest = 1;
    }
    if (AutoMode) {
        // Unlike in LineWait, the countdown runs on under the voice but cannot end the page until
        // the voice stops. With AutoWait 30 it starts at 60.
        if (IsVoicePlaying()) {
            if (Countdown > 0) --Countdown;
        } else if (Countdown != 0) {
            --Countdown;
        } else {
            EndPageWait(layout);
            SetTypingDelayFromSpeeds();
            ErasePageIcon();
            return;
        }
    }
    // The icon was already erased at the top of this call, so only the page is left to end.
    if (SkippingThisFrame) EndPageWait(layout);
}

// Shows the page icon 48 pixels in from the right and bottom edges, at (592, 432) on a 640 by 480
// screen, with no countdown of its own.
void TScnPlay::WaitIconCorner() {
    if (!PageIcon || !DibBox) return;
    if (PageIcon->Step == -1) PlaceIcon(PageIcon.get(), DibBox->Width - 48, DibBox->Height - 48);
    DibBox->StepAnim(PageIcon.get());
    RedrawRequest = 1;
}

// May be called again: a loaded bundle is reused and existing icons are only marked as not placed.
// Without the bundle no icons are made, and the waits still run.
void TScnPlay::SetupWaitIcons() {
    WaitBegun = false;
    if (!DibBox) return;
    TBal* bundle = DibBox->FindBal("CURSOR");
    if (!bundle && DataArc && DataArc->Locate("DATA\\Cursor.bal")) {
        // The bundle closes the handle itself.
        bundle = DibBox->LoadBal(DataArc->Handle, "CURSOR");
        DataArc->Reset();
    }
    if (!bundle) return;
    const std::int32_t anim = bundle->FindAnim("クリック");
    auto make = [&](std::unique_ptr<SOANM>& icon, std::string_view name) {
        if (icon) {
            icon->Step = -1;
            return;
        }
        if (anim < 0) return;
        icon = std::make_unique<SOANM>();
        icon->SetBal(bundle);
        icon->FullName = name;
        icon->AnimIndex = anim;
        icon->Step = -1;
        icon->Wait = -1;
        icon->LastOp = nullptr;
    };
    make(ClickIcon, "クリック");
    make(PageIcon, "ページ送り");
}

// WaitBegun is cleared even when there is no icon, or the next wait would go on with the old
// countdown. Step -1 makes that wait place the icon and copy the screen anew.
void TScnPlay::EraseIcon(SOANM* icon) {
    WaitBegun = false;
    if (!icon) return;
    if (DibBox && icon->LastOp) {
        DibBox->EraseAnim(icon);
        RedrawRequest = 1;
    }
    icon->Step = -1;
}

void TScnPlay::EraseClickIcon() { EraseIcon(ClickIcon.get()); }

void TScnPlay::ErasePageIcon() { EraseIcon(PageIcon.get()); }

// Draws from LineChars to the end of the text or a stopping code in one call. Links are written
// differently here: "[L" opens one and ']' closes it, with no character count.
void TScnPlay::DrawTextLine(tagTXTLAYOUT* layout) {
    if (!layout || !DibBox || !layout->CurrentText) return;
    DibBox->BeginDraw(nullptr, layout, 0, 0);
    const std::uint8_t* text = reinterpret_cast<const std::uint8_t*>(layout->CurrentText);
    const std::uint8_t* p = text + std::min<std::size_t>(static_cast<std::size_t>(std::max(layout->LineChars, 0)),
                                                          std::strlen(layout->CurrentText));
    char linkState = 0;
    std::string buffer;
    std::int32_t linkLeft = 0, linkTop = 0;
    auto endLink = [&] {
        if (linkState != 'L') return;
        linkState = 0;
        AddLinkWord(layout, std::move(buffer), linkLeft, linkTop);
        // A moved-from string has no specified content, so it is emptied before the next link uses
        // it.
        buffer.clear();
    };
    for (;;) {
        const std::uint8_t b = *p;
        if (b == 0 || (IsLead(b) && p[1] == 0)) break;
        if (IsLead(b)) {
            DibBox->DrawChar(layout, Code(p));
            if (linkState == 'L') AppendLink(buffer, p);
            p += 2;
            continue;
        }
        if (b == '/') {
            const std::uint8_t c = p[1];
            // The stopping code is not consumed: LineChars is left on its '/'.
            if (c == 0 || c == 'c' || c == 'p' || c == 'l') break;
            p += 2;
            continue;
        }
        if (b == '[') {
            if (p[1] == 'L') {
                // A link left open by the previous one ends where the new one starts.
                endLink();
                buffer.clear();
                layout->TextColour = LinkColour;
                linkState = 'L';
                linkLeft = layout->CursorX;
                linkTop = layout->CursorY;
            }
            // Any other '[' is dropped with the byte after it. Right before the zero only the '['
            // is passed, so the loop still finds the end.
            p += p[1] ? 2 : 1;
            continue;
        }
        if (b == ']') {
            layout->TextColour = 15;
            endLink();
            ++p;
            continue;
        }
        DibBox->DrawChar(layout, b);
        ++p;
    }
    // An unclosed link ends with its line.
    endLink();
    layout->LineChars = static_cast<std::int32_t>(p - text);
    // Taken before Row moves on: with 4 rows, row 3 is the last.
    const bool lastRow = layout->Row >= layout->Rows - 1;
    ++layout->Row;
    if (lastRow || PeekOpcode() == 'L') Hooks.Wait(this);
    DibBox->EndDraw(layout);
    RedrawRequest = 1;
}

// Draws the given text, not CurrentText, and sets neither Row nor LineChars itself; NameRecord
// calls BeginText before it and NewLine after it. The first '/' ends the drawing, and so does a
// bad tag, which TypeMessage would drop and read on.
void TScnPlay::DrawTaggedText(tagTXTLAYOUT* layout, const char* text) {
    if (!layout || !DibBox || !text) return;
    DibBox->BeginDraw(nullptr, layout, 0, 0);
    const std::uint8_t* p = reinterpret_cast<const std::uint8_t*>(text);
    for (;;) {
        const std::uint8_t b = *p;
        if (b == 0 || b == '/' || (IsLead(b) && p[1] == 0)) break;
        if (IsLead(b)) {
            DibBox->DrawChar(layout, Code(p));
            p += 2;
            continue;
        }
        if (b == '[' || b == '<') {
            const std::uint8_t d1 = p[1];
            const std::uint8_t d2 = d1 ? p[2] : 0;
            const bool valid = d1 >= '1' && d1 <= '9' && (b == '[' ? d2 >= '0' && d2 <= '9' : d2 >= '1' && d2 <= '9');
            if (!valid) break;
            p = SkipLetters(p + 3, b == '[' ? ']' : '>');
            if (b == '[' && !TypeLinkWord(layout, p, d1 - '0')) break;
            continue;
        }
        // Other single bytes are not drawn here.
        ++p;
    }
    DibBox->EndDraw(layout);
    RedrawRequest = 1;
}
