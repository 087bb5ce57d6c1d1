#include "scenario/ScnPlay.h"

#include "graphics/DibBox.h"
#include "graphics/DibUnit.h"
#include "graphics/Stretch.h"
#include "scenario/ScnRecord.h"

#include <array>
#include <utility>

// Screen effects on the picture that is on screen ('*' records, mode 17),
// the background pan (control command 42, mode 4) and the window fade
// (control command 25).

namespace {

constexpr std::array<std::pair<std::int32_t, std::int32_t>, 6> ShakeOffsets{
    {{-2, -8}, {0, 8}, {2, -4}, {0, 4}, {-2, -2}, {0, 2}}};

} // namespace

void TScnPlay::EffectRecord(const std::uint8_t* record) { FlashRecord(record); }

void TScnPlay::EffectStep() { StepFlash(); }

void TScnPlay::FlashRecord(const std::uint8_t* record) {
    TransitionType = scnrecord::I16(record, 2);
    HideWindowRecords(false);
    BeginSteps(6, 1, ModeEffect);
}

void TScnPlay::StepFlash() {
    if (!DibBox) {
        EndFlash();
        return;
    }
    switch (TransitionType) {
    case 0: FlashShake(); break;
    case 1: FlashInvert(); break;
    case 2: FlashRefresh(); break;
    case 3: FlashFill(255, 255, 255); break;
    case 4: FlashFill(255, 0, 0); break;
    case 5: FlashFill(0, 0, 255); break;
    case 6: FlashMosaic(); break;
    // A type without a step would hold mode 17 for ever.
    default: EndFlash(); break;
    }
}

void TScnPlay::EndFlash() {
    WindowShown = 0;
    Mode = State.SavedMode;
    Hooks.WindowShown(WindowShown);
    Hover(MouseX, MouseY);
    RedrawRequest = 1;
}

void TScnPlay::FlashShake() {
    if (CurrentValue >= EndValue) {
        DibBox->Draw(nullptr, Bg, 0, 0);
        EndFlash();
        return;
    }
    const auto [dx, dy] = ShakeOffsets[static_cast<std::size_t>(std::max(CurrentValue, 0))];
    TDIBUnit* back = DibBox->BackBuffer.get();
    StretchUnit(back, 0, 0, ScreenWidth, ScreenHeight, Bg, 8 + dx, 8 + dy, ScreenWidth - 16, ScreenHeight - 16);
    ++CurrentValue;
    back->AddDirty(0, 0, ScreenWidth, ScreenHeight);
    RedrawRequest = 1;
}

void TScnPlay::FlashInvert() {
    DibBox->Invert(Bg);
    DibBox->Draw(nullptr, Bg, 0, 0);
    EndFlash();
}

void TScnPlay::FlashRefresh() {
    DibBox->Draw(nullptr, Bg, 0, 0);
    DibBox->BackBuffer->AddDirty(0, 0, ScreenWidth, ScreenHeight);
    EndFlash();
}

void TScnPlay::FlashFill(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    DibBox->Fill(nullptr, red, green, blue);
    DibBox->BackBuffer->AddDirty(0, 0, ScreenWidth, ScreenHeight);
    EndFlash();
}

void TScnPlay::FlashMosaic() {
    if (CurrentValue >= 30) {
        DibBox->Draw(nullptr, Bg, 0, 0);
        EndFlash();
        return;
    }
    ++CurrentValue;
    if (!PulseUnit || PulseUnit->Width != ScreenWidth || PulseUnit->Height != ScreenHeight ||
        PulseUnit->GetBitCount() != Bg->GetBitCount()) {
        PulseUnit = std::make_unique<TDIBUnit>();
        PulseUnit->Create(ScreenWidth, ScreenHeight, Bg->GetBitCount());
    }
    const std::int32_t size = CurrentValue < 16 ? CurrentValue : 32 - CurrentValue;
    // Block size 1 is the picture itself; the kernel leaves the target
    // alone below 2, so the first step copies.
    if (size < 2) DibBox->CopyAll(PulseUnit.get(), Bg);
    else DibBox->Mosaic(PulseUnit.get(), Bg, size);
    DibBox->Draw(nullptr, PulseUnit.get(), 0, 0);
    RedrawRequest = 1;
}

void TScnPlay::PanStep() {
    if (PanValues[2] == 0 && PanValues[3] == 0) {
        if (DibBox) {
            DibBox->Draw(Work, nullptr, 0, 0);
            DibBox->Draw(Bg, nullptr, 0, 0);
        }
        Hooks.WindowShown(WindowShown);
        Mode = State.SavedMode;
        return;
    }
    TDIBUnit* layer = LayerUnits[0];
    if (!layer || !DibBox) {
        Mode = State.SavedMode;
        return;
    }
    tagLAYERREC& rec = State.Layers[0];
    const auto move = [](std::int16_t& at, std::int32_t target, std::int32_t& step) {
        const std::int32_t next = at + step;
        if ((step < 0 && next < target) || (step > 0 && next > target)) {
            at = static_cast<std::int16_t>(target);
            step = 0;
        } else {
            at = static_cast<std::int16_t>(next);
        }
    };
    move(rec.X, PanValues[0], PanValues[2]);
    move(rec.Y, PanValues[1], PanValues[3]);
    DibBox->Draw(nullptr, layer, rec.X + layer->X, rec.Y + layer->Y);
    RedrawRequest = 1;
}

void TScnPlay::ShowWindowFade() {
    if (EffectLevel == 2 || InstantTransition || !DibBox) {
        if (DibBox) {
            DibBox->CopyUnit(Bg, Work);
            DibBox->Draw(nullptr, Bg, 0, 0);
        }
        SubWindowClose = 0;
        Mode = ModeRun;
        EndWindowFade();
        return;
    }
    BlendMode = 1;
    WindowFade = 1;
    BeginSteps(255, EffectLevel == 1 ? 64 : 8, ModeTransition);
}

void TScnPlay::EndWindowFade() {
    // The fade and the instant form leave the same screen: the windows
    // drawn again over the new picture, their frames on it.
    WindowFade = 0;
    RedrawWindows();
    RedrawRequest = 1;
    WindowShown = 1;
    FrameOnScreen = 1;
    Hooks.WindowShown(1);
}

void TScnPlay::DeactivateWindows() {
    HideWindowRecords(true);
    WindowShown = 0;
}
