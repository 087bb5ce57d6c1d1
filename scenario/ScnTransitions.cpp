#include "scenario/ScnPlay.h"

#include "graphics/DibBox.h"
#include "graphics/DibUnit.h"
#include "graphics/Stretch.h"
#include "scenario/ScnRecord.h"

#include <algorithm>
#include <cmath>

// Transitions: the '~' record composes the picture layers onto "Work" and
// shows them, at once or over several frames of mode 3. Every transition
// ends with "Work" becoming the screen picture "Bg".

namespace {

bool IsZoomType(std::int32_t type) { return type == 23 || type == 24; }

} // namespace

void TScnPlay::ComposeLayers(int skip) {
    if (!DibBox || !Work) return;
    for (int i = 0; i < 8; ++i) {
        TDIBUnit* unit = LayerUnits[static_cast<std::size_t>(i)];
        if (!unit || i == skip) continue;
        const tagLAYERREC& rec = State.Layers[i];
        DibBox->Draw(Work, unit, rec.X + unit->X, rec.Y + unit->Y);
    }
}

void TScnPlay::TransitionRecord(const std::uint8_t* record) {
    TransitionType = scnrecord::I16(record, 2);
    int highest = -1;
    for (int i = 0; i < 8; ++i)
        if (LayerUnits[static_cast<std::size_t>(i)]) highest = i;
    // A zoom with nothing to zoom has no frames to show.
    const bool instant = TransitionType == 0 || EffectLevel == 2 || InstantTransition ||
                         (IsZoomType(TransitionType) && highest < 0);
    if (!instant && IsZoomType(TransitionType)) {
        // The zoom layer joins "Work" only when it has landed.
        ZoomLayer = highest;
        ComposeLayers(ZoomLayer);
    } else {
        ComposeLayers(-1);
    }
    // As after an effect, the next framed page draws its frame again.
    HideWindowRecords(false);
    if (!DibBox || instant) {
        if (DibBox) {
            DibBox->Draw(Bg, Work, 0, 0);
            DibBox->Draw(nullptr, Bg, 0, 0);
            if (Frameless) RedrawWindows();
            RedrawRequest = 1;
        }
        WindowShown = 0;
        FrameOnScreen = 0;
        Hooks.WindowShown(0);
        Mode = ModeRun;
        return;
    }
    BlendMode = 1;
    WindowFade = 0;
    BeginSteps(255, 64, ModeTransition);
    InitTransition();
}

void TScnPlay::InitTransition() {
    DibBox->Draw(nullptr, Bg, 0, 0);
    const bool skip = Skip != 0;
    const std::int32_t h = ScreenHeight;
    switch (TransitionType) {
    case 5:
        StartValue = CurrentValue = 76;
        EndValue = 256;
        StepValue = (EndValue - StartValue) / (skip ? 3 : 8);
        break;
    case 7:
    case 11:
    case 13:
    case 16:
    case 17:
    case 18:
    case 19:
    case 20:
        Position = 0;
        break;
    case 22:
        StartValue = CurrentValue = 102;
        EndValue = 256;
        SecondValue = 0;
        FrameCount = skip ? 3 : 8;
        StepValue = (256 - 102) / FrameCount;
        SecondStep = 256 / FrameCount;
        DibBox->Draw(Msg, Bg, 0, 0);
        break;
    case 23:
    case 24:
        StartValue = CurrentValue = 1024;
        EndValue = 256;
        SecondValue = 0;
        FrameCount = skip || EffectLevel >= 1 ? 8 : 16;
        StepValue = (256 - 1024) / FrameCount;
        break;
    case 25:
    case 26:
    case 27:
        StepValue = skip ? 128 : (TransitionType == 25 ? 16 : TransitionType == 26 ? 32 : 64);
        BlendMode = 3;
        break;
    case 29:
        StartValue = CurrentValue = SecondValue = 0;
        EndValue = h;
        StepValue = skip ? h / 4 : h / 16;
        SecondStep = 16;
        DibBox->Draw(Msg, Bg, 0, 0);
        break;
    case 38:
        StartValue = CurrentValue = 0;
        EndValue = 255;
        StepValue = skip ? 16 : 8;
        SecondValue = 8;
        SecondStep = skip ? 64 : 32;
        InitWaveTable();
        break;
    case 40:
        StartValue = CurrentValue = 0;
        EndValue = 255;
        StepValue = skip ? 16 : 8;
        SecondValue = 33;
        SecondStep = skip ? -2 : -1;
        break;
    case 41:
    case 42:
        StartValue = CurrentValue = 0;
        EndValue = 255;
        StepValue = skip ? 16 : 8;
        SecondValue = 2;
        SecondStep = skip ? 2 : 1;
        break;
    case 43:
        StartValue = CurrentValue = 0;
        EndValue = 255;
        StepValue = skip ? 64 : 16;
        InitNoiseTable();
        break;
    case 60:
        CurrentValue = 0;
        EndValue = 255;
        StepValue = skip ? 64 : 16;
        break;
    case 61:
        CurrentValue = 256;
        EndValue = 0;
        StepValue = skip ? -64 : -16;
        break;
    case 62:
        CurrentValue = 255;
        EndValue = -256;
        StepValue = skip ? -64 : -16;
        break;
    case 63:
        CurrentValue = -256;
        EndValue = 255;
        StepValue = skip ? 64 : 16;
        break;
    default:
        StepValue = 64;
        BlendMode = 3;
        break;
    }
}

