#pragma once

#include "platform/AppEvents.h"

#include <cstdint>

class TMainForm;

// The save/load screen over the game.
class TSavePanel {
public:
    explicit TSavePanel(TMainForm* owner) : Owner(owner) { (void)Owner; }
    bool KeyDown(int /*key*/, std::uint8_t /*shift*/) { return false; }
    bool MouseDown(platform::MouseButton, std::uint8_t /*shift*/, int /*x*/, int /*y*/) { return false; }
    bool MouseMove(std::uint8_t /*shift*/, int /*x*/, int /*y*/) { return false; }
    void DblClick() {}
    void Close() {}
    bool isOpen = false;

private:
    TMainForm* Owner;
};
