/*
 * Keeps the ring of past lines and runs the screen that shows it. AddHistory and AddHistoryName
 * write 64-byte entries at BacklogNext, and GetHistory turns a line number, oldest first, into its
 * slot. OpenHistory stores the current picture in Msg, dims the back buffer and shows the newest
 * page; CloseHistory copies Msg back, so nothing may overwrite Msg in between. HistoryValue is the
 * first line on the page, kept within 0 to HistoryMax and in step with the slider. DrawHistory
 * rebuilds VoiceFrames for each page, HoverVoiceIcons picks the one under the pointer, and a click
 * hands its voice to ReplayBacklogVoice.
 */
#include "scenario/ScnPlay.h"

#include "graphics/Arcload.h"
#include "graphics/DibBox.h"
#include "graphics/DibUnit.h"
#include "graphics/MenuMan.h"
#include "graphics/TextLayout.h"
#include "platform/ByteReader.h"
#include "platform/ShiftJis.h"

#include <algorithm>
#include <cstring>

// The backlog: a ring of the last 256 story lines, shown page by page over
// the half-bright screen with a scroll bar and a frame around each spoken
// passage that plays its voice again.

namespace {

// Together with EntryCount this is the 256 by 64 byte layout that the slot file stores, so neither
// can change without changing the save format.
constexpr std::size_t EntrySize = 64;
// Because 256 divides 2^32, an index taken modulo this stays continuous even when the unsigned
// counter wraps.
constexpr std::uint32_t EntryCount = 256;
// The slider's item number in the scroll bar menu. HistoryScroll handles the other items: 0 and 1
// step by a line, 3 closes.
constexpr int SliderItem = 2;
constexpr std::size_t VoiceSize = 20;

// GDI colour values: red in the low byte.
constexpr std::uint32_t FramePen = 0x00FF0000u;
// Blue and green full, red none: cyan, against the pure blue of FramePen.
constexpr std::uint32_t HoverPen = 0x00FFFF00u;

// Backlog frames hold their left column and top row and stop short of the
// right column and bottom row.
bool InFrame(const TRect& r, std::int32_t x, std::int32_t y) {
    return x >= r.Left && x < r.Right && y >= r.Top && y < r.Bottom;
}

} // namespace

// Appends one line of text, overwriting the oldest once 256 are held. Nothing is recorded while
// the ReturnToOwner hook is set.
void TScnPlay::AddHistory(std::string_view text) {
    if (Hooks.ReturnToOwner) return;
    std::uint8_t* entry = Backlog.data() + (static_cast<std::uint32_t>(BacklogNext) % EntryCount) * EntrySize;
    // The slot may hold an older, longer line. Clearing it removes those bytes and supplies the
    // ending zero, since at most 63 bytes are copied in.
    std::memset(entry, 0, EntrySize);
    const std::string_view cut = platform::SjisFit(text, EntrySize - 1);
    std::memcpy(entry, cut.data(), cut.size());
    // Counts on past 256 and is reduced only when a slot is needed; going through unsigned avoids
    // signed overflow.
    BacklogNext = static_cast<std::int32_t>(static_cast<std::uint32_t>(BacklogNext) + 1);
    BacklogCount = std::min<std::int32_t>(BacklogCount + 1, EntryCount);
}

// Appends a speaker name as "%", the bracketed name and a zero, followed by "#" and the 20-byte
// voice record if there is one. DrawHistory depends on exactly this layout. A null voice, or one
// whose last four bytes are zero, counts as none.
void TScnPlay::AddHistoryName(std::string_view name, const std::uint8_t* voice) {
    if (Hooks.ReturnToOwner) return;
    const bool withVoice = voice && platform::LoadU32(voice + 16) != 0;
    std::uint8_t* entry = Backlog.data() + (static_cast<std::uint32_t>(BacklogNext) % EntryCount) * EntrySize;
    std::memset(entry, 0, EntrySize);
    std::size_t n = 0;
    const auto put = [&](std::string_view t) {
        std::memcpy(entry + n, t.data(), t.size());
        n += t.size();
    };
    put("%");
    put("【");
    // With two-byte brackets, a voiced entry fills the slot exactly: 1 + 2 + 37 + 2 for the name,
    // 1 for its zero, 1 for "#" and 20 for the voice make 64. Without a voice the name may take 57
    // bytes.
    put(platform::SjisFit(name, withVoice ? 37 : 57));
    put("】");
    ++n;  // the name's zero
    if (withVoice) {
        entry[n++] = '#';
        std::memcpy(entry + n, voice, VoiceSize);
    }
    BacklogNext = static_cast<std::int32_t>(static_cast<std::uint32_t>(BacklogNext) + 1);
    BacklogCount = std::min<std::int32_t>(BacklogCount + 1, EntryCount);
}

