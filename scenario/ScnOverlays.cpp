/*
 * Carries out 'P' records by drawing or starting the named item and keeping State.Overlays in step
 * with it. PartRecord picks the handler from the third byte; the handler splits the name into set
 * and item and looks the set up in DibBox, and an animation's bundle can also be read from the
 * data archive. Erasing restores the picture from Bg and drops the entry. RestoreOverlays goes the
 * other way, from the entries to the screen. Anims owns the running animations, while WipeStep
 * carries an 'H' image wipe on from call to call.
 */
#include "scenario/ScnPlay.h"

#include "graphics/Arcload.h"
#include "graphics/Bal.h"
#include "graphics/DibBox.h"
#include "graphics/DibUnit.h"
#include "graphics/Mbf.h"
#include "graphics/Soanm.h"
#include "platform/ShiftJis.h"
#include "scenario/ScnRecord.h"

#include <algorithm>
#include <cstring>
#include <string>

// Overlays: bundle patterns, bundle animations and image-set units put over
// the screen picture by the 'P' record, each noted in an overlay record so
// that a save image can put it back.

namespace {

// These numbers are stored in the overlay records of a save image, so changing one would make
// older saves restore the wrong kind.
constexpr std::int16_t KindPattern = 0;
constexpr std::int16_t KindImage = 1;
constexpr std::int16_t KindAnimation = 2;

struct SplitName {
    std::string Set;
    std::string Item;
    bool HasDot = false;
};

// set.item, split at the last '.'.
SplitName Split(std::string_view name) {
    // The last dot counts, so "a.b.c" gives set "a.b" and item "c". Without a dot the set is empty
    // and the whole name becomes the item.
    const std::size_t dot = platform::SjisFindLast(name, '.');
    if (dot == std::string_view::npos) return {std::string(), std::string(name), false};
    return {std::string(name.substr(0, dot)), std::string(name.substr(dot + 1)), true};
}

template <std::size_t N>
void CopyField(char (&field)[N], std::string_view text) {
    const std::string_view fit = platform::SjisFit(text, N - 1);
    // Clearing the whole field first leaves a terminator after the at most N - 1 bytes copied, and
    // no remains of a longer earlier name.
    std::memset(field, 0, N);
    std::memcpy(field, fit.data(), fit.size());
}

template <std::size_t N>
bool FieldIs(const char (&field)[N], std::string_view text) {
    return std::string_view(field, strnlen(field, N)) == text;
}

} // namespace

void TScnPlay::OverlayRecord(const std::uint8_t* record) { PartRecord(record); }

void TScnPlay::PartRecord(const std::uint8_t* record) {
    // The handlers read a mode from byte 3 and the name from byte 4 on, and use DibBox without
    // testing it, so both conditions must hold before they are called.
    if (record[0] <= 3 || !DibBox) return;
    switch (record[2]) {
    case 'O': PartObject(record); break;
    case 'A': PartAnimation(record); break;
    case 'M': PartImage(record); break;
    default: break;
    }
}

namespace {

// The first record of the kind with these names goes; the ones after it
// move down. Without a match the count stays.
void RemoveOverlay(tagSCNSTATE& state, std::int16_t kind, std::string_view set, std::string_view item) {
    // The count is part of the saved state; the clamp keeps the loop inside the array whatever
    // value it holds.
    const std::int32_t count = std::clamp(state.OverlayCount, 0, tagSCNSTATE::MaxOverlays);
    for (std::int32_t i = 0; i < count; ++i) {
        const tagOVERLAYREC& rec = state.Overlays[i];
        if (rec.Kind != kind || !FieldIs(rec.SetName, set) || !FieldIs(rec.ItemName, item)) continue;
        // With 5 entries and a match at index 1, the 3 entries behind it move down. AppendOverlay
        // does not look for duplicates, so an item put up twice needs two removals.
        std::memmove(&state.Overlays[i], &state.Overlays[i + 1],
                     sizeof(tagOVERLAYREC) * static_cast<std::size_t>(count - i - 1));
        state.OverlayCount = count - 1;
        return;
    }
}

// Overlays beyond the block's 21 are drawn but not recorded: a load brings
// back the first 21.
void AppendOverlay(tagSCNSTATE& state, std::int16_t kind, std::string_view set, std::string_view item) {
    const std::int32_t count = std::clamp(state.OverlayCount, 0, tagSCNSTATE::MaxOverlays);
    if (count >= tagSCNSTATE::MaxOverlays) return;
    tagOVERLAYREC& rec = state.Overlays[count];
    CopyField(rec.SetName, set);
    CopyField(rec.ItemName, item);
    rec.Zero1 = 0;
    rec.Zero2 = 0;
    rec.Kind = kind;
    state.OverlayCount = count + 1;
}

} // namespace

