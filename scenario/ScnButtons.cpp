#include "scenario/ScnPlay.h"

#include "graphics/Arcload.h"
#include "graphics/Bal.h"
#include "graphics/DibBox.h"
#include "graphics/DibUnit.h"
#include "graphics/Mbf.h"
#include "graphics/Soanm.h"
#include "graphics/TextLayout.h"
#include "platform/ShiftJis.h"
#include "scenario/ScnButton.h"
#include "scenario/ScnRecord.h"

#include <algorithm>
#include <cstring>
#include <string>

// Buttons, choices and link words: the '$' and '?' records, the hover test,
// the focus and the choice.

tagSBUTTON::tagSBUTTON() = default;
// The header only forward-declares the picture and player types. unique_ptr needs their full
// definitions to delete them, so the destructor has to be defined here, after the includes.
tagSBUTTON::~tagSBUTTON() = default;

namespace {

// Buttons and link words are hit strictly inside their rectangles.
bool StrictlyInside(const TRect& r, std::int32_t x, std::int32_t y) {
    // The edges themselves miss: with Left 10 and Right 13, x hits at 11 and 12. A rectangle one
    // unit wide or high can therefore not be hit, which ChoiceSelectable allows for.
    return x > r.Left && x < r.Right && y > r.Top && y < r.Bottom;
}

// Saved records hold 16-bit coordinates. Clamping keeps an out-of-range value at the near edge:
// 40000 becomes 32767, where a bare cast would wrap to -25536.
std::int16_t Clamp16(std::int32_t v) {
    return static_cast<std::int16_t>(v < -32768 ? -32768 : v > 32767 ? 32767 : v);
}

void PutRect(tagBUTTONREC& rec, const TRect& r) {
    rec.Left = Clamp16(r.Left);
    rec.Top = Clamp16(r.Top);
    rec.Right = Clamp16(r.Right);
    rec.Bottom = Clamp16(r.Bottom);
}

// A panel, a picture of a set or a pattern: what the shuffle may move.
bool HasPanel(const tagSBUTTON& b) {
    // A layout button may have no picture, since MakeButton makes none when either of its layouts
    // lacks a frame. Such a button has nothing to move or redraw, so it fails here, as do the
    // other kinds.
    return b.Kind == tagSBUTTON::KindLayout && b.NormalPicture && b.HitRect.Right > b.HitRect.Left &&
           b.HitRect.Bottom > b.HitRect.Top;
}

// A panel over "Work" into the back buffer: blended where it has an alpha
// channel, copied where it has none.
void PutPanel(TDIBBox& box, TDIBUnit* work, TDIBUnit* picture, std::int32_t x, std::int32_t y) {
    if (!picture) return;
    // Blending takes Work as the ground and not what is on screen, so a focus panel replaces the
    // normal one instead of piling up on it.
    if (picture->BytesPerPixel == 4) box.DrawAlphaOver(nullptr, work, picture, x, y);
    else box.Draw(nullptr, picture, x, y);
}

// An animation of the button's bundle from its first step, waiting for
// nothing.
void StartAnim(SOANM& player, std::int32_t animation) {
    // Callers use animation 0 for rest, 1 for focus and 2 for a chosen button. Step and Wait go
    // back with the index because they counted within the animation that was playing before.
    player.AnimIndex = animation;
    player.Step = 0;
    player.Wait = -1;
}

// Picture 0 (focused) or 1 (normal) of a picture button's set in place of
// the one shown: the erase source comes back through its mask first.
void ShowSetPicture(TDIBBox& box, const tagSBUTTON& b, int index) {
    TDIBUnit* pic = b.Images ? b.Images->HoldUnit(index) : nullptr;
    if (!pic) return;
    // The mask is that of the picture about to be drawn, at the same spot as the draw: the
    // button's place plus the picture's own offset, so offset 5 in a button at 100 gives 105.
    box.RestoreMasked(nullptr, box.Background, pic, b.X + pic->X, b.Y + pic->Y);
    box.Draw(nullptr, pic, b.X + pic->X, b.Y + pic->Y);
}

} // namespace

