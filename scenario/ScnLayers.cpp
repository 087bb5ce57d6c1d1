#include "scenario/ScnPlay.h"

#include "graphics/DibBox.h"

// The picture layers; not built yet beyond freeing their surfaces.

void TScnPlay::LayerRecord(const std::uint8_t*) {}

void TScnPlay::ClearLayers() {
    for (TDIBUnit*& unit : LayerUnits) {
        if (DibBox && unit) DibBox->FreeUnit(unit);
        unit = nullptr;
    }
}
