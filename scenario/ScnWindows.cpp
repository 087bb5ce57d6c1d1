/*
 * Carries a message window from its name to the screen. SelectWindow finds the layout and
 * OpenWindow prepares it and its record without drawing; BeginMessage then empties the page and
 * draws the window. Pictures are composed from Bg in the back buffer, while Msg keeps a copy of
 * the screen that serves as text background and as the saved page when the window is toggled away.
 * RedrawWindows rebuilds the windows from the records, so layout, record and the shown flags have
 * to stay in step.
 */
#include "scenario/ScnPlay.h"

#include "graphics/DibBox.h"
#include "graphics/DibUnit.h"
#include "graphics/Mbf.h"
#include "graphics/Soanm.h"
#include "graphics/TextLayout.h"
#include "scenario/ScnRecord.h"

#include <cstddef>
#include <cstring>

// The message windows: opening, drawing, hiding and closing the windows of
// the window records, and drawing a page again from its stored records.

namespace {

constexpr std::uint32_t StoredStart = offsetof(tagWINDOWREC, Stored);

// The text rectangle as the inclusive bounds the half-brightness blit takes.
TRect Inclusive(const TRect& r) { return TRect{r.Left, r.Top, r.Right - 1, r.Bottom - 1}; }

} // namespace

void TScnPlay::CopyScreen(TDIBUnit* dst, TDIBUnit* src) {
    if (!DibBox) return;
    // A null destination stands for the back buffer.
    DibBox->CopyUnit(dst ? dst : DibBox->BackBuffer.get(), src);
    // A whole-screen copy does not mark the back buffer; the window must
    // still receive all of it.
    if (!dst && DibBox->BackBuffer) DibBox->BackBuffer->AddDirty(0, 0, DibBox->Width, DibBox->Height);
}

void TScnPlay::SetWindowShown(std::uint8_t shown) {
    WindowShown = shown;
    Hooks.WindowShown(shown);
}

// Keeps a unit of exactly the wanted size and otherwise frees it, so the caller must replace its
// own pointer with the result. The result is null for an empty size.
TDIBUnit* TScnPlay::SizedUnit(TDIBUnit* unit, std::int32_t width, std::int32_t height, std::string_view name) {
    if (unit && unit->Width == width && unit->Height == height) return unit;
    DibBox->FreeUnit(unit);
    if (width <= 0 || height <= 0) return nullptr;
    return DibBox->NewUnit(width, height, name);
}

// Copies the text rectangle from the back buffer, so it has to run after DrawFrame; earlier, the
// copy would lack the frame.
void TScnPlay::FillWindowUnit(tagTXTLAYOUT* layout) {
    const TRect& r = layout->TextRect;
    layout->WindowUnit = SizedUnit(layout->WindowUnit, r.Right - r.Left, r.Bottom - r.Top, "Win");
    if (layout->WindowUnit)
        DibBox->CopyRect(layout->WindowUnit, 0, 0, DibBox->BackBuffer.get(), r.Left, r.Top, r.Right - r.Left,
                         r.Bottom - r.Top);
}

void TScnPlay::DrawFrame(tagTXTLAYOUT* layout) {
    DibBox->DrawAlphaOver(nullptr, Bg, layout->FrameUnit, layout->FrameX, layout->FrameY);
    // Lets ToggleWindow act on a framed window.
    FrameOnScreen = 1;
    InvalidateNameUnder();
    Hooks.FrameShown(this);
}

void TScnPlay::SelectWindow(std::string_view name) {
    DropPendingVoice();
    if (!DibBox) return;
    tagTXTLAYOUT* layout = nullptr;
    if (!name.empty()) {
        // A leading minus closes instead of opening: "-abc" closes the window of layout "abc", and
        // an unknown name there closes nothing. Without the minus, an unknown or empty name falls
        // back to layout 0.
        if (name[0] == '-') {
            CloseWindowRecord(DibBox->FindLayout(name.substr(1)));
            return;
        }
        layout = DibBox->FindLayout(name);
        if (!layout) layout = DibBox->GetLayout(0);
    } else {
        layout = DibBox->GetLayout(0);
    }
    if (!layout) return;
    OpenWindow(layout);
}