// The entries' bytes stay in the ring, but with a count of 0 GetHistory no longer reaches them.
void TScnPlay::ClearHistory() {
    BacklogNext = 0;
    BacklogCount = 0;
}

// Returns line i, with 0 the oldest; an i out of range gives the nearest line, and an empty
// backlog gives null.
const std::uint8_t* TScnPlay::GetHistory(std::int32_t i) const {
    const std::int32_t c = std::clamp<std::int32_t>(BacklogCount, 0, EntryCount);
    if (c == 0 || Backlog.size() < EntrySize * EntryCount) return nullptr;
    const std::uint32_t k = static_cast<std::uint32_t>(std::clamp(i, 0, c - 1));
    const std::uint32_t slot = (k + static_cast<std::uint32_t>(BacklogNext) - static_cast<std::uint32_t>(c)) % EntryCount;
    return Backlog.data() + slot * EntrySize;
}

// Builds the scroll bar menu from the data archive. Without a DibBox there is no menu, which is
// why the other methods test HistoryMenu before using it.
void TScnPlay::LoadScrollBar(std::string_view path) {
    HistoryMenu.reset();
    if (!DibBox) return;
    HistoryMenu = std::make_unique<TMenuMan>(DibBox);
    if (DataArc && DataArc->Locate(path)) {
        HistoryMenu->Load(DataArc->FileName, DataArc->Handle);
        DataArc->Reset();
    }
    HistoryMenu->OnSelect = TMenuMan::MenuHook::Bind<&TScnPlay::HistoryScroll>(this);
}

void TScnPlay::ToggleHistory() {
    if (BacklogOpen) {
        CloseHistory();
        return;
    }
    // With nothing to show there is nothing to close either: a player that
    // a shell screen suspended stays suspended.
    if (BacklogCount <= 0) return;
    // OpenHistory saves the back buffer into Msg. While suspended, the back buffer may show
    // another screen, so the message picture is put back first; otherwise that screen would be
    // saved in its place.
    if (Suspended && DibBox) {
        DibBox->CopyUnit(DibBox->BackBuffer.get(), Msg);
        WindowShown = 1;
        Hooks.WindowShown(1);
    }
    OpenHistory();
}

void TScnPlay::OpenHistory() {
    if (BacklogCount <= 0 || !DibBox || !DibBox->BackBuffer) return;
    SetSuspend(1);
    // The line being typed is completed and the wait icons are erased before the picture is copied
    // to Msg, so that CloseHistory does not bring back a half-drawn line or a stale icon.
    FinishMessage();
    EraseClickIcon();
    ErasePageIcon();
    VoiceFrames.clear();
    HoveredFrame = -1;

    if (tagTXTLAYOUT* layout = DibBox->FindLayout("History")) {
        DibBox->CalcLayoutRect(layout);
        layout->TextRect.Top = 8;
        layout->TextRect.Right += 50;
        HistoryRows = layout->Rows;
    }

    TDIBUnit* back = DibBox->BackBuffer.get();
    DibBox->CopyUnit(Msg, back);
    DibBox->DrawHalf(back, Bg, 0, 0);
    back->AddDirty(0, 0, back->Width, back->Height);
    if (!HistoryUnit) HistoryUnit = DibBox->NewUnit(ScreenWidth, ScreenHeight, "History");
    DibBox->CopyUnit(HistoryUnit, back);
    WindowShown = 0;
    Hooks.WindowShown(0);
    BacklogOpen = 1;

    HistoryMax = std::max(BacklogCount - HistoryRows, 0);
    HistoryValue = HistoryMax;
    if (HistoryMenu) {
        HistoryMenu->SetSliderMin(SliderItem, 0);
        HistoryMenu->SetSliderMax(SliderItem, HistoryMax);
        HistoryMenu->SetSliderValue(SliderItem, HistoryValue);
        HistoryMenu->OnSelect = TMenuMan::MenuHook::Bind<&TScnPlay::HistoryScroll>(this);
        HistoryMenu->MaskTarget = HistoryUnit;
        HistoryMenu->OnSound = TMenuMan::MenuHook::Bind<&TScnPlay::MenuSound>(this);
        HistoryMenu->SetActive(true);
        HistoryMenu->Draw();
    }
    DrawHistory();
}

