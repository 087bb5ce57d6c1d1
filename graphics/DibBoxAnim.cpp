/*
 * Plays bundle animations tick by tick and paints, wipes and hit-tests the pictures they show.
 * StepAnim works through the ops of a player's animation, drawing through DrawImage or DrawPattern
 * and remembering the drawn op in LastOp. EraseAnim and HitAnim work from LastOp and the player's
 * current position, so a picture has to be erased before the position changes. Patterns break down
 * into item images, each placed by its own offset, and RestoreImage undoes DrawImage by copying
 * the same area from another surface.
 */
#include "graphics/Bal.h"
#include "graphics/DibBox.h"
#include "graphics/Soanm.h"
#include "platform/Saturate.h"

#include <algorithm>

// Drawing, erasing and hit-testing bundle images, patterns and animations.
// Images are drawn straight from the bank's file data: 8-bit ones through
// their colour table, 32-bit ones with their alpha.

namespace {

// None for a missing bundle, a missing bank or an entry that is not present. Callers test this
// result first and then use the image's header, bits and palette without further checks.
const tagDBLENTRY* ImageEntry(const TBal* bal, std::int32_t image) {
    if (!bal || !bal->Images) return nullptr;
    const tagDBLENTRY* e = bal->Images->GetEntry(image);
    return e && e->EntryPresent ? e : nullptr;
}

// Item images are stored signed but mean a bank number of 0 and more.
std::int32_t ItemImage(const tagANMITEM& item) { return static_cast<std::uint16_t>(item.ItemImage); }

// Positions come from scripts and offsets from files: a far one stops at the
// end of the range (and off every surface) instead of wrapping onto it.
std::int32_t Moved(std::int32_t at, std::int32_t by) { return platform::SaturateInt32(std::int64_t{at} + by); }

// Tests a single point. For an image's top left corner a true result also means that at least one
// column and one row are left before the right and bottom edges.
bool Inside(const TDIBUnit* u, std::int32_t x, std::int32_t y) {
    return x >= 0 && y >= 0 && x < u->Width && y < u->Height;
}

} // namespace

// Runs one tick; true while the animation goes on. Wait holds the ticks still to pass before the
// op at Step runs: an op of 3 frames sets it to 3, its own tick brings it to 2, two more ticks
// count it down, and the fourth runs the next op. An op of 0 frames leaves -1, which holds nothing
// up, so the next op still runs one tick later.
bool TDIBBox::StepAnim(SOANM* player) {
    if (!player || !player->SoBal) return false;
    TBal* bal = player->SoBal;
    const TAnm& anm = *bal->Animations;
    const std::int32_t a = player->AnimIndex;
    if (a < 0 || a >= bal->AnimationCount || player->Step < 0) return false;
    const tagANMOP* op = anm.GetOp(a, player->Step);
    // Kind 4 is a resting place: the tick that reaches it returns true, later ticks end here with
    // false, and Step stays on it. The picture therefore stays drawn and HitAnim still answers for
    // it.
    if (!op || op->OpKind == 4) return false;
    const std::int32_t n = anm.OpCount(a);

    // Jumps with no frames run their target in the same tick; a cycle of
    // them would never end the tick, so one tick takes at most as many
    // jumps as the animation has ops and then stops it.
    std::int32_t jumps = 0;
    for (;;) {
        // Tested inside the loop so that a jump's own frames pass before its target runs: a jump
        // of 2 frames uses up this tick and the next, and the target runs on the third.
        if (player->Wait > 0) {
            --player->Wait;
            return true;
        }
        op = anm.GetOp(a, player->Step);
        if (!op) {
            player->Step = -1;
            return false;
        }
        player->Wait = op->OpFrames;
        switch (op->OpKind) {
        case 0:
            // Step -1 marks a stopped animation, which StepAnim and HitAnim refuse until ResetAnim
            // sets it to 0. LastOp is kept, so EraseAnim can still remove the last picture.
            player->Step = -1;
            return false;
        case 1:
            // An op reached again, as in a loop around one picture, is drawn over itself without
            // erasing. Another op's picture must go before LastOp is overwritten, because
            // EraseAnim finds it through LastOp.
            if (op != player->LastOp) EraseAnim(player);
            player->LastOp = op;
            DrawImage(nullptr, bal, op->OpArg, player->PosX, player->PosY);
            ++player->Step;
            break;
        case 2:
            if (op != player->LastOp) EraseAnim(player);
            player->LastOp = op;
            DrawPattern(nullptr, bal, op->OpArg, player->PosX, player->PosY);
            ++player->Step;
            break;
        case 3:
            // A jump onto itself or past the last op stops the animation. With 4 ops, the fifth
            // jump within one tick stops it too.
            if (op->OpArg == player->Step || op->OpArg >= n || ++jumps > n) {
                player->Step = -1;
                return false;
            }
            player->Step = op->OpArg;
            continue;
        case 4:
            return true;
        case 5:
        case 7:
            EraseAnim(player);
            ++player->Step;
            break;
        case 6:
            // The random wait replaces OpFrames. With OpArg 10, Wait becomes 1 to 10 and the
            // decrement below takes one for this tick, leaving 0 to 9 idle ticks. OpArg 0 is kept
            // away from the remainder, which would divide by zero.
            player->Wait = 1 + (op->OpArg ? Rng->Rand31() % op->OpArg : 0);
            ++player->Step;
            break;
        default:
            // An unknown op is waited on like any other and then run again.
            break;
        }
        --player->Wait;
        return true;
    }
}