// Byte 0 is the record's length. Byte 2 is tested for '[' (placement) and '*' (shuffle) before
// bytes 2 to 5 are read as coordinates of a new button, whose texts start at byte 6.
void TScnPlay::ButtonRecord(const std::uint8_t* record) {
    SetSkip(false);
    MainWindowCheck();
    const std::size_t length = record[0];
    if (length < 3 || !DibBox) return;
    if (record[2] == '[') {
        PlacementX = scnrecord::I16(record, 3);
        PlacementY = scnrecord::I16(record, 5);
        PlacementStepX = scnrecord::I16(record, 7);
        PlacementStepY = scnrecord::I16(record, 9);
        Captions.clear();
        // Takes the screen as it stands into Work. This has to happen before the panels of the new
        // group are drawn, or they would become part of the ground they are later erased with.
        DibBox->CopyUnit(Work, nullptr);
        return;
    }
    if (record[2] == '*') {
        // The shuffle redraws panels in their normal look, so the focus is given up first;
        // otherwise Hovered would name a button that no longer looks focused.
        UnfocusCurrent();
        const std::size_t count = Buttons.size();
        for (std::size_t i = 0; i < count; ++i) {
            // With 3 buttons a random 7 picks 7 % 3 = 1. An empty list never gets here, so the
            // remainder is not taken by zero.
            const std::size_t j = static_cast<std::size_t>(Rng->Rand15()) % count;
            if (j == i || !HasPanel(*Buttons[i]) || !HasPanel(*Buttons[j])) continue;
            tagSBUTTON& a = *Buttons[i];
            tagSBUTTON& b = *Buttons[j];
            // Only the place and its hit area change hands. Caption, target and pictures stay with
            // their button, so a click still leads where the caption says.
            std::swap(a.X, b.X);
            std::swap(a.Y, b.Y);
            std::swap(a.HitRect, b.HitRect);
        }
        // Drawn after the whole loop, since a button swapped once can be swapped again by a later
        // turn.
        for (const auto& b : Buttons)
            if (HasPanel(*b)) PutPanel(*DibBox, Work, b->NormalPicture.get(), b->X, b->Y);
        RedrawRequest = 1;
        return;
    }

    std::int32_t x = scnrecord::I16(record, 2);
    std::int32_t y = scnrecord::I16(record, 4);
    std::size_t at = 6;
    const std::string_view caption = scnrecord::NextText(record, at);
    const std::string_view target = scnrecord::NextText(record, at);
    const std::string_view rest = scnrecord::NextText(record, at);

    // A caption such as "-Yes" removes the button captioned "Yes". No saved record is claimed for
    // it.
    if (!caption.empty() && caption[0] == '-') {
        RemoveButton(caption.substr(1));
        return;
    }

    auto button = std::make_unique<tagSBUTTON>();
    button->Caption = std::string(caption);
    button->Target = std::string(target);
    const char letter = rest.empty() ? 0 : rest[0];
    // The kind letter is cut from the name: "OMENU" is pattern button "MENU", while "SELECT1"
    // starts with none of the three letters and stays whole as a layout name.
    const std::string_view name = (letter == 'M' || letter == 'A' || letter == 'O') ? rest.substr(1) : rest;
    button->Name = std::string(name);
    button->Kind = letter == 'M'   ? tagSBUTTON::KindImage
                   : letter == 'A' ? tagSBUTTON::KindAnim
                   : letter == 'O' ? tagSBUTTON::KindPattern
                                   : tagSBUTTON::KindLayout;

    // The saved record is counted whether or not the button can be made.
    tagBUTTONREC* rec = nullptr;
    // With the table full the button is still made and can be clicked; it just gets no saved
    // record.
    if (State.ButtonCount >= 0 && State.ButtonCount < tagSCNSTATE::MaxButtons) {
        rec = &State.Buttons[State.ButtonCount];
        *rec = tagBUTTONREC{};
        ++State.ButtonCount;
    }
    const bool made = MakeButton(*button, x, y, false);

    // Read back after MakeButton because it takes x and y by reference and replaces them for a
    // layout button.
    button->X = x;
    button->Y = y;
    if (rec) {
        SetField(rec->Name, name);
        SetField(rec->Caption, caption);
        SetField(rec->Target, target);
        rec->X = Clamp16(x);
        rec->Y = Clamp16(y);
        PutRect(*rec, button->HitRect);
        rec->Kind = static_cast<std::int16_t>(button->Kind);
    }
    // The record filled above stays counted while the button itself is dropped, so Buttons can
    // hold fewer entries than State.ButtonCount.
    if (!made) {
        if (button->Images) DibBox->FreeMBF(button->Images);
        return;
    }
    RedrawRequest = 1;
    Buttons.push_back(std::move(button));
}