void TScnPlay::OpenWindow(tagTXTLAYOUT* layout) {
    Speaker.clear();
    if (!DibBox) return;
    if (!layout) layout = DibBox->GetLayout(0);
    if (!layout) return;

    DropPendingVoice();
    layout->Row = 0;
    layout->LineChars = 0;
    layout->SpeakerName.clear();
    layout->WindowActive = 1;

    Frameless = layout->FrameUnit ? 0 : 1;
    // A frameless layout gets its background later, when the dimmed screen has been copied to Msg.
    if (layout->FrameUnit) DibBox->Background = Bg;

    DibBox->SelectLayout(layout);
    CurrentLayout = layout;
    DibBox->CalcLayoutRect(layout);
    const TRect& r = layout->TextRect;
    // Only the size is settled here; the picture is filled in once the frame has been drawn.
    layout->WindowUnit = SizedUnit(layout->WindowUnit, r.Right - r.Left, r.Bottom - r.Top, "Win");

    tagWINDOWREC* record = nullptr;
    if (State.WindowCount <= 0) {
        record = &State.Windows[0];
        State.WindowIndex = 0;
        State.WindowCount = 1;
    } else {
        // Opening reuses the record at WindowIndex and does not add one; its former page is lost.
        record = WindowRecordAt(State.WindowIndex);
        if (!record) {
            // A count or index from a damaged save: the one record in use is
            // always the first.
            State.WindowIndex = 0;
            record = &State.Windows[0];
        }
    }
    // This also clears FlagUp, so the first BeginMessage on a framed window goes through
    // ShowWindow and not just ShowWindowFrame.
    std::memset(record, 0, sizeof *record);
    record->LayoutNumber = layout->ListIndex;
    record->AppendPosition = StoredStart;
    CurrentWindow = record;
}

void TScnPlay::CloseWindowRecord(tagTXTLAYOUT* layout) {
    if (!layout || !DibBox) return;
    if (layout->FrameUnit) {
        DibBox->RestoreMasked(nullptr, Bg, layout->FrameUnit, layout->FrameX, layout->FrameY);
        RedrawRequest = 1;
    }
    layout->WindowActive = 0;

    // The count is capped because it is used below to index and move records.
    const std::int32_t count = std::min<std::int32_t>(State.WindowCount, tagSCNSTATE::MaxWindows);
    for (std::int32_t i = 0; i < count; ++i) {
        tagWINDOWREC* record = &State.Windows[i];
        if (record->LayoutNumber != layout->ListIndex) continue;
        if (record == CurrentWindow) CurrentWindow = nullptr;
        else if (CurrentWindow && CurrentWindow > record) --CurrentWindow;
        std::memmove(record, record + 1, sizeof *record * static_cast<std::size_t>(count - 1 - i));
        // The last slot still holds a copy of the record that moved down, or the closed one
        // itself.
        std::memset(&State.Windows[count - 1], 0, sizeof(tagWINDOWREC));
        State.WindowCount = count - 1;
        return;
    }
}

// Starts a new page on an opened window. Frameless windows dim the whole screen again, a framed
// window already up only gets its frame redrawn, and one not yet up is built in full.
void TScnPlay::BeginMessage(tagWINDOWREC* window) {
    if (!window || !DibBox) return;
    tagTXTLAYOUT* layout = DibBox->GetLayout(window->LayoutNumber);
    ClearLinks();
    if (Frameless) {
        DibBox->DrawHalf(nullptr, Bg, 0, 0);
        CopyScreen(Msg, nullptr);
        DibBox->Background = Msg;
        Hooks.ScriptFile(FileName);
        // MainWindowCheck calls its hook only while the window counts as shown, so this comes
        // first.
        SetWindowShown(1);
        MainWindowCheck();
        Hover(MouseX, MouseY);
        RedrawRequest = 1;
    } else if (window->Flags & tagWINDOWREC::FlagUp) {
        ShowWindowFrame();
    } else {
        ShowWindow();
        // For a window that was hidden, the check inside ShowWindow still finds WindowShown at 0;
        // this one comes after it is set.
        MainWindowCheck();
    }
    SetTypingDelayFromSpeeds();
    window->Flags &= ~tagWINDOWREC::FlagPageEnded;
    // Set only after the branches above have tested it; set earlier, a framed window would never
    // be built in full.
    window->Flags |= tagWINDOWREC::FlagUp;
    // The page's stored lines are given up here, so a redraw shows only what is appended from now
    // on.
    window->StoredCount = 0;
    window->AppendPosition = StoredStart;
    if (layout) {
        layout->Row = 0;
        layout->LineChars = 0;
    }
}