// A leading '-' erases the pattern and is not part of its name. Nothing is loaded here: if DibBox
// does not hold the bundle, the record has no effect.
void TScnPlay::PartObject(const std::uint8_t* record) {
    std::string_view name = scnrecord::Text(record, 4);
    const bool erase = !name.empty() && name[0] == '-';
    if (erase) name.remove_prefix(1);
    const SplitName n = Split(name);
    TBal* bal = DibBox->FindBal(n.Set);
    if (!bal) return;
    if (erase) {
        DibBox->RestorePatternByName(nullptr, Bg, bal, n.Item, 0, 0);
        RemoveOverlay(State, KindPattern, n.Set, n.Item);
    } else {
        AppendOverlay(State, KindPattern, n.Set, n.Item);
        DibBox->DrawPatternByName(nullptr, bal, n.Item, 0, 0);
    }
    RedrawRequest = 1;
}

void TScnPlay::PartAnimation(const std::uint8_t* record) {
    const char mode = static_cast<char>(record[3]);
    std::string_view name = scnrecord::Text(record, 4);
    const bool noStart = !name.empty() && name[0] == '-';
    if (noStart) name.remove_prefix(1);
    const SplitName n = Split(name);
    if (!n.HasDot) return;
    const std::size_t slash = platform::SjisFindLast(name, '\\');
    // The folder is dropped, so "ev\rain.a" runs as "rain.a". The set in n.Set keeps it, because
    // the bundle's path in the archive needs it.
    const std::string fullName(slash == std::string_view::npos ? name : name.substr(slash + 1));

    const auto running = std::find_if(Anims.begin(), Anims.end(),
                                      [&](const auto& a) { return a->FullName == fullName; });
    TBal* bal = DibBox->FindBal(n.Set);
    // A stop never starts anything, also for a bundle the compositor holds.
    if (mode == 's' && (bal || running != Anims.end())) {
        // The stopped animation stays in Anims; its step of -1 is the mark.
        if (running != Anims.end()) (*running)->Step = -1;
        return;
    }
    bool own = false;
    if (!bal) {
        // If DibBox lacks the bundle but the animation is already in Anims, it is started over
        // instead of being read and added a second time.
        if (running != Anims.end()) {
            DibBox->ResetAnim(running->get());
            if (mode == 'w') {
                AwaitedAnim = running->get();
                Mode = ModeAnimWait;
            }
            SetSkip(false);
            return;
        }
        bal = ReadAnimBundle(n.Set);
        if (!bal) return;
        own = true;
    }
    const std::int32_t index = bal->FindAnim(n.Item);
    if (index >= 0 && !noStart) {
        AddAnim(bal, index, fullName);
        AppendOverlay(State, KindAnimation, n.Set, n.Item);
        if (mode == 'w') {
            // Anims holds unique_ptr elements, so this pointer stays valid when more animations
            // are added; DeleteAnims clears it along with them.
            AwaitedAnim = Anims.back().get();
            Mode = ModeAnimWait;
        }
        SetSkip(false);
    }
    // The animation holds its own reference to a bundle read for it.
    if (own) bal->Release();
}

// Set "rain" is read from "PAnm\rain.bal". The caller gets a reference of its own and must release
// it once an animation has taken the bundle; null means the file was not found.
TBal* TScnPlay::ReadAnimBundle(std::string_view set) {
    if (!DataArc || !DataArc->Locate("PAnm\\" + std::string(set) + ".bal")) return nullptr;
    auto* bal = new TBal;
    // The bundle closes the handle.
    bal->Load(DataArc->Handle);
    DataArc->Reset();
    return bal;
}

// The new animation belongs to Anims, and the returned pointer is just for looking at it. A second
// call with the same name adds a second animation.
SOANM* TScnPlay::AddAnim(TBal* bal, std::int32_t index, std::string_view fullName) {
    auto anim = std::make_unique<SOANM>();
    anim->SetBal(bal);
    anim->SetName(fullName);
    anim->AnimIndex = index;
    anim->PosX = 0;
    anim->PosY = 0;
    anim->Step = 0;
    anim->Wait = 0;
    Anims.push_back(std::move(anim));
    return Anims.back().get();
}

void TScnPlay::RestoreOverlays() {
    if (!DibBox) return;
    // Drawn and started from the records as they stand: the handlers would
    // append them again.
    const std::int32_t count = std::clamp(State.OverlayCount, 0, tagSCNSTATE::MaxOverlays);
    // Going in list order puts later overlays over earlier ones, as when they were first drawn. An
    // entry whose set or item cannot be found is passed over but stays in the list.
    for (std::int32_t i = 0; i < count; ++i) {
        const tagOVERLAYREC& rec = State.Overlays[i];
        const std::string set(rec.SetName, strnlen(rec.SetName, sizeof rec.SetName));
        const std::string item(rec.ItemName, strnlen(rec.ItemName, sizeof rec.ItemName));
        if (rec.Kind == KindPattern) {
            if (TBal* bal = DibBox->FindBal(set)) DibBox->DrawPatternByName(nullptr, bal, item, 0, 0);
        } else if (rec.Kind == KindImage) {
            TMBF* images = DibBox->FindMBF(set);
            if (TDIBUnit* unit = images ? images->FindUnit(item) : nullptr) DibBox->Draw(nullptr, unit, unit->X, unit->Y);
        } else if (rec.Kind == KindAnimation) {
            TBal* bal = DibBox->FindBal(set);
            const bool own = !bal;
            if (own) bal = ReadAnimBundle(set);
            if (!bal) continue;
            const std::int32_t index = bal->FindAnim(item);
            const std::size_t slash = platform::SjisFindLast(set, '\\');
            // This must give the same name as PartAnimation, or a later stop record would not find
            // the restored animation: set "ev\rain" and item "a" give "rain.a" again.
            const std::string fullName =
                (slash == std::string::npos ? set : set.substr(slash + 1)) + "." + item;
            if (index >= 0) AddAnim(bal, index, fullName);
            if (own) bal->Release();
        }
    }
    RedrawRequest = 1;
}