// The pictures, player or bundle of a button of its kind at (x, y); false
// when its layout, bundle or image set is missing. A '$' record places a
// panel button by its layout and the placement; a restored one keeps the
// place it was saved at, and a restored pattern button reads its bundle as
// an animation button does, since a fresh game has not loaded it.
bool TScnPlay::MakeButton(tagSBUTTON& button, std::int32_t& x, std::int32_t& y, bool restoring) {
    const std::string& name = button.Name;
    if (button.Kind == tagSBUTTON::KindImage) {
        if (!DataArc || !DataArc->Locate(name)) return false;
        TMBF* set = DibBox->LoadMBF(DataArc->FileName, DataArc->Handle, name);
        DataArc->Reset();
        // Picture 0 is the focused look and 1 the normal one, so a set needs at least two
        // pictures, both with pixels.
        TDIBUnit* normal = set->GetCount() > 1 ? set->HoldUnit(1) : nullptr;
        TDIBUnit* focus = set->GetCount() > 1 ? set->HoldUnit(0) : nullptr;
        if (!normal || !focus || !normal->Pixels || !focus->Pixels) {
            // A set without both pictures cannot show the button.
            DibBox->FreeMBF(set);
            return false;
        }
        button.Images = set;
        DibBox->Draw(nullptr, normal, x + normal->X, y + normal->Y);
        // The hit area follows the normal picture: x 100 with offset 4 and width 50 gives 104 to
        // 154. It does not change when the focused picture is shown.
        button.HitRect = {x + normal->X, y + normal->Y, x + normal->X + normal->Width, y + normal->Y + normal->Height};
        return true;
    }
    if (button.Kind == tagSBUTTON::KindAnim) {
        TBal* bal = ButtonBundle(name);
        if (!bal) return false;
        button.Bundle = bal;
        button.Player = std::make_unique<SOANM>();
        button.Player->SetBal(bal);
        button.Player->PosX = x;
        button.Player->PosY = y;
        // Nothing is drawn here; the first picture comes when StepButtonAnims steps the player.
        // HitRect is not set either, as hits on this kind are tested through the player.
        StartAnim(*button.Player, 0);
        return true;
    }
    if (button.Kind == tagSBUTTON::KindPattern) {
        TBal* bal = restoring ? ButtonBundle(name) : DibBox->FindBal(name);
        if (!bal) return false;
        button.Bundle = bal;
        DibBox->DrawPattern(nullptr, bal, 0, x, y);
        return true;
    }
    tagTXTLAYOUT* layout = DibBox->FindLayout(name);
    if (!layout) return false;
    // The focused look comes from the layout of the same name with "F" added. Without one, both
    // looks share the normal layout and differ in caption colour.
    tagTXTLAYOUT* focusLayout = DibBox->FindLayout(name + "F");
    if (!focusLayout) focusLayout = layout;
    button.Layout = layout;
    if (!restoring) {
        // With FrameY 40, placement 0 and a step of 30, successive buttons of one layout land at
        // 40, 70 and 100. Restoring skips this, as the saved place already includes the placement.
        x = layout->FrameX + PlacementX;
        y = layout->FrameY + PlacementY;
        PlacementX = static_cast<std::int16_t>(PlacementX + PlacementStepX);
        PlacementY = static_cast<std::int16_t>(PlacementY + PlacementStepY);
    }
    const std::string& text = button.Caption;
    if (layout->FrameUnit && focusLayout->FrameUnit) {
        // The frames are cloned because the caption is drawn into them; writing on the layout's
        // own frame would leave the text there for the next button that uses it.
        button.NormalPicture = layout->FrameUnit->Clone();
        button.FocusPicture = focusLayout->FrameUnit->Clone();
        DibBox->DrawColour = CaptionShadowColour;
        DibBox->DrawString(button.FocusPicture.get(), focusLayout, text.c_str());
        DibBox->DrawColour = CaptionColour;
        DibBox->DrawString(button.NormalPicture.get(), layout, text.c_str());
        // DrawColour belongs to the shared compositor, so the caption colours must not stay set
        // for whatever draws text next.
        DibBox->DrawColour = 15;
        button.HitRect = {x, y, x + button.NormalPicture->Width, y + button.NormalPicture->Height};
    }
    Captions.push_back(text);
    // The old focus is drawn back to normal before the new panel goes up, so the new one ends on
    // top where they overlap.
    UnfocusCurrent();
    PutPanel(*DibBox, Work, button.NormalPicture.get(), x, y);
    return true;
}

