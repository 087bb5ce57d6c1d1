#include "scenario/ScnPlay.h"

#include "graphics/Arcload.h"
#include "graphics/DibBox.h"
#include "graphics/DibUnit.h"
#include "graphics/MenuMan.h"
#include "platform/ShiftJis.h"
#include "scenario/ScnRecord.h"

#include <algorithm>
#include <cstring>
#include <string>

// The picture layers: eight numbered pictures of the picture archive and the
// effect picture the rule wipes read. The 'G' record only loads; the scene
// reaches the screen with the next transition record.

namespace {

constexpr int EffectLayerNumber = 10;
constexpr std::size_t EffectSlot = 8;

// The record's name field holds 79 bytes and the terminator.
void CopyName(char (&field)[80], std::string_view name) {
    const std::string_view fit = platform::SjisFit(name, sizeof field - 1);
    std::memset(field, 0, sizeof field);
    std::memcpy(field, fit.data(), fit.size());
}

} // namespace

void TScnPlay::LayerRecord(const std::uint8_t* record) {
    const int layer = scnrecord::I16(record, 2);
    const int x = scnrecord::I16(record, 4);
    const int y = scnrecord::I16(record, 6);
    const std::string_view name = scnrecord::Text(record, 8);
    if ((layer < 0 || layer > 7) && layer != EffectLayerNumber) return;
    if (name.empty()) ClearLayer(layer);
    else SetLayer(name, x, y, layer);
}

bool TScnPlay::LocatePicture(std::string_view name) {
    if (!PictureArc || !DibBox) return false;
    if (PictureArc->Locate(name)) return true;
    // The archive has already named the entry it could not find; this says
    // which kind of picture the script asked for.
    if (Messages) Messages->ShowMessage("存在しないＣＧ:" + std::string(name));
    return false;
}

TDIBUnit* TScnPlay::SetLayer(std::string_view name, int x, int y, int layer) {
    if ((layer < 0 || layer > 7) && layer != EffectLayerNumber) return nullptr;
    if (!LocatePicture(name)) return nullptr;
    if (layer == 0) MarkCGSeen(name, PictureArc->FileNo);

    if (layer == EffectLayerNumber) {
        LoadLayerUnit(name, layer);
        tagLAYERREC& rec = State.Layers[EffectSlot];
        rec.Mode = 1;
        rec.X = static_cast<std::int16_t>(x);
        rec.Y = static_cast<std::int16_t>(y);
        CopyName(rec.PictureName, name);
        return EffectUnit;
    }

    if (layer == 0) {
        // A picture on layer 0 starts a new scene: what belonged to the old
        // one leaves with it.
        ScriptMenu1.reset();
        ScriptMenu2.reset();
        ClearLinks();
        DeleteButtons();
        DeleteAnims();
        State.OverlayCount = 0;
        State.ButtonCount = 0;
        for (int i = 1; i < 8; ++i) ClearLayer(i);
    }
    const auto slot = static_cast<std::size_t>(layer);
    LoadLayerUnit(name, layer);
    tagLAYERREC& rec = State.Layers[slot];
    rec.Mode = 1;
    rec.X = static_cast<std::int16_t>(x);
    rec.Y = static_cast<std::int16_t>(y);
    CopyName(rec.PictureName, name);
    HideWindowRecords(true);
    return LayerUnits[slot];
}

// The picture located last goes into the layer's unit; the record is the
// caller's.
TDIBUnit* TScnPlay::LoadLayerUnit(std::string_view name, int layer) {
    if (layer == EffectLayerNumber) {
        if (EffectUnit) DibBox->FreeUnit(EffectUnit);
        EffectUnit = DibBox->LoadUnit(PictureArc->Handle, "EFF");
        PictureArc->Close();
        EffectUnit->SourceName = std::string(name);
        return EffectUnit;
    }
    const auto slot = static_cast<std::size_t>(layer);
    if (LayerUnits[slot]) DibBox->FreeUnit(LayerUnits[slot]);
    LayerUnits[slot] = DibBox->LoadUnitSized(PictureArc->Handle, PictureArc->Size, "PIC" + std::to_string(layer));
    PictureArc->Close();
    LayerUnits[slot]->SourceName = std::string(name);
    return LayerUnits[slot];
}

void TScnPlay::RestoreLayerPictures() {
    if (!DibBox) return;
    // Straight into the layers: SetLayer on layer 0 would take the buttons
    // and menus of the loaded scene with it.
    for (int i = 0; i < 8; ++i) {
        tagLAYERREC& rec = State.Layers[static_cast<std::size_t>(i)];
        if (rec.Mode != 1) continue;
        const std::string name(rec.PictureName, ::strnlen(rec.PictureName, sizeof rec.PictureName));
        if (name.empty() || !LocatePicture(name)) continue;
        TDIBUnit* unit = LoadLayerUnit(name, i);
        if (Bg) DibBox->Draw(Bg, unit, unit->X + rec.X, unit->Y + rec.Y);
    }
    // The rule wipes read the effect picture; it is not on screen.
    const tagLAYERREC& effect = State.Layers[EffectSlot];
    const std::string name(effect.PictureName, ::strnlen(effect.PictureName, sizeof effect.PictureName));
    if (effect.Mode == 1 && !name.empty() && LocatePicture(name)) LoadLayerUnit(name, EffectLayerNumber);
}

void TScnPlay::HideWindowRecords(bool dropFaces) {
    for (tagWINDOWREC& window : State.Windows) {
        window.Flags &= ~tagWINDOWREC::FlagUp;
        if (dropFaces) std::memset(window.FaceName, 0, sizeof window.FaceName);
    }
}

void TScnPlay::ClearLayer(int layer) {
    if (layer == EffectLayerNumber) {
        if (!EffectUnit) return;
        if (DibBox) DibBox->FreeUnit(EffectUnit);
        EffectUnit = nullptr;
        State.Layers[EffectSlot].Mode = 0;
        return;
    }
    if (layer < 0 || layer > 7) return;
    const auto slot = static_cast<std::size_t>(layer);
    if (!LayerUnits[slot]) return;
    if (DibBox) DibBox->FreeUnit(LayerUnits[slot]);
    LayerUnits[slot] = nullptr;
    State.Layers[slot].Mode = 0;
}

void TScnPlay::ShowCG(std::string_view name) {
    if (!LocatePicture(name)) return;
    TDIBUnit* unit = DibBox->LoadUnitSized(PictureArc->Handle, PictureArc->Size, "PIC");
    PictureArc->Close();
    // A full-screen background: its stored position is not used.
    DibBox->Draw(nullptr, unit, 0, 0);
    DibBox->FreeUnit(unit);
    RedrawRequest = 1;
}

void TScnPlay::ClearLayers() {
    for (int i = 0; i < 8; ++i) {
        const auto slot = static_cast<std::size_t>(i);
        if (DibBox && LayerUnits[slot]) DibBox->FreeUnit(LayerUnits[slot]);
        LayerUnits[slot] = nullptr;
        State.Layers[slot].Mode = 0;
    }
    State.LayerCount = 0;
}