void TScnPlay::InitNoiseTable() {
    for (std::size_t i = 0; i < 64; ++i) EffectTable[i] = Rng->Rand15() % 32 - 16;
}

void TScnPlay::InitWaveTable() {
    for (std::size_t i = 0; i < 256; ++i)
        EffectTable[i] = static_cast<std::int32_t>(std::sin(static_cast<double>(i) * 6.283184 / 255) * 4096 + 2048);
}

void TScnPlay::TransitionStep() { StepTransition(); }

void TScnPlay::StepTransition() {
    if (!DibBox) {
        Mode = State.SavedMode;
        return;
    }
    RedrawRequest = 1;
    // The window fade reuses whatever values the last transition left: one
    // whose second value drives its end but never started (shown at once at
    // effect level 2) would not end. No type takes this many steps.
    if (++TransitionSteps > ScreenWidth + ScreenHeight + 256) {
        FinishTransition();
        return;
    }
    switch (TransitionType) {
    case 5: EffectZoomIn(); break;
    case 7: EffectWipeV(); break;
    case 11: EffectBlindsV(); break;
    case 13: EffectBlinds(); break;
    case 16: EffectWipeH(); break;
    case 17: EffectSlideDown(); break;
    case 18: EffectSlideUp(); break;
    case 19: EffectSlideRight(); break;
    case 20: EffectSlideLeft(); break;
    case 22: EffectZoomBlend(); break;
    case 23: EffectLayerZoom(); break;
    case 24: EffectLayerZoom2(); break;
    case 29: EffectSlideFade(); break;
    case 38: EffectWave(); break;
    case 40: EffectMosaic(); break;
    case 41: EffectMosaic2(); break;
    case 42: EffectMosaic3(); break;
    case 43: EffectNoise(); break;
    case 60:
    case 61: EffectMask2(); break;
    case 62:
    case 63: EffectMask(); break;
    // Type 0 and the shake have no step of their own; the window fade
    // after them must still end, so they fade like every other type.
    default: EffectFade(); break;
    }
}

namespace {

// Reached or passed: several types step over their end value.
bool EndReached(std::int32_t current, std::int32_t end, std::int32_t step) {
    return step > 0 ? current >= end : current <= end;
}

} // namespace

bool TScnPlay::StepToEnd() {
    CurrentValue += StepValue;
    if (!EndReached(CurrentValue, EndValue, StepValue)) return false;
    CurrentValue = EndValue;
    FinishTransition();
    return true;
}

void TScnPlay::BeginSteps(std::int32_t end, std::int32_t step, std::int32_t mode) {
    StartValue = 0;
    EndValue = end;
    StepValue = step;
    CurrentValue = 0;
    TransitionSteps = 0;
    WindowShown = 0;
    FrameOnScreen = 0;
    Hooks.WindowShown(0);
    State.SavedMode = ModeRun;
    Mode = mode;
}