// Returns a bundle already in the compositor's list before trying the archive. The entry is
// located under "DATA\" but loaded under the bare name, the name FindBal is asked for. Null means
// neither had it; the button does not own the result.
TBal* TScnPlay::ButtonBundle(std::string_view name) {
    TBal* bal = DibBox->FindBal(name);
    if (!bal && DataArc && DataArc->Locate("DATA\\" + std::string(name))) {
        bal = DibBox->LoadBal(DataArc->Handle, name);
        DataArc->Reset();
    }
    return bal;
}

// Adds to Buttons without emptying it first, so buttons still up when this is called would stay
// beside the restored ones.
void TScnPlay::RestoreButtons() {
    if (!DibBox) return;
    // The count comes with the saved state, so it is held within the record table before it is
    // used as a loop limit.
    const std::int32_t count = std::clamp(State.ButtonCount, 0, tagSCNSTATE::MaxButtons);
    for (std::int32_t i = 0; i < count; ++i) {
        const tagBUTTONREC& r = State.Buttons[i];
        auto button = std::make_unique<tagSBUTTON>();
        // The name, caption and target are fixed-size fields, and a text that fills one has no
        // ending zero; the length is therefore bounded by the field.
        button->Name = std::string(r.Name, ::strnlen(r.Name, sizeof r.Name));
        button->Caption = std::string(r.Caption, ::strnlen(r.Caption, sizeof r.Caption));
        button->Target = std::string(r.Target, ::strnlen(r.Target, sizeof r.Target));
        // Kinds the game does not know come back as layout-pair buttons.
        button->Kind = r.Kind == tagSBUTTON::KindPattern || r.Kind == tagSBUTTON::KindAnim ||
                               r.Kind == tagSBUTTON::KindImage
                           ? r.Kind
                           : tagSBUTTON::KindLayout;
        std::int32_t x = r.X;
        std::int32_t y = r.Y;
        // A button that cannot be rebuilt is passed over, and its record stays in the table and in
        // the count.
        if (!MakeButton(*button, x, y, true)) continue;
        button->X = x;
        button->Y = y;
        // The saved rectangle replaces what MakeButton set, which for pattern and animation
        // buttons is nothing. An image button keeps the one just worked out from its pictures.
        if (button->Kind != tagSBUTTON::KindImage) button->HitRect = TRect{r.Left, r.Top, r.Right, r.Bottom};
        Buttons.push_back(std::move(button));
    }
    RedrawRequest = 1;
}