void TScnPlay::DrawHistory() {
    VoiceFrames.clear();
    HoveredFrame = -1;
    if (!DibBox) return;
    tagTXTLAYOUT* layout = DibBox->FindLayout("History");
    if (layout) DibBox->DrawHalfPart(nullptr, Bg, layout->TextRect);
    DibBox->SetPen(0, 2, FramePen);
    DibBox->SetHollowBrush();
    if (BacklogCount > 0) {
        if (layout) {
            layout->Row = 0;
            layout->CursorX = 0;
            layout->CursorY = 0;
        }
        // Points at the last element of VoiceFrames while a passage is waiting for its page break.
        // It is cleared before another frame is pushed, so a growing vector cannot leave it
        // dangling.
        VoiceFrame* open = nullptr;
        std::int32_t row = 0;
        const std::int32_t descent = layout ? layout->FontDescent : 0;
        const auto cursorY = [&] { return layout ? DibBox->RowY(layout, row) : row * 24; };
        for (std::int32_t i = HistoryValue; i < BacklogCount && i < HistoryValue + HistoryRows; ++i) {
            const std::uint8_t* entry = GetHistory(i);
            const char* text = reinterpret_cast<const char*>(entry);
            // An entry holding only "/" is a page break: it closes the open frame above itself and
            // takes up one empty row.
            if (entry[0] == '/' && entry[1] == 0) {
                if (open) {
                    open->Rect.Bottom = cursorY() - descent - 8;
                    DibBox->RoundRect(open->Rect, 32, 32);
                    open->State = 1;
                    open = nullptr;
                }
                ++row;
                if (layout) DibBox->NewLine(layout);
                continue;
            }
            // Lines are drawn from a copy that ends inside the entry,
            // whatever the ring holds.
            char line[EntrySize + 1] = {};
            std::memcpy(line, text, EntrySize);
            if (entry[0] == '%') {
                if (open) {
                    // A passage whose page break is not on the page stays
                    // without its frame.
                    VoiceFrames.pop_back();
                    open = nullptr;
                }
                const std::size_t nameLength = ::strnlen(text, EntrySize);
                // The voice is read only if "#" and all 20 bytes fit behind the name's zero, which
                // means a name part of at most 42 bytes.
                if (nameLength + 1 + 1 + VoiceSize <= EntrySize && entry[nameLength + 1] == '#' &&
                    VoiceFrames.size() < MaxVoiceFrames) {
                    VoiceFrame frame;
                    std::memcpy(frame.Voice.data(), entry + nameLength + 2, VoiceSize);
                    frame.Rect.Left = (layout ? layout->OriginX : 0) + 8;
                    frame.Rect.Right = 668;
                    frame.Rect.Top = cursorY() - descent + 2;
                    VoiceFrames.push_back(frame);
                    open = &VoiceFrames.back();
                }
                if (layout) {
                    DibBox->DrawColour = 9;
                    DibBox->BeginText(layout, layout->Row, line + 1);
                    DibBox->DrawText(nullptr, layout);
                }
            } else if (layout) {
                DibBox->DrawColour = 7;
                DibBox->BeginText(layout, layout->Row, line);
                layout->CursorX += 25;
                DibBox->DrawText(nullptr, layout);
            }
            ++row;
            if (layout) DibBox->NewLine(layout);
        }
        // The passage runs on past the bottom of the page, so it gets no frame and cannot be
        // clicked.
        if (open) VoiceFrames.pop_back();
    }
    DibBox->DrawColour = 15;
    // The frames are new and none is marked as hovered, so the one under a resting pointer is
    // found again without waiting for a mouse move.
    HoverVoiceIcons(MouseX, MouseY);
    Present();
}

// State 1 is a plain frame and 2 a highlighted one. Returns true if any border was drawn, and
// leaves HoveredFrame at the frame under the pointer or at -1.
bool TScnPlay::HoverVoiceIcons(std::int32_t x, std::int32_t y) {
    if (!DibBox) return false;
    bool drawn = false;
    HoveredFrame = -1;
    for (std::size_t i = 0; i < VoiceFrames.size(); ++i) {
        VoiceFrame& f = VoiceFrames[i];
        if (f.State == 0) continue;
        if (InFrame(f.Rect, x, y)) {
            DibBox->SetPen(0, 2, HoverPen);
            DibBox->RoundRect(f.Rect, 32, 32);
            f.State = 2;
            HoveredFrame = static_cast<std::int32_t>(i);
            drawn = true;
        } else if (f.State == 2) {
            DibBox->SetPen(0, 2, FramePen);
            DibBox->RoundRect(f.Rect, 32, 32);
            f.State = 1;
            drawn = true;
        }
    }
    DibBox->SetPen(0, 2, FramePen);
    // A change of highlight asks for a redraw; it never takes one back.
    if (drawn) RedrawRequest = 1;
    return drawn;
}

