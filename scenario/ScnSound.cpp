#include "scenario/ScnPlay.h"

#include "graphics/Arcload.h"
#include "platform/ByteReader.h"
#include "platform/Files.h"
#include "scenario/ScnRecord.h"

#include <algorithm>
#include <cstring>

// Music, sound effects and voices: the 'M', 'W' and '#' records and what the
// player lends the others. Everything goes to the sound service; the player
// keeps only the track number, the voice archives and the last voice record.

namespace {

// Offsets in the voice record (the '#' record's payload).
constexpr std::size_t VoiceCharacter = 8;
constexpr std::size_t VoiceMarker = 10;
constexpr std::size_t VoiceSize = 12;
constexpr std::size_t VoiceOffset = 16;
constexpr std::uint8_t LooseFile = 0xFF;
constexpr std::uint32_t SecondArchive = 0x80000000u;

// The effect's entry name: its extension goes, from the last '.' of the
// file part.
std::string EntryName(std::string_view name) {
    const std::size_t slash = name.find_last_of('\\');
    const std::size_t dot = name.find_last_of('.');
    if (dot != std::string_view::npos && (slash == std::string_view::npos || dot > slash)) name = name.substr(0, dot);
    return "SE\\" + std::string(name);
}

// Bit 31 of the size chooses the second voice archive.
void PlayArchiveVoice(platform::Sound& sound, const std::string& first, const std::string& second,
                      std::uint32_t offset, std::uint32_t size) {
    const bool inSecond = (size & SecondArchive) != 0;
    sound.VL_PlayVoice(inSecond ? second : first, static_cast<std::int32_t>(offset),
                       static_cast<std::int32_t>(size & ~SecondArchive), 100);
}

} // namespace

void TScnPlay::StopBGM() {
    Sound->VL_StopWSM();
    CurrentBGM = 0;
}

void TScnPlay::PlayBGM(std::int16_t track) {
    Sound->VL_PlayWSM(track);
    CurrentBGM = track;
}

void TScnPlay::FadeInBGM(std::int16_t track, std::int16_t speed) {
    Sound->VL_FadeInWSM(track, speed);
    CurrentBGM = track;
}

void TScnPlay::FadeOutBGM() {
    Sound->VL_FadeWSM(100, 0, -5);
    // A game saved during the fade resumes without music.
    CurrentBGM = 0;
}

void TScnPlay::StopAllSE() { Sound->VL_StopWavAll(); }

void TScnPlay::MusicRecord(const std::uint8_t* record) {
    const char action = static_cast<char>(record[2]);
    const std::int16_t track = scnrecord::I16(record, 3);
    if (track == 0) StopBGM();
    else if (action == '>') FadeOutBGM();
    else if (action == '<') FadeInBGM(track, 2);
    else PlayBGM(track);
}

void TScnPlay::SoundRecord(const std::uint8_t* record) {
    const std::int16_t volume = scnrecord::I16(record, 2);
    // Volume 0 stops every effect, even with effects switched off.
    if (volume == 0) {
        StopAllSE();
        return;
    }
    PlaySE(scnrecord::Text(record, 6), volume, static_cast<std::int8_t>(record[4]));
}

void TScnPlay::PlaySE(std::string_view name, std::int32_t volume, std::int8_t flag) {
    if (Sound->VL_GetWavEnabled() == 0) return;
    if (volume < 0) {
        // A fade acts while skipping too, so a skipped scene leaves no
        // effect looping.
        Sound->VL_FadeOutWav(name, 100, 0, volume);
        return;
    }
    if (SkippingThisFrame || !DataArc) return;
    volume = std::min(volume, 100);
    if (!DataArc->Locate(EntryName(name))) return;
    const std::uint32_t offset = DataArc->Offset, size = DataArc->Size;
    DataArc->Close();
    Sound->VL_PlayWav(DataArc->FileName, name, static_cast<std::int32_t>(offset), static_cast<std::int32_t>(size),
                      volume, flag);
}

void TScnPlay::PlaySystemSE(std::string_view name, std::int32_t volume) {
    if (Sound->VL_GetWavEnabled() == 0 || !DataArc) return;
    volume = std::min(volume, 100);
    if (!DataArc->Locate("SE\\" + std::string(name))) return;
    const std::uint32_t offset = DataArc->Offset, size = DataArc->Size;
    DataArc->Close();
    Sound->VL_PlayWav(DataArc->FileName, "", static_cast<std::int32_t>(offset), static_cast<std::int32_t>(size),
                      volume, 1);
}

void TScnPlay::SetVoiceArchive(std::string_view path) {
    VoiceArchive = platform::FileExists(path) ? std::string(path) : std::string();
}

void TScnPlay::VoiceRecord(const std::uint8_t* record) {
    const std::size_t length = record[0] >= 2 ? record[0] - 2u : 0u;
    VoiceRec.fill(0);
    std::memcpy(VoiceRec.data(), record + 2, std::min(length, VoiceRec.size()));

    const std::uint32_t size = platform::LoadU32(VoiceRec.data() + VoiceSize);
    const std::uint32_t offset = platform::LoadU32(VoiceRec.data() + VoiceOffset);
    // The hook comes before the skip test: the typing game takes every voice.
    if (Hooks.Voice && Hooks.Voice(VoiceArchive, offset, size) == -1) return;
    if (SkippingThisFrame) return;
    if (Sound->VL_GetVoiceEnabled() == 0) return;

    if (VoiceRec[VoiceMarker] == LooseFile) {
        const auto* name = reinterpret_cast<const char*>(VoiceRec.data() + VoiceOffset);
        const std::string file(name, strnlen(name, VoiceRec.size() - VoiceOffset));
        if (!platform::StaysInGameFolder(file)) return;
        std::int64_t fileSize = -1;
        if (const platform::FileHandle handle = platform::FileOpenRead(file); handle != platform::NoFileHandle) {
            fileSize = platform::FileLength(handle);
            platform::FileClose(handle);
        }
        Sound->VL_PlayVoice(file, 0, static_cast<std::int32_t>(std::clamp<std::int64_t>(fileSize, -1, INT32_MAX)),
                            100);
        return;
    }
    if (VoiceArchive.empty() || size == 0 || IsCharVoiceOff(VoiceRec[VoiceCharacter])) return;
    PlayArchiveVoice(*Sound, VoiceArchive, VoiceArchive2, offset, size);
}

void TScnPlay::ReplayVoice() {
    const std::uint32_t offset = platform::LoadU32(VoiceRec.data() + VoiceOffset);
    if (VoiceArchive.empty() || offset == 0) return;
    const std::uint32_t size = platform::LoadU32(VoiceRec.data() + VoiceSize);
    PlayArchiveVoice(*Sound, VoiceArchive, VoiceArchive2, offset, size);
}

void TScnPlay::DropPendingVoice() {
    std::memset(VoiceRec.data(), 0, 4);
    std::memset(VoiceRec.data() + VoiceOffset, 0, 4);
}

void TScnPlay::StopVoice() {
    if (Sound->VL_GetVoiceEnabled() != 0) Sound->VL_StopVoice();
}

bool TScnPlay::IsVoicePlaying() { return Sound->VL_GetVoiceEnabled() != 0 && Sound->VL_IsVoicePlaying() != 0; }

bool TScnPlay::IsCharVoiceOff(std::int32_t c) const {
    if (c < 0 || c > 255) return false;
    return (VoiceOff[static_cast<std::size_t>(c) / 8] >> (c % 8) & 1) != 0;
}

void TScnPlay::StopAllSound() {
    StopBGM();
    StopAllSE();
    StopVoice();
}