void TScnPlay::SelectRecord(const std::uint8_t* record) {
    SetSkip(false);
    MainWindowCheck();
    if (record[0] <= 3) {
        FreeButtons();
        return;
    }
    std::size_t at = 2;
    const std::string_view caption = scnrecord::NextText(record, at);
    const std::string_view target = scnrecord::NextText(record, at);
    PlacementX = PlacementY = 0;
    if (State.ButtonCount >= 0 && State.ButtonCount < tagSCNSTATE::MaxButtons)
        State.Buttons[State.ButtonCount] = tagBUTTONREC{};
    if (!DibBox) return;
    const std::string layoutName = "SELECT" + std::to_string(State.ButtonCount + 1);
    if (!DibBox->FindLayout(layoutName)) return;
    // The numbered layout makes a panel button of its own.
    std::uint8_t built[scnrecord::BufferSize] = {};
    std::size_t n = 2;
    built[1] = '$';
    const auto put = [&](std::string_view t) {
        // A caption that fills the buffer leaves no room for the texts after
        // it, not even their zeros.
        if (n >= scnrecord::BufferSize - 1) return;
        const std::size_t room = scnrecord::BufferSize - 1 - n;
        const std::size_t take = t.size() < room ? t.size() : room;
        // A text the record leaves out has no bytes, not even an address.
        if (take > 0) std::memcpy(built + n, t.data(), take);
        n += take + 1;
    };
    n = 6;
    put(caption);
    put(target);
    put(layoutName);
    built[0] = static_cast<std::uint8_t>(n < scnrecord::BufferSize ? n : scnrecord::BufferSize - 1);
    ButtonRecord(built);
}

// Erases layout panels and animations before dropping the buttons, since their pictures, players
// and places are needed for it. DeleteButtons drops them without touching the screen.
void TScnPlay::FreeButtons() {
    Captions.clear();
    if (DibBox) {
        for (const auto& b : Buttons) {
            if (b->Kind == tagSBUTTON::KindLayout && b->NormalPicture) {
                DibBox->RestoreMasked(nullptr, Work, b->NormalPicture.get(), b->X, b->Y);
                RedrawRequest = 1;
            } else if (b->Kind == tagSBUTTON::KindAnim && b->Player) {
                // EraseAnim takes its ground from the compositor's Background, so Bg is lent to it
                // for this one call and the former unit put back.
                TDIBUnit* keep = DibBox->Background;
                DibBox->Background = Bg;
                DibBox->EraseAnim(b->Player.get());
                DibBox->Background = keep;
                RedrawRequest = 1;
            }
        }
    }
    ClearButtons();
}

void TScnPlay::DeleteButtons() { ClearButtons(); }

// The plain pointers go first, then the image sets, which the button's destructor does not free,
// and the buttons last. With the count at 0 the next choice starts again at "SELECT1".
void TScnPlay::ClearButtons() {
    Focused = Hovered = SelectAnimButton = nullptr;
    for (const auto& b : Buttons)
        if (b->Images && DibBox) DibBox->FreeMBF(b->Images);
    Buttons.clear();
    State.ButtonCount = 0;
}

void TScnPlay::ResetButtonPlacement() {
    PlacementX = PlacementY = PlacementStepX = PlacementStepY = 0;
    InstantTransition = 0;
    SubWindowClose = 0;
    ClearButtons();
}