void TScnPlay::ShowWindow() {
    if (!DibBox) return;
    DibBox->DrawColour = 15;
    tagTXTLAYOUT* layout = CurrentLayout;
    if (!layout) return;
    InvalidateNameUnder();
    if (!layout->FrameUnit) {
        // With a window already shown the rest of the screen is dimmed already, so only the text
        // rectangle is drawn again.
        if (WindowShown) DibBox->DrawHalfPart(nullptr, Bg, Inclusive(layout->TextRect));
        else DibBox->DrawHalf(nullptr, Bg, 0, 0);
        CopyScreen(Msg, nullptr);
        DibBox->Background = Msg;
    } else {
        TDIBUnit* frame = layout->FrameUnit;
        DrawFrame(layout);
        WinUnit = SizedUnit(WinUnit, frame->Width, frame->Height, "WinUnit");
        if (WinUnit) {
            // Taken after DrawFrame, so WinUnit holds the frame as blended with the scene, along
            // with its place on screen.
            DibBox->CopyRect(WinUnit, 0, 0, DibBox->BackBuffer.get(), layout->FrameX, layout->FrameY, frame->Width,
                             frame->Height);
            WinUnit->X = layout->FrameX;
            WinUnit->Y = layout->FrameY;
        }
        MainWindowCheck();
        FillWindowUnit(layout);
        SetWindowShown(1);
    }
    if (!Frameless) {
        if (TMBF* names = NamesSet()) {
            // With no speaker the "クリア" picture is drawn over the name's place. A speaker without
            // a picture of that name leaves the place as it is.
            if (layout->SpeakerName.empty()) {
                if (TDIBUnit* clear = names->FindUnit("クリア"))
                    DibBox->DrawAlphaOver(nullptr, Bg, clear, clear->X, clear->Y);
            } else if (TDIBUnit* plate = names->FindUnit(layout->SpeakerName)) {
                DibBox->Draw(nullptr, plate, plate->X, plate->Y);
            }
        }
    }
    SetWindowShown(1);
    RedrawRequest = 1;
}

void TScnPlay::ShowWindowFrame() {
    if (!DibBox || !WindowShown || !CurrentLayout || !CurrentLayout->FrameUnit) return;
    DrawFrame(CurrentLayout);
    RedrawRequest = 1;
}

void TScnPlay::ToggleWindow() {
    if (!DibBox || !(Frameless || FrameOnScreen)) return;
    if (Hidden) {
        Hidden = 0;
        // Msg still holds the page saved when the window was hidden.
        CopyScreen(nullptr, Msg);
        WindowShown = 1;
        Hooks.WindowToggled(1);
        Hover(MouseX, MouseY);
    } else {
        Hidden = 1;
        // Both icons go, framed or not: "Msg" keeps the screen without them,
        // and the waits draw them again once the window is back.
        EraseClickIcon();
        ErasePageIcon();
        // The page must be saved before Bg covers the back buffer, or there would be nothing to
        // bring back.
        CopyScreen(Msg, nullptr);
        CopyScreen(nullptr, Bg);
        WindowShown = 0;
        Hooks.WindowToggled(0);
    }
    InvalidateNameUnder();
    Hooks.WindowShown(WindowShown);
    Present();
}