void TScnPlay::PartImage(const std::uint8_t* record) {
    const char mode = static_cast<char>(record[3]);
    std::string_view name = scnrecord::Text(record, 4);
    // An empty name takes back the newest overlay, provided it is an image; an older image under
    // another kind is left alone.
    if (name.empty()) {
        const std::int32_t count = std::clamp(State.OverlayCount, 0, tagSCNSTATE::MaxOverlays);
        if (count == 0 || State.Overlays[count - 1].Kind != KindImage) return;
        State.OverlayCount = count - 1;
        // Lowering the count does not clear the entry, so its names can still be read here.
        const tagOVERLAYREC& rec = State.Overlays[count - 1];
        TMBF* set = DibBox->FindMBF(std::string_view(rec.SetName, strnlen(rec.SetName, sizeof rec.SetName)));
        TDIBUnit* unit = set ? set->FindUnit(std::string_view(rec.ItemName, strnlen(rec.ItemName, sizeof rec.ItemName)))
                             : nullptr;
        if (unit) DibBox->RestoreMasked(nullptr, Bg, unit, unit->X, unit->Y);
        return;
    }
    const bool erase = name[0] == '-';
    if (erase) name.remove_prefix(1);
    const SplitName n = Split(name);
    TMBF* set = DibBox->FindMBF(n.Set);
    TDIBUnit* unit = set ? set->FindUnit(n.Item) : nullptr;
    if (!unit) return;
    if (erase) {
        DibBox->RestoreMasked(nullptr, Bg, unit, unit->X, unit->Y);
        RemoveOverlay(State, KindImage, n.Set, n.Item);
    } else if (mode == 0) {
        AppendOverlay(State, KindImage, n.Set, n.Item);
        DibBox->Draw(nullptr, unit, unit->X, unit->Y);
    } else if (mode == 'H') {
        // The image set may drop its units while the wipe runs.
        WipedUnit = unit->Clone();
        WipeX = unit->X;
        WipeY = unit->Y;
        Position = 0;
        WipeMode = 'H';
        // EndEffect goes back to this mode when the wipe is finished.
        State.SavedMode = Mode;
        Mode = ModeStripWipe;
    }
}

void TScnPlay::DeleteAnims() {
    // Mode 7 must not wait on an animation that is gone.
    AwaitedAnim = nullptr;
    Anims.clear();
}

void TScnPlay::WipeStep() {
    // StripWipeStep uses the unit and DibBox untested. If either is missing there is nothing to
    // finish, and the script runs on.
    if (!WipedUnit || WipeMode != 'H' || !DibBox) {
        WipedUnit.reset();
        Mode = ModeRun;
        return;
    }
    StripWipeStep();
}

void TScnPlay::StripWipeStep() {
    const TDIBUnit& unit = *WipedUnit;
    // Testing before drawing leaves the last strips their own step; the wipe ends one call later.
    // A unit 40 columns wide draws at positions 0, 16 and 32 and ends at 48.
    if (Position >= unit.Width) {
        EndEffect();
        return;
    }
    // Strip i is 16 - i columns wide: each 16-column block fills in over 15
    // steps, a graded leading edge moving right.
    for (std::int32_t i = 0; i < 15; ++i) {
        // The block at column 32 shows how it fills: at Position 0 it is strip 2 and gets 14
        // columns, at 16 it is strip 1 with 15, and at 32 it is strip 0 with all 16.
        const std::int32_t sx = Position + 16 * i;
        if (sx >= unit.Width) break;
        // The last block may be narrower than its strip: in a unit of 40 columns the strip at 32
        // is cut to 8, so no column past the unit is read.
        const std::int32_t w = std::min(16 - i, unit.Width - sx);
        DibBox->CopyRect(nullptr, WipeX + sx, WipeY, WipedUnit.get(), sx, 0, w, unit.Height);
    }
    RedrawRequest = 1;
    Position += 16;
}

void TScnPlay::EndEffect() {
    WipedUnit.reset();
    WipeMode = 0;
    // The mode from before the wipe comes back, so a wait it interrupted goes on.
    Mode = State.SavedMode;
}
