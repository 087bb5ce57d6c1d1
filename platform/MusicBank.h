#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace platform {

// The game's music bank ("Pelmira.wsm"): numbered tracks, each an Ogg Vorbis
// or WAV stream with two loop points. docs/music-bank.md describes the file.

constexpr char MusicBankMagic[4] = {'P', 'W', 'S', 'M'};
constexpr std::uint16_t MusicBankVersion = 1;
constexpr std::size_t MusicBankHeaderSize = 8;
constexpr std::size_t MusicBankEntrySize = 16;

struct MusicBankTrack {
    std::uint32_t Offset = 0;
    std::uint32_t Size = 0;       // 0: the bank has no such track
    std::uint32_t LoopStart = 0;  // sample frames, at the stream's own rate
    std::uint32_t LoopEnd = 0;    // 0: the end of the stream

    bool Present() const { return Size != 0; }
};

struct MusicBank {
    // Tracks[0] is track 1; track 0 is never a track (the game's "stop").
    std::vector<MusicBankTrack> Tracks;

    // The track of that number, or null when the bank has none.
    const MusicBankTrack* Find(int track) const;
};

// How many bytes of the file's start hold the header and the whole table; 0
// when the header (at least MusicBankHeaderSize bytes) is not a bank's.
std::size_t MusicBankTableBytes(std::span<const std::uint8_t> header);

// Reads the table from the file's first bytes. head must hold the header and
// the whole table; fileSize is the size of the whole file, which every track
// must lie inside. Any damage refuses the whole bank, so that a bad file
// leaves the music silent rather than half-working.
std::optional<MusicBank> ReadMusicBank(std::span<const std::uint8_t> head, std::uint64_t fileSize);

// Opens the bank file (a game name, see Files.h) and reads its table.
std::optional<MusicBank> LoadMusicBank(std::string_view path);

} // namespace platform