void TScnPlay::FinishTransition() {
    DibBox->CopyUnit(Bg, Work);
    DibBox->Draw(nullptr, Bg, 0, 0);
    AfterTransitionRequest = 1;
    RedrawRequest = 1;
    Mode = State.SavedMode;
    if (WindowFade) {
        SubWindowClose = 0;
        EndWindowFade();
    } else if (SubWindowClose) {
        RedrawWindows();
        SubWindowClose = 0;
    } else if (Frameless) {
        RedrawWindows();
        WindowShown = 1;
        Hooks.MainWindow(this);
        Hooks.ScriptFile(FileName);
        Hover(MouseX, MouseY);
    }
}

TDIBUnit* TScnPlay::RulePicture() const {
    // The rule is read at screen coordinates: anything but an 8-bit picture
    // covering the screen would be read outside its rows.
    if (!EffectUnit || !EffectUnit->Pixels || EffectUnit->BytesPerPixel != 1) return nullptr;
    if (EffectUnit->Width < ScreenWidth || EffectUnit->Height < ScreenHeight) return nullptr;
    return EffectUnit;
}

void TScnPlay::EffectFade() {
    if (StepToEnd()) {
        BlendMode = 3;
        return;
    }
    DibBox->CrossFade(nullptr, Work, Bg, 0, 0, CurrentValue, BlendMode);
}

void TScnPlay::EffectMask2() {
    if (StepToEnd()) return;
    TDIBUnit* rule = RulePicture();
    if (!rule) {
        FinishTransition();
        return;
    }
    if (TransitionType == 60) DibBox->WipeRule(nullptr, Work, Bg, rule, CurrentValue);
    else DibBox->WipeRuleReverse(nullptr, Work, Bg, rule, CurrentValue);
}

void TScnPlay::EffectMask() {
    if (StepToEnd()) return;
    TDIBUnit* rule = RulePicture();
    if (!rule) {
        FinishTransition();
        return;
    }
    if (TransitionType == 63) DibBox->WipeRuleSoft(nullptr, Work, Bg, rule, CurrentValue);
    else DibBox->WipeRuleSoft(nullptr, Bg, Work, rule, CurrentValue);
}

namespace {

struct Area {
    std::int32_t X, Y, W, H;
};

// The centred part of the screen at a zoom factor in 1/256.
Area ZoomArea(std::int32_t width, std::int32_t height, std::int32_t factor) {
    const std::int32_t w = static_cast<std::int32_t>(static_cast<std::int64_t>(width) * factor / 256);
    const std::int32_t h = static_cast<std::int32_t>(static_cast<std::int64_t>(height) * factor / 256);
    return {(width - w) / 2, (height - h) / 2, w, h};
}

} // namespace

void TScnPlay::EffectZoomIn() {
    if (StepToEnd()) return;
    const Area a = ZoomArea(ScreenWidth, ScreenHeight, CurrentValue);
    TDIBUnit* back = DibBox->BackBuffer.get();
    StretchUnit(back, 0, 0, ScreenWidth, ScreenHeight, Work, a.X, a.Y, a.W, a.H);
    back->AddDirty(0, 0, ScreenWidth, ScreenHeight);
}

void TScnPlay::EffectZoomBlend() {
    CurrentValue += StepValue;
    SecondValue += SecondStep;
    if (SecondValue >= 256) {
        FinishTransition();
        return;
    }
    const Area a = ZoomArea(ScreenWidth, ScreenHeight, CurrentValue);
    StretchUnit(Bg, 0, 0, ScreenWidth, ScreenHeight, Work, a.X, a.Y, a.W, a.H);
    DibBox->CrossFade(nullptr, Bg, Msg, 0, 0, SecondValue, 3);
}

