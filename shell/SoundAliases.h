#pragma once

#include <array>

class TArcLoad;

namespace platform {
class Sound;
}

// A short effect of the data archive, kept by the sound library under an
// alias that the menus, the player's buttons and the typing game play.
struct tagSOUNDALIAS {
    const char* Entry;
    const char* Alias;
};

// In the order they are registered.
inline constexpr std::array<tagSOUNDALIAS, 6> SoundAliasTable{{
    {"SE\\A1_19288", "click"},
    {"SE\\A1_19290", "focus"},
    {"SE\\A1_18281", "count"},
    {"SE\\A1_15255", "start"},
    {"SE\\A1_15251", "keydown"},
    {"SE\\A1_18282", "miss"},
}};

// Registers each alias whose entry the data archive holds; a missing entry
// gets the archive's not-found message and no alias. The library reads the
// archive itself, so it is given the file's name and the entry's range.
void RegisterSoundAliases(TArcLoad* dataArchive, platform::Sound& sound);