// Also revives a stopped player: with Step and Wait at 0, the next StepAnim runs the first op at
// once.
void TDIBBox::ResetAnim(SOANM* player) {
    if (!player) return;
    EraseAnim(player);
    player->Step = 0;
    player->Wait = 0;
}

// Puts Background back where the last op drew, judged by the player's present position. Clearing
// LastOp makes a second call do nothing and HitAnim miss until something is drawn again.
void TDIBBox::EraseAnim(SOANM* player) {
    if (!player || !player->LastOp) return;
    const tagANMOP* op = player->LastOp;
    TBal* bal = player->SoBal;
    if (bal && op->OpKind == 1) {
        RestoreImage(nullptr, Background, bal, op->OpArg, player->PosX, player->PosY);
    } else if (bal && op->OpKind == 2) {
        if (const tagANMPATTERN* p = bal->Animations->GetPattern(op->OpArg))
            for (auto it = p->ItemList.rbegin(); it != p->ItemList.rend(); ++it)
                RestoreImage(nullptr, Background, bal, ItemImage(*it), Moved(player->PosX, it->ItemDx),
                             Moved(player->PosY, it->ItemDy));
    }
    player->LastOp = nullptr;
}

void TDIBBox::DrawImage(TDIBUnit* target, TBal* bundle, std::int32_t image, std::int32_t x, std::int32_t y) {
    const tagDBLENTRY* e = ImageEntry(bundle, image);
    TDIBUnit* dst = Resolve(target);
    // The loops below write three colour bytes a pixel, so a narrower target is refused. The
    // fourth byte of a 4-byte target is left as it was.
    if (!e || !dst || !dst->Pixels || dst->BytesPerPixel < 3) return;
    const BitmapInfoHeader& h = *bundle->Images->GetInfoHeader(image);
    const std::uint8_t* bits = bundle->Images->GetBits(image);
    x = Moved(x, e->EntryDx);
    y = Moved(y, e->EntryDy);
    // An image whose top left falls outside the target is left out whole, while one reaching past
    // the right or bottom edge is cut: at x 630 on a target 640 wide, an image 20 wide draws 10
    // columns.
    if (!Inside(dst, x, y)) return;
    const std::int32_t w = h.Width, rows = h.Height;
    const std::int32_t cw = std::min(w, dst->Width - x), ch = std::min(rows, dst->Height - y);
    if (cw <= 0 || ch <= 0) return;
    const std::int32_t step = dst->BytesPerPixel;

    if (h.BitCount == 32) {
        if (dst == BackBuffer.get()) dst->AddDirty(x, y, w, rows);
        // With x 10 and w 20 the bounds run from 10 to 29. The full image size is kept even past
        // the target's edge; DrawMapped cuts it to the back buffer on use.
        MappedRect = {x, y, x + w - 1, y + rows - 1};
        for (std::int32_t r = 0; r < ch; ++r) {
            // The bank keeps its rows bottom up, so the target's top row comes from the last row
            // of the data.
            const std::uint8_t* s = bits + static_cast<std::size_t>(rows - 1 - r) * w * 4;
            std::uint8_t* d = dst->GetRow(y + r) + static_cast<std::size_t>(x) * step;
            for (std::int32_t i = 0; i < cw; ++i, s += 4, d += step) {
                const std::uint8_t alpha = s[3];
                if (alpha == 255) {
                    d[0] = s[0];
                    d[1] = s[1];
                    d[2] = s[2];
                } else if (alpha) {
                    // With alpha 128, a source byte of 200 over 100 gives 100 + 50 = 150. The two
                    // row indices must add up to 255, or the sum could overflow a byte.
                    const std::uint8_t* up = BlendTable[alpha];
                    const std::uint8_t* down = BlendTable[255 - alpha];
                    d[0] = static_cast<std::uint8_t>(up[s[0]] + down[d[0]]);
                    d[1] = static_cast<std::uint8_t>(up[s[1]] + down[d[1]]);
                    d[2] = static_cast<std::uint8_t>(up[s[2]] + down[d[2]]);
                }
            }
        }
        return;
    }

    const std::uint8_t* palette = bundle->Images->GetPalette(image);
    // Palette index 0 is see-through unless all the bits of DblOpaqueFlags are set.
    const bool opaque = (e->EntryFlags & DblOpaqueFlags) == DblOpaqueFlags;
    // Rows of 8-bit data are padded to a multiple of 4 bytes: a width of 5 takes 8. RestoreImage
    // needs the same formula to find the same pixels.
    const std::int32_t stride = (w + 3) / 4 * 4;
    if (dst == BackBuffer.get()) dst->AddDirty(x, y, cw + 1, ch + 1);
    for (std::int32_t r = 0; r < ch; ++r) {
        const std::uint8_t* s = bits + static_cast<std::size_t>(rows - 1 - r) * stride;
        std::uint8_t* d = dst->GetRow(y + r) + static_cast<std::size_t>(x) * step;
        for (std::int32_t i = 0; i < cw; ++i, d += step) {
            const std::uint8_t index = s[i];
            if (index == 0 && !opaque) continue;
            const std::uint8_t* c = palette + index * 4;
            d[0] = c[0];
            d[1] = c[1];
            d[2] = c[2];
        }
    }
}