void TScnPlay::HistoryMouseMove(std::int32_t x, std::int32_t y) {
    if (HistoryMenu && HistoryMenu->MouseMove(nullptr, ShiftState, x, y)) {
        const std::int32_t value = HistoryMenu->GetSliderValue(SliderItem);
        if (value != HistoryValue) {
            HistoryValue = std::clamp(value, 0, HistoryMax);
            DrawHistory();
        }
        HistoryMenu->Draw();
        RedrawRequest = 1;
        return;
    }
    HoverVoiceIcons(x, y);
}

void TScnPlay::HistoryLeftClick(std::int32_t x, std::int32_t y, std::uint32_t shift) {
    if (HistoryMenu && HistoryMenu->MouseDown(nullptr, 0, shift, x, y)) {
        // The click may have hit the close item, in which case HistoryScroll has already closed
        // the backlog and the bar must not be drawn over the restored screen.
        if (BacklogOpen) {
            HistoryMenu->Draw();
            RedrawRequest = 1;
        }
        return;
    }
    // Uses the frame found by the last hover check, not the click's own coordinates.
    if (HoveredFrame >= 0 && static_cast<std::size_t>(HoveredFrame) < VoiceFrames.size())
        ReplayBacklogVoice(VoiceFrames[static_cast<std::size_t>(HoveredFrame)].Voice.data());
}

void TScnPlay::ReplayBacklogVoice(const std::uint8_t* voice) {
    // The passage's voice becomes the pending one and plays as a voice
    // record's would, from the voice archive.
    std::memcpy(ReplayedVoice.data(), voice, VoiceSize);
    std::memcpy(VoiceRec.data(), voice, VoiceSize);
    ReplayVoice();
}

void TScnPlay::HistoryScroll(TMenuMan*, int item) {
    if (item == 0 || item == 1) {
        HistoryValue = std::clamp(HistoryValue + (item == 0 ? 1 : -1), 0, HistoryMax);
        if (HistoryMenu) HistoryMenu->SetSliderValue(SliderItem, HistoryValue);
        DrawHistory();
    } else if (item == 3) {
        CloseHistory();
    }
}

// With the backlog closed, this acts as a click that advances the message, unless the player is
// suspended or hidden.
void TScnPlay::HistoryScrollDown() {
    if (!Running) return;
    if (BacklogOpen) {
        HistoryValue = std::min(HistoryValue + 1, HistoryMax);
        if (HistoryMenu) HistoryMenu->SetSliderValue(SliderItem, HistoryValue);
        DrawHistory();
        if (HistoryMenu) HistoryMenu->Draw();
        RedrawRequest = 1;
        return;
    }
    if (!Suspended && !Hidden) Advance();
}

void TScnPlay::HistoryScrollUp() {
    if (!BacklogOpen || HistoryValue <= 0) return;
    --HistoryValue;
    if (HistoryMenu) HistoryMenu->SetSliderValue(SliderItem, HistoryValue);
    DrawHistory();
    if (HistoryMenu) HistoryMenu->Draw();
    RedrawRequest = 1;
}

void TScnPlay::CloseHistory() {
    if (!BacklogOpen) return;
    if (HistoryMenu) HistoryMenu->SetActive(false);
    DropPendingVoice();
    if (DibBox && DibBox->BackBuffer) {
        TDIBUnit* back = DibBox->BackBuffer.get();
        DibBox->CopyUnit(back, Msg);
        back->AddDirty(0, 0, back->Width, back->Height);
    }
    // Cleared before the player resumes and the hooks run, so that they already find the backlog
    // closed.
    BacklogOpen = 0;
    VoiceFrames.clear();
    HoveredFrame = -1;
    SetSuspend(0);
    Hooks.BacklogClosed(this);
    WindowShown = 1;
    Hooks.WindowShown(1);
    MainWindowCheck();
    // A click still pending is dropped instead of reaching the message, and a mouse move is forced
    // so that hover state matches the current pointer position.
    ClickPending = 0;
    MovePending = 1;
    ProcessMouseMove();
    RedrawRequest = 1;
}