void TScnPlay::RemoveButton(std::string_view caption) {
    for (auto it = Buttons.begin(); it != Buttons.end(); ++it) {
        tagSBUTTON* b = it->get();
        if (b->Caption != caption) continue;
        if (b->Kind == tagSBUTTON::KindLayout && b->NormalPicture && DibBox) {
            DibBox->RestoreMasked(nullptr, Work, b->NormalPicture.get(), b->X, b->Y);
            RedrawRequest = 1;
        }
        // Pointers to the button are dropped before it is erased, or the next hover or key step
        // would use freed memory.
        if (b == Focused || b == Hovered) Focused = Hovered = nullptr;
        if (b == SelectAnimButton) SelectAnimButton = nullptr;
        if (b->Images && DibBox) DibBox->FreeMBF(b->Images);
        // Erasing invalidates the iterator, so the loop is left at once; one call removes the
        // first button with the caption and no more.
        Buttons.erase(it);
        return;
    }
    Focused = nullptr;
    // A save writes as many records as this counts: never more than exist.
    State.ButtonCount = static_cast<std::int32_t>(std::min<std::size_t>(Buttons.size(), tagSCNSTATE::MaxButtons));
    if (Buttons.empty()) Hovered = nullptr;
}

void TScnPlay::ClearLinks() {
    // The screen under a highlight is being replaced: what was saved from it
    // is stale and is never drawn back.
    if (LinkSaveUnit && DibBox) DibBox->FreeUnit(LinkSaveUnit);
    LinkSaveUnit = nullptr;
    // HoveredLink points at an entry of LinkWords, so it goes before the words do.
    HoveredLink = nullptr;
    LinkWords.clear();
}

void TScnPlay::HighlightLink() {
    if (!HoveredLink || !DibBox || !DibBox->BackBuffer) return;
    const TDIBUnit& back = *DibBox->BackBuffer;
    // The saved area is what of the rectangle lies on the screen.
    TRect r = HoveredLink->Rect;
    // A word that starts off the screen, or whose rectangle is turned inside out, gets no
    // highlight. One that merely runs over the right or bottom edge is cut below.
    if (r.Left < 0 || r.Top < 0 || r.Right < r.Left || r.Bottom < r.Top || r.Left >= back.Width ||
        r.Top >= back.Height)
        return;
    // On a back buffer 800 wide, a word from 780 to 820 is cut to 799, and the saved area is 799 -
    // 780 + 1 = 20 wide.
    r.Right = std::min(r.Right, back.Width - 1);
    r.Bottom = std::min(r.Bottom, back.Height - 1);
    if (LinkSaveUnit) DibBox->FreeUnit(LinkSaveUnit);
    // The saved area holds the rectangle's right column and bottom row too.
    LinkSaveUnit = DibBox->NewUnit(r.Right - r.Left + 1, r.Bottom - r.Top + 1, "LinkSave");
    if (!LinkSaveUnit) return;
    LinkSaveUnit->X = r.Left;
    LinkSaveUnit->Y = r.Top;
    // The copy has to be made before the line is drawn, as UnhighlightLink removes the line by
    // putting this area back.
    DibBox->CopyRect(LinkSaveUnit, 0, 0, nullptr, r.Left, r.Top, LinkSaveUnit->Width, LinkSaveUnit->Height);
    // Yellow: blue in the low byte, red next, green above.
    const TRect& word = HoveredLink->Rect;
    // The line lies two rows above the outside bottom edge: a word with Bottom 40 is underlined in
    // row 38.
    if (word.Bottom - 2 >= 0 && word.Bottom - 2 < back.Height)
        DibBox->DrawHLine(nullptr, word.Left, word.Bottom - 2, word.Right - word.Left, 0x00FFFF00u);
    RedrawRequest = 1;
}

// Unlike ClearLinks this draws the saved area back, so it suits a screen that is still the one the
// area was taken from.
void TScnPlay::UnhighlightLink() {
    if (LinkSaveUnit && DibBox) {
        DibBox->Draw(nullptr, LinkSaveUnit, LinkSaveUnit->X, LinkSaveUnit->Y);
        DibBox->FreeUnit(LinkSaveUnit);
        RedrawRequest = 1;
    }
    LinkSaveUnit = nullptr;
    HoveredLink = nullptr;
}