void TDIBBox::DrawPattern(TDIBUnit* target, TBal* bundle, std::int32_t pattern, std::int32_t x, std::int32_t y) {
    // The target is handed on unresolved; DrawImage turns none into the back buffer.
    if (!bundle || pattern < 0 || pattern >= bundle->PatternCount) return;
    const tagANMPATTERN* p = bundle->Animations->GetPattern(pattern);
    if (!p) return;
    // From the last item to the first, so the first ends on top.
    for (auto it = p->ItemList.rbegin(); it != p->ItemList.rend(); ++it)
        DrawImage(target, bundle, ItemImage(*it), Moved(x, it->ItemDx), Moved(y, it->ItemDy));
}

void TDIBBox::DrawPatternByName(TDIBUnit* target, TBal* bundle, std::string_view name, std::int32_t x,
                                std::int32_t y) {
    TDIBUnit* dst = Resolve(target);
    // A target without a DC is refused here, a condition DrawPattern does not make.
    if (!bundle || !dst || !dst->DC) return;
    const std::int32_t p = bundle->FindPattern(name);
    if (p >= 0) DrawPattern(dst, bundle, p, x, y);
}

void TDIBBox::RestoreImage(TDIBUnit* target, TDIBUnit* source, TBal* bundle, std::int32_t image, std::int32_t x,
                           std::int32_t y) {
    const tagDBLENTRY* e = ImageEntry(bundle, image);
    TDIBUnit* dst = Resolve(target);
    if (!e || !dst) return;
    const BitmapInfoHeader& h = *bundle->Images->GetInfoHeader(image);
    x = Moved(x, e->EntryDx);
    y = Moved(y, e->EntryDy);
    const std::int32_t w = h.Width, rows = h.Height;
    // Marked dirty before the checks below, so the area is presented again even when there is no
    // source to copy from. A source of none is not replaced by the back buffer.
    if (dst == BackBuffer.get()) dst->AddDirty(x, y, w + 1, rows + 1);
    if (!source || source == dst || !source->Pixels || !dst->Pixels || source->BytesPerPixel < 3 ||
        dst->BytesPerPixel < 3 || !Inside(dst, x, y) || !Inside(source, x, y))
        return;
    // The source may be smaller than the target, so the area is cut to both.
    const std::int32_t cw = std::min({w, dst->Width - x, source->Width - x});
    const std::int32_t ch = std::min({rows, dst->Height - y, source->Height - y});
    const std::int32_t ds = dst->BytesPerPixel, ss = source->BytesPerPixel;
    // A 32-bit image has no mask here and gives back its full rectangle, whatever its alpha.
    const bool eightBit = h.BitCount != 32;
    const bool opaque = (e->EntryFlags & DblOpaqueFlags) == DblOpaqueFlags;
    const std::uint8_t* bits = bundle->Images->GetBits(image);
    const std::int32_t stride = (w + 3) / 4 * 4;
    for (std::int32_t r = 0; r < ch; ++r) {
        const std::uint8_t* mask = eightBit ? bits + static_cast<std::size_t>(rows - 1 - r) * stride : nullptr;
        const std::uint8_t* s = source->GetRow(y + r) + static_cast<std::size_t>(x) * ss;
        std::uint8_t* d = dst->GetRow(y + r) + static_cast<std::size_t>(x) * ds;
        for (std::int32_t i = 0; i < cw; ++i, s += ss, d += ds) {
            // An 8-bit image gives back only what it drew.
            if (mask && !opaque && mask[i] == 0) continue;
            d[0] = s[0];
            d[1] = s[1];
            d[2] = s[2];
        }
    }
}

