#include "scenario/ScnPlay.h"

#include "graphics/Arcload.h"
#include "graphics/DibBox.h"
#include "graphics/DibUnit.h"
#include "graphics/Mbf.h"
#include "graphics/TextLayout.h"
#include "scenario/ScnRecord.h"

#include <cstring>

// Speaker names and faces: the '%' record, the name plate (a picture of the
// "NAMES" set, or the framed name on the window's name-plate layout), the
// face beside the text, and the name line of a frameless page.

namespace {

std::string Framed(std::string_view name) { return "【" + std::string(name) + "】"; }

// Takes what lies under an area of the back buffer the first time, and puts
// it back every later time, so the same soft-edged picture or text is always
// drawn over the same pixels.
void KeepUnder(TDIBBox& box, std::unique_ptr<TDIBUnit>& under, TRect& area, TRect wanted) {
    TDIBUnit* back = box.BackBuffer.get();
    wanted.Left = std::max(wanted.Left, 0);
    wanted.Top = std::max(wanted.Top, 0);
    wanted.Right = std::min(wanted.Right, box.Width);
    wanted.Bottom = std::min(wanted.Bottom, box.Height);
    const std::int32_t w = wanted.Right - wanted.Left, h = wanted.Bottom - wanted.Top;
    if (!back || w <= 0 || h <= 0) return;
    if (under && area == wanted) {
        box.CopyRect(back, wanted.Left, wanted.Top, under.get(), 0, 0, w, h);
        return;
    }
    under = std::make_unique<TDIBUnit>();
    under->Create(w, h, 24);
    area = wanted;
    box.CopyRect(under.get(), 0, 0, back, wanted.Left, wanted.Top, w, h);
}

} // namespace

TMBF* TScnPlay::NamesSet() const { return DibBox ? DibBox->FindMBF("NAMES") : nullptr; }

void TScnPlay::InvalidateNameUnder() {
    PlateUnder.reset();
    FaceUnder.reset();
}

void TScnPlay::EraseFace(tagTXTLAYOUT* layout) {
    if (!layout->FaceUnit) return;
    if (!Frameless && WindowShown) {
        DibBox->RestoreMasked(nullptr, Bg, layout->FaceUnit, layout->FaceUnit->X, layout->FaceUnit->Y);
        RedrawRequest = 1;
    }
    DibBox->FreeUnit(layout->FaceUnit);
    layout->FaceUnit = nullptr;
    FaceUnder.reset();
}

void TScnPlay::NameRecord(const std::uint8_t* record) {
    if (!CurrentWindow || !DibBox) return;
    tagTXTLAYOUT* layout = DibBox->GetLayout(CurrentWindow->LayoutNumber);
    if (!layout) return;
    const std::string_view name = scnrecord::Text(record, 2);
    const std::string_view face = scnrecord::TextAfter(record, 2);

    if (name.empty()) {
        EraseFace(layout);
        layout->NamePlateUnit = nullptr;
        NamePicture.clear();
        layout->SpeakerName.clear();
        SetField(CurrentWindow->NamePlate, "");
        SetField(CurrentWindow->FaceName, "");
        Speaker.clear();
        return;
    }

    Speaker = name;

    if (!Frameless) {
        // The plate's picture is found again whenever it is drawn: the set
        // may be freed or replaced before then.
        layout->NamePlateUnit = nullptr;
        if (TMBF* names = NamesSet()) {
            SetField(CurrentWindow->NamePlate, name);
            NamePicture = names->FindUnit(name) ? std::string(name) : std::string();
        } else {
            SetField(CurrentWindow->NamePlate, Framed(name));
            layout->SpeakerName = FieldText(CurrentWindow->NamePlate);
            NamePicture.clear();
        }
        EraseFace(layout);
        SetField(CurrentWindow->FaceName, face);
        if (!face.empty()) LoadFace(layout, FieldText(CurrentWindow->FaceName));
        return;
    }

    // A name that opens a frameless page starts the page as its text would,
    // so it is not written over the page before.
    if (CurrentWindow->StoredCount == 0) BeginMessage(CurrentWindow);
    SetField(CurrentWindow->NamePlate, Framed(name));
    if (CurrentWindow->NamePlate[0] == 0) return;
    AppendStoredRecord(CurrentWindow, record);
    DibBox->BeginText(layout, layout->Row, CurrentWindow->NamePlate);
    layout->TextColour = 9;
    DrawTaggedText(layout, CurrentWindow->NamePlate);
    DibBox->NewLine(layout);
    TypingCounter = 0;
}

void TScnPlay::LoadFace(tagTXTLAYOUT* layout, std::string_view name) {
    if (!layout || Frameless || !DibBox) return;
    layout->FacePictureName = name;
    FaceUnder.reset();
    // The surface is made once there is a picture for it: an empty one
    // would be drawn as a black pixel in the corner.
    if (!DataArc || !DataArc->Locate("FACE\\" + std::string(name) + ".bmp")) return;
    if (!layout->FaceUnit) layout->FaceUnit = DibBox->NewUnit(1, 1, "Face");
    layout->FaceUnit->LoadImage(DataArc->Handle, DataArc->Size, true);
    DataArc->Reset();
}

void TScnPlay::DrawNameAndFace() {
    if (!DibBox || !CurrentWindow) return;
    tagTXTLAYOUT* layout = CurrentLayout;
    if (!layout) return;
    TMBF* names = NamesSet();
    if (!NamePicture.empty() && names) {
        // Picture 0 clears the plate; a set without it draws nothing.
        if (TDIBUnit* mask = names->GetUnit(0)) {
            DibBox->RestoreMasked(nullptr, Bg, mask, mask->X, mask->Y);
            if (TDIBUnit* plate = names->FindUnit(NamePicture)) DibBox->Draw(nullptr, plate, plate->X, plate->Y);
        }
    } else if (!layout->SpeakerName.empty()) {
        tagTXTLAYOUT* plate = DibBox->FindLayout(layout->LayoutName + "名前");
        if (plate && !plate->FrameUnit) {
            KeepUnder(*DibBox, PlateUnder, PlateUnderRect, plate->TextRect);
            DibBox->BeginText(plate, 0, layout->SpeakerName.c_str());
            plate->TextColour = 6;
            DibBox->DrawText(nullptr, plate);
            // The plate text may change before the next drawing.
            plate->CurrentText = nullptr;
        }
    }
    if (TDIBUnit* face = layout->FaceUnit) {
        KeepUnder(*DibBox, FaceUnder, FaceUnderRect,
                  TRect{face->X, face->Y, face->X + face->Width, face->Y + face->Height});
        DibBox->Draw(nullptr, face, face->X, face->Y);
    }
    RedrawRequest = 1;
}

void TScnPlay::RestoreNamePlate(std::string_view text) {
    if (!CurrentWindow || !DibBox) return;
    if (!Frameless && !WindowShown) BeginMessage(CurrentWindow);
    SetField(CurrentWindow->NamePlate, text);
    Speaker = text;
    if (Frameless || !WindowShown) return;
    if (TMBF* names = NamesSet()) {
        if (TDIBUnit* plate = names->FindUnit(text)) DibBox->Draw(nullptr, plate, plate->X, plate->Y);
        return;
    }
    if (tagTXTLAYOUT* plate = DibBox->FindLayout("イベント名前")) {
        plate->LineChars = 0;
        DibBox->BeginText(plate, 0, CurrentWindow->NamePlate);
        DrawTaggedText(plate, CurrentWindow->NamePlate);
    }
}