// Buttons are tested in list order and the first hit wins, so of two that overlap the earlier
// takes the focus. Link words are tested only when no button is hit.
void TScnPlay::Hover(std::int32_t x, std::int32_t y) {
    if (Suspended || Mode == ModeTransition || Mode == ModeAnimWait || Mode == ModeEffect || Mode == ModeVoiceWait)
        return;
    for (const auto& owned : Buttons) {
        tagSBUTTON* b = owned.get();
        bool hit = false;
        switch (b->Kind) {
        case tagSBUTTON::KindLayout:
            hit = StrictlyInside(b->HitRect, x, y);
            // A filter answering nonzero ends the whole hover: no later button or link is tested,
            // and the current focus stays.
            if (hit && Hooks.ButtonFilter && Hooks.ButtonFilter(b) != 0) return;
            break;
        case tagSBUTTON::KindPattern:
            hit = DibBox && DibBox->HitPattern(b->Bundle, 0, b->X, b->Y, x, y);
            break;
        case tagSBUTTON::KindAnim:
            // Once an animation button has been chosen, none of this kind reacts until
            // SelectAnimButton is cleared.
            hit = !SelectAnimButton && DibBox && DibBox->HitAnim(b->Player.get(), x, y);
            break;
        case tagSBUTTON::KindSlider: {
            const std::int32_t item = DibBox ? DibBox->HitPatternIndex(b->Bundle, b->HitRect.Left, x, y) : -1;
            // Moving from no item (-1) to item 2 sets Right, the register and Left to 2, so the
            // next test runs on pattern 2. Leaving the slider sets Right to -1 while Left and the
            // register keep 2.
            if (item != b->HitRect.Right) {
                b->HitRect.Right = item;
                if (item >= 0) {
                    // The value is stored at every change of the hovered item.
                    if (b->Register >= 0 && b->Register < VariableCount)
                        Registers[static_cast<std::size_t>(b->Register)] = static_cast<std::int16_t>(item);
                    b->HitRect.Left = item;
                }
            }
            hit = item >= 0;
            break;
        }
        case tagSBUTTON::KindImage:
            hit = StrictlyInside(b->HitRect, x, y);
            break;
        default:
            break;
        }
        if (hit) {
            FocusButton(b);
            return;
        }
    }
    if (!Buttons.empty()) UnfocusCurrent();
    if (Hidden) return;
    LINKWORDS* found = nullptr;
    for (const auto& w : LinkWords) {
        if (StrictlyInside(w->Rect, x, y)) {
            found = w.get();
            break;
        }
    }
    if (found == HoveredLink) return;
    // The old area must be put back before the new one is saved, or overlapping words would save
    // the old line too. UnhighlightLink also clears HoveredLink, so it is set afterwards.
    UnhighlightLink();
    HoveredLink = found;
    HighlightLink();
}

void TScnPlay::FocusButton(tagSBUTTON* b) {
    // Staying on the same button ends here; otherwise the sound would play again at each mouse
    // move.
    if (!b || Hovered == b) return;
    UnfocusCurrent();
    Sound->VL_PlayStaticWav("focus", 50);
    Focused = Hovered = b;
    if (!DibBox) return;
    switch (b->Kind) {
    case tagSBUTTON::KindLayout:
        PutPanel(*DibBox, Work, b->FocusPicture.get(), b->X, b->Y);
        break;
    case tagSBUTTON::KindPattern:
        DibBox->DrawPattern(nullptr, b->Bundle, 1, b->X, b->Y);
        break;
    case tagSBUTTON::KindAnim:
        StartAnim(*b->Player, 1);
        // No redraw is asked for: StepButtonAnims does that when the player reports a change.
        return;
    case tagSBUTTON::KindSlider:
        return;
    case tagSBUTTON::KindImage:
        ShowSetPicture(*DibBox, *b, 0);
        break;
    default:
        break;
    }
    RedrawRequest = 1;
}

void TScnPlay::UnfocusCurrent() {
    if (!Hovered) return;
    tagSBUTTON* b = Hovered;
    // Cleared before drawing, with the button kept in b, so neither pointer names it once it looks
    // normal.
    Focused = Hovered = nullptr;
    DrawButtonNormal(b);
}

