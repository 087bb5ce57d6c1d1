#include "shell/SoundAliases.h"

#include "graphics/Arcload.h"
#include "platform/Sound.h"

#include <cstdint>
#include <limits>

void RegisterSoundAliases(TArcLoad* dataArchive, platform::Sound& sound) {
    if (!dataArchive) return;
    constexpr std::uint32_t limit = std::numeric_limits<std::int32_t>::max();
    for (const tagSOUNDALIAS& row : SoundAliasTable) {
        if (!dataArchive->Locate(row.Entry)) continue;
        // The library opens the file itself.
        dataArchive->Close();
        // The library takes 32-bit signed ranges; one beyond them cannot name
        // a part of the archive it could play.
        if (dataArchive->Offset > limit || dataArchive->Size > limit) continue;
        sound.VL_LoadStaticWav(dataArchive->FileName, static_cast<std::int32_t>(dataArchive->Offset),
                               static_cast<std::int32_t>(dataArchive->Size), row.Alias);
    }
}