void TScnPlay::EffectLayerZoom() {
    const auto slot = static_cast<std::size_t>(std::clamp(ZoomLayer, 0, 7));
    TDIBUnit* layer = LayerUnits[slot];
    // The layer was freed under the zoom (a 'G' record, or a window fade
    // that reused the type): nothing is left to zoom.
    if (!layer) {
        FinishTransition();
        return;
    }
    CurrentValue += StepValue;
    const tagLAYERREC& rec = State.Layers[slot];
    const std::int32_t lx = rec.X + layer->X;
    const std::int32_t ly = rec.Y + layer->Y;
    if (CurrentValue <= 256) {
        // It lands where the composition would have put it.
        DibBox->Draw(Work, layer, lx, ly);
        FinishTransition();
        return;
    }
    const std::int64_t f = CurrentValue;
    const auto sw = static_cast<std::int32_t>(layer->Width * f / 256);
    const auto sh = static_cast<std::int32_t>(layer->Height * f / 256);
    std::int32_t x, y;
    if (TransitionType == 23) {
        x = static_cast<std::int32_t>((lx - ScreenWidth / 2) * f / 256 + ScreenWidth / 2);
        y = static_cast<std::int32_t>((ly - ScreenHeight / 2) * f / 256 + ScreenHeight / 2);
    } else {
        x = lx + layer->Width / 2 - sw / 2;
        y = ly + layer->Height / 2 - sh / 2;
    }
    DibBox->Draw(nullptr, Work, 0, 0);
    // Early frames scale the layer to several times the screen: only the
    // part on the screen is made.
    const std::int32_t left = std::max(x, 0), top = std::max(y, 0);
    const auto right = static_cast<std::int32_t>(std::min<std::int64_t>(std::int64_t{x} + sw, ScreenWidth));
    const auto bottom = static_cast<std::int32_t>(std::min<std::int64_t>(std::int64_t{y} + sh, ScreenHeight));
    if (right <= left || bottom <= top) return;
    std::unique_ptr<TDIBUnit> scaled = layer->ResizedPart(sw, sh, left - x, top - y, right - left, bottom - top);
    DibBox->Draw(nullptr, scaled.get(), left, top);
}

void TScnPlay::EffectLayerZoom2() { EffectLayerZoom(); }

namespace {

// Columns and rows outside the screen are not copied: the wipes' far sides
// step past its edges.
void CopyColumns(TDIBBox& box, TDIBUnit* work, std::int32_t x, std::int32_t w, std::int32_t width,
                 std::int32_t height) {
    const std::int32_t left = std::max(x, 0);
    const std::int32_t right = std::min(x + w, width);
    if (right > left) box.CopyRect(nullptr, left, 0, work, left, 0, right - left, height);
}

void CopyRows(TDIBBox& box, TDIBUnit* work, std::int32_t y, std::int32_t h, std::int32_t width,
              std::int32_t height) {
    const std::int32_t top = std::max(y, 0);
    const std::int32_t bottom = std::min(y + h, height);
    if (bottom > top) box.CopyRect(nullptr, 0, top, work, 0, top, width, bottom - top);
}

} // namespace

void TScnPlay::EffectWipeH() {
    if (Position > Bg->Width) {
        FinishTransition();
        return;
    }
    const std::int32_t s = SkippingThisFrame ? 4 : 2;
    for (std::int32_t k = 0; k < 10; ++k) {
        CopyColumns(*DibBox, Work, Position + k * s, 1, ScreenWidth, ScreenHeight);
        CopyColumns(*DibBox, Work, ScreenWidth - 1 - Position - k * s, 1, ScreenWidth, ScreenHeight);
    }
    Position += 10 * s;
}

void TScnPlay::EffectWipeV() {
    if (Position > Bg->Height) {
        FinishTransition();
        return;
    }
    for (std::int32_t k = 0; k < 10; ++k) {
        CopyRows(*DibBox, Work, Position + 2 * k, 1, ScreenWidth, ScreenHeight);
        CopyRows(*DibBox, Work, ScreenHeight - 1 - Position - 2 * k, 1, ScreenWidth, ScreenHeight);
    }
    Position += 20;
}

void TScnPlay::EffectBlinds() {
    if (Position >= Work->Width) {
        FinishTransition();
        return;
    }
    const std::int32_t b = SkippingThisFrame ? 48 : 24;
    const std::int32_t c = SkippingThisFrame ? 4 : 2;
    for (std::int32_t j = 0; j < b / c; ++j) {
        const std::int32_t start = Position + j * b;
        if (start >= ScreenWidth) break;
        CopyColumns(*DibBox, Work, start, b - j * c, ScreenWidth, ScreenHeight);
    }
    Position += b;
}