void TScnPlay::DrawButtonNormal(tagSBUTTON* b) {
    if (!b || !DibBox) return;
    switch (b->Kind) {
    case tagSBUTTON::KindLayout:
        PutPanel(*DibBox, Work, b->NormalPicture.get(), b->X, b->Y);
        break;
    case tagSBUTTON::KindPattern:
        DibBox->DrawPattern(nullptr, b->Bundle, 0, b->X, b->Y);
        break;
    case tagSBUTTON::KindAnim:
        // An animation already at rest runs on; restarting it would make it jump to its first
        // step.
        if (b->Player && b->Player->AnimIndex != 0) StartAnim(*b->Player, 0);
        break;
    case tagSBUTTON::KindImage:
        ShowSetPicture(*DibBox, *b, 1);
        break;
    default:
        break;
    }
    RedrawRequest = 1;
}

bool TScnPlay::ChoiceSelectable() const {
    if (ScriptMenu1 || ScriptMenu2) return true;
    for (const auto& b : Buttons) {
        switch (b->Kind) {
        case tagSBUTTON::KindLayout:
        case tagSBUTTON::KindImage:
            // More than 1 matches the strict hit test: Left 10 and Right 11 have no point between
            // them, Left 10 and Right 12 have 11.
            if (b->HitRect.Right - b->HitRect.Left > 1 && b->HitRect.Bottom - b->HitRect.Top > 1) return true;
            break;
        case tagSBUTTON::KindPattern:
        case tagSBUTTON::KindSlider:
            if (b->Bundle) return true;
            break;
        case tagSBUTTON::KindAnim:
            if (!SelectAnimButton && b->Player) return true;
            break;
        default:
            break;
        }
    }
    return false;
}

void TScnPlay::SelectButton() {
    tagSBUTTON* b = Focused;
    if (!b) return;
    Sound->VL_PlayStaticWav("click", 50);
    // A copy, because FreeButtons destroys the button before Goto needs the target.
    const std::string target = b->Target;
    // Cleared without UnfocusCurrent, so the button is not drawn back to normal; a later
    // UnfocusCurrent will not cut off the animation started below either.
    Focused = Hovered = nullptr;
    FinishMessage();
    if (b->Kind == tagSBUTTON::KindAnim && b->Player) {
        StartAnim(*b->Player, 2);
        SelectAnimButton = b;
    }
    // A target starting with '.' leads nowhere in the scenario: the buttons stay up and the mode
    // is not changed here.
    if (!target.empty() && target[0] == '.') return;
    FreeButtons();
    Goto(target);
    Mode = ModeWaitReader;
    Advance();
}

void TScnPlay::FocusNextButton() {
    if (Buttons.empty()) return;
    std::size_t next = 0;
    for (std::size_t i = 0; i < Buttons.size(); ++i)
        if (Buttons[i].get() == Focused) next = (i + 1) % Buttons.size();
    FocusButton(Buttons[next].get());
}

void TScnPlay::FocusPrevButton() {
    if (Buttons.empty()) return;
    std::size_t prev = Buttons.size() - 1;
    // The size is added before 1 is taken off because the index is unsigned: from the first of
    // three, (0 + 3 - 1) % 3 = 2. Without a focused button the last is taken.
    for (std::size_t i = 0; i < Buttons.size(); ++i)
        if (Buttons[i].get() == Focused) prev = (i + Buttons.size() - 1) % Buttons.size();
    FocusButton(Buttons[prev].get());
}

tagSBUTTON* TScnPlay::FocusedButton() const { return Focused; }

bool TScnPlay::LinkHovered() const { return HoveredLink != nullptr; }

// Buttons without a player are passed over, and a redraw is asked for only when a step reports a
// change.
void TScnPlay::StepButtonAnims() {
    if (!DibBox) return;
    for (const auto& b : Buttons)
        if (b->Player && DibBox->StepAnim(b->Player.get())) RedrawRequest = 1;
}