void TScnPlay::RedrawWindows() {
    if (!DibBox) return;
    // Put back at the end, so that replaying the text cannot leave the script in another mode.
    const std::int32_t savedMode = Mode;
    const std::int32_t count = std::min<std::int32_t>(State.WindowCount, tagSCNSTATE::MaxWindows);
    InvalidateNameUnder();
    // The drawings below list the page's link words again.
    ClearLinks();
    for (std::int32_t i = 0; i < count; ++i) {
        tagWINDOWREC& record = State.Windows[i];
        tagTXTLAYOUT* layout = DibBox->GetLayout(record.LayoutNumber);
        if (!layout) continue;
        // Replaying moves the row. Framed layouts get this value back; frameless ones keep the row
        // the replay ends on.
        const std::int32_t row = layout->Row;

        if (!layout->FrameUnit) {
            DibBox->DrawHalf(nullptr, Bg, 0, 0);
            CopyScreen(Msg, nullptr);
            DibBox->Background = Msg;
            layout->Row = 0;
            layout->LineChars = 0;
            ForEachStoredRecord(record, [&](const std::uint8_t* r) {
                std::string text;
                std::int16_t colour = 15;
                // Byte 1 is the record's kind and the text starts at byte 2. A '%' record is a
                // name line: "A" is drawn as "【A】" in colour 9, other text in colour 15.
                if (r[1] == '%') {
                    text = "【" + std::string(scnrecord::Text(r, 2)) + "】";
                    colour = 9;
                } else {
                    text = std::string(scnrecord::Text(r, 2));
                }
                DibBox->BeginText(layout, layout->Row, text.c_str());
                layout->TextColour = colour;
                DrawTaggedText(layout, text.c_str());
                DibBox->NewLine(layout);
            });
            // The layout must not keep the lines' texts, which are gone; it
            // holds the message buffer again, as typed to its end.
            layout->CurrentText = reinterpret_cast<const char*>(MessageBuffer.data() + 2);
            layout->LineChars = static_cast<std::int32_t>(std::strlen(layout->CurrentText));
            RedrawRequest = 1;
            continue;
        }

        DibBox->DrawColour = 15;
        CopyScreen(Msg, nullptr);
        DibBox->Background = Msg;
        DrawFrame(layout);
        MainWindowCheck();
        FillWindowUnit(layout);
        WindowShown = 1;
        RedrawRequest = 1;
        // The layout that NextWindowIndex gives has only its frame drawn here; the stored text is
        // replayed for the others.
        if (NextWindowIndex() != layout->ListIndex) {
            layout->Row = 0;
            layout->LineChars = 0;
            layout->TextLength = 0;
            layout->SpeakerName = FieldText(record.NamePlate);
            ForEachStoredRecord(record, [&](const std::uint8_t* r) {
                // The text output keeps a pointer to the text, not a copy:
                // each line is begun on the buffer it is drawn from.
                std::memset(MessageBuffer.data(), 0, MessageBuffer.size());
                std::memcpy(MessageBuffer.data(), r, r[0]);
                DibBox->BeginText(layout, layout->Row, reinterpret_cast<const char*>(MessageBuffer.data() + 2));
                DrawTextLine(layout);
            });
            Hooks.WindowShown(WindowShown);
        }
        layout->Row = row;
    }
    Mode = savedMode;
}

void TScnPlay::RedrawMessage() {
    // While the window is hidden, Msg holds the page ToggleWindow will restore and must not be
    // overwritten.
    if (!Hidden) CopyScreen(Msg, nullptr);
}

std::string TScnPlay::GetWindowName() const { return CurrentLayout ? CurrentLayout->LayoutName : std::string(); }

void TScnPlay::ClearScene() {
    if (DibBox && Bg) {
        DibBox->Fill(Bg, 0, 0, 0);
        CopyScreen(nullptr, Bg);
    }
    SetWindowShown(0);
    State.LayerCount = 0;
    State.OverlayCount = 0;
    State.Reserved = 0;
    State.ButtonCount = 0;
    // The records and their count stay; without the flag, the next message on a framed window
    // builds it in full again.
    for (tagWINDOWREC& record : State.Windows) record.Flags &= ~tagWINDOWREC::FlagUp;
    InvalidateNameUnder();
    ClearLayers();
    RedrawRequest = 1;
}

void TScnPlay::HideWindows() {
    CopyScreen(nullptr, Bg);
    SetWindowShown(0);
    // Covers the whole array, not just the records in use. Stored lines are kept, while face names
    // are dropped.
    for (tagWINDOWREC& record : State.Windows) {
        record.Flags &= ~tagWINDOWREC::FlagUp;
        std::memset(record.FaceName, 0, sizeof record.FaceName);
    }
    InvalidateNameUnder();
    RedrawRequest = 1;
}

void TScnPlay::OpenFirstWindow() { OpenWindow(nullptr); }

void TScnPlay::MainWindowCheck() {
    // The hook is meant for layout 0 alone, and only while its window is current and shown.
    if (Hooks.MainWindow && WindowShown && CurrentWindow && CurrentWindow->LayoutNumber == 0) Hooks.MainWindow(this);
}

void TScnPlay::ForEachStoredRecord(const tagWINDOWREC& record,
                                   const std::function<void(const std::uint8_t*)>& draw) const {
    // The count and the stored bytes may come from a save image: the walk
    // never leaves the stored area, whatever they say.
    const std::uint8_t* p = record.Stored;
    const std::uint8_t* end = record.Stored + tagWINDOWREC::StoredSize;
    for (std::int32_t j = 0; j < record.StoredCount && p < end; ++j) {
        const std::size_t length = *p;
        // A length of 0 would keep the walk on the same byte for the rest of the count, and 1
        // leaves no room for the kind byte. Lengths 5 and 7 put the records at offsets 0 and 5 and
        // end the walk at 12.
        if (length < 2 || length > static_cast<std::size_t>(end - p)) break;
        std::uint8_t copy[scnrecord::BufferSize] = {};
        std::memcpy(copy, p, length);
        // A stored text cut by the area's end still ends inside the copy.
        draw(copy);
        p += length;
    }
}