void TScnPlay::EffectBlindsV() {
    if (Position >= Work->Height) {
        FinishTransition();
        return;
    }
    for (std::int32_t j = 0; j < 10; ++j) {
        const std::int32_t start = Position + 20 * j;
        if (start >= ScreenHeight) break;
        CopyRows(*DibBox, Work, start, 20 - 2 * j, ScreenWidth, ScreenHeight);
    }
    Position += 24;
}

void TScnPlay::EffectSlideDown() {
    if (Position >= Bg->Height) {
        FinishTransition();
        return;
    }
    CopyRows(*DibBox, Work, Position, 20, ScreenWidth, ScreenHeight);
    Position += 20;
}

void TScnPlay::EffectSlideUp() {
    Position += 20;
    if (Position > Bg->Height) {
        FinishTransition();
        return;
    }
    CopyRows(*DibBox, Work, ScreenHeight - Position, 20, ScreenWidth, ScreenHeight);
}

void TScnPlay::EffectSlideRight() {
    if (Position >= Bg->Width) {
        FinishTransition();
        return;
    }
    CopyColumns(*DibBox, Work, Position, 20, ScreenWidth, ScreenHeight);
    Position += 20;
}

void TScnPlay::EffectSlideLeft() {
    Position += 20;
    if (Position > Bg->Width) {
        FinishTransition();
        return;
    }
    CopyColumns(*DibBox, Work, ScreenWidth - Position, 20, ScreenWidth, ScreenHeight);
}

void TScnPlay::EffectMosaic() {
    if (StepToEnd()) return;
    DibBox->Mosaic(Msg, Work, SecondValue);
    SecondValue += SecondStep;
    DibBox->CrossFade(nullptr, Msg, Bg, 0, 0, CurrentValue, 3);
}

void TScnPlay::EffectMosaic2() {
    if (SecondValue > 8) {
        CurrentValue += StepValue;
        if (EndReached(CurrentValue, EndValue, StepValue)) {
            FinishTransition();
            return;
        }
    }
    DibBox->Mosaic(Msg, Bg, SecondValue);
    SecondValue += SecondStep;
    DibBox->CrossFade(nullptr, Work, Msg, 0, 0, CurrentValue, 3);
}

void TScnPlay::EffectMosaic3() {
    if (StepToEnd()) return;
    DibBox->Mosaic(Msg, Bg, SecondValue);
    DibBox->Mosaic(Fade, Work, 33 - SecondValue);
    SecondValue += SecondStep;
    DibBox->CrossFade(nullptr, Fade, Msg, 0, 0, CurrentValue, 3);
}

void TScnPlay::EffectNoise() {
    if (StepToEnd()) return;
    const std::int32_t r = Rng->Rand15();
    for (std::int32_t i = 0; i < ScreenHeight; ++i)
        DibBox->ShiftRow(Msg, Bg, i, EffectTable[static_cast<std::size_t>((r + i) % 64)]);
    DibBox->CrossFade(nullptr, Work, Msg, 0, 0, CurrentValue, 3);
}

void TScnPlay::EffectWave() {
    SecondValue += SecondStep;
    if (StepToEnd()) return;
    for (std::int32_t i = 0; i < ScreenHeight; ++i) {
        const std::int64_t shift = static_cast<std::int64_t>(EffectTable[static_cast<std::size_t>(i % 256)]) *
                                   SecondValue / 4096;
        DibBox->ShiftRow(Msg, Bg, i, static_cast<std::int32_t>(shift % std::max(ScreenWidth, 1)));
    }
    DibBox->CrossFade(nullptr, Work, Msg, 0, 0, CurrentValue, 3);
}

void TScnPlay::EffectSlideFade() {
    CurrentValue += StepValue;
    SecondValue += SecondStep;
    if (SecondValue >= 256) {
        FinishTransition();
        return;
    }
    DibBox->Draw(Msg, Bg, 0, CurrentValue);
    DibBox->CrossFade(nullptr, Work, Msg, 0, 0, SecondValue, 3);
}