void TDIBBox::RestorePatternByName(TDIBUnit* target, TDIBUnit* source, TBal* bundle, std::string_view name,
                                   std::int32_t x, std::int32_t y) {
    TDIBUnit* dst = Resolve(target);
    if (!bundle || !dst || !dst->DC) return;
    const tagANMPATTERN* p = bundle->Animations->GetPattern(bundle->FindPattern(name));
    if (!p) return;
    for (auto it = p->ItemList.rbegin(); it != p->ItemList.rend(); ++it)
        RestoreImage(dst, source, bundle, ItemImage(*it), Moved(x, it->ItemDx), Moved(y, it->ItemDy));
}

bool TDIBBox::HitImage(TBal* bundle, std::int32_t image, std::int32_t x, std::int32_t y, std::int32_t px,
                       std::int32_t py) {
    const tagDBLENTRY* e = ImageEntry(bundle, image);
    if (!e) return false;
    const BitmapInfoHeader& h = *bundle->Images->GetInfoHeader(image);
    // Tests the image's rectangle, see-through pixels included. With x 100, EntryDx -5 and width
    // 20, px hits from 95 to 114. The 64-bit sums cannot wrap, so no saturation is needed.
    const std::int64_t left = std::int64_t{x} + e->EntryDx, top = std::int64_t{y} + e->EntryDy;
    return px >= left && px < left + h.Width && py >= top && py < top + h.Height;
}

bool TDIBBox::HitPattern(TBal* bundle, std::int32_t pattern, std::int32_t x, std::int32_t y, std::int32_t px,
                         std::int32_t py) {
    if (!bundle || pattern < 0 || pattern >= bundle->PatternCount) return false;
    const tagANMPATTERN* p = bundle->Animations->GetPattern(pattern);
    if (!p) return false;
    for (const tagANMITEM& item : p->ItemList)
        if (HitImage(bundle, ItemImage(item), Moved(x, item.ItemDx), Moved(y, item.ItemDy), px, py)) return true;
    return false;
}

// The pattern is placed at (0, 0), so px and py are relative to its origin. The search starts at
// the first item, which DrawPattern paints last, so the topmost of overlapping items wins.
std::int32_t TDIBBox::HitPatternIndex(TBal* bundle, std::int32_t pattern, std::int32_t px, std::int32_t py) {
    if (!bundle || pattern < 0 || pattern >= bundle->PatternCount) return -1;
    const tagANMPATTERN* p = bundle->Animations->GetPattern(pattern);
    if (!p) return -1;
    for (std::size_t i = 0; i < p->ItemList.size(); ++i) {
        const tagANMITEM& item = p->ItemList[i];
        if (HitImage(bundle, ItemImage(item), item.ItemDx, item.ItemDy, px, py)) return static_cast<std::int32_t>(i);
    }
    return -1;
}

// Answers for the picture last drawn: Step has moved past that op by then, so LastOp is asked
// instead.
bool TDIBBox::HitAnim(SOANM* player, std::int32_t px, std::int32_t py) {
    if (!player || !player->LastOp || player->Step < 0 || !player->SoBal) return false;
    const tagANMOP* op = player->LastOp;
    TBal* bal = player->SoBal;
    if (op->OpKind == 1) return HitImage(bal, op->OpArg, player->PosX, player->PosY, px, py);
    if (op->OpKind != 2) return false;
    const tagANMPATTERN* p = bal->Animations->GetPattern(op->OpArg);
    if (!p) return false;
    for (auto it = p->ItemList.rbegin(); it != p->ItemList.rend(); ++it)
        if (HitImage(bal, ItemImage(*it), Moved(player->PosX, it->ItemDx), Moved(player->PosY, it->ItemDy), px, py))
            return true;
    return false;
}
