/*
 * Reads and checks the track table at the start of a music bank, leaving the audio data itself
 * unread. LoadMusicBank reads the fixed header, has MusicBankTableBytes work out the table's
 * extent from it, then reads the rest and hands everything to ReadMusicBank. Find later looks up a
 * track by its number.
 */
#include "platform/MusicBank.h"

#include "platform/ByteReader.h"
#include "platform/Files.h"

#include <cstring>

namespace platform {

const MusicBankTrack* MusicBank::Find(int track) const {
    // Numbers start at 1, and testing the lower bound first keeps a negative one from turning into
    // a huge index.
    if (track < 1 || static_cast<std::size_t>(track) > Tracks.size()) return nullptr;
    const MusicBankTrack& t = Tracks[static_cast<std::size_t>(track) - 1];
    return t.Present() ? &t : nullptr;
}

std::size_t MusicBankTableBytes(std::span<const std::uint8_t> header) {
    ByteReader r(header);
    char magic[4] = {};
    r.Bytes(magic, sizeof magic);
    const std::uint16_t version = r.U16();
    const std::uint16_t count = r.U16();
    if (r.Fail() || std::memcmp(magic, MusicBankMagic, sizeof magic) != 0 || version != MusicBankVersion ||
        count == 0)
        return 0;
    // Three tracks give 8 + 3 * 16 = 56 bytes. The 16-bit count keeps the result below 1 MiB, so
    // it also fits the 32-bit read length in LoadMusicBank.
    return MusicBankHeaderSize + std::size_t{count} * MusicBankEntrySize;
}

std::optional<MusicBank> ReadMusicBank(std::span<const std::uint8_t> head, std::uint64_t fileSize) {
    const std::size_t tableEnd = MusicBankTableBytes(head);
    // The table must be there whole, in the bytes given and in the file.
    if (tableEnd == 0 || head.size() < tableEnd || fileSize < tableEnd) return std::nullopt;

    ByteReader r(head.first(tableEnd));
    r.Seek(MusicBankHeaderSize);
    MusicBank bank;
    bank.Tracks.resize((tableEnd - MusicBankHeaderSize) / MusicBankEntrySize);
    for (MusicBankTrack& t : bank.Tracks) {
        t.Offset = r.U32();
        t.Size = r.U32();
        t.LoopStart = r.U32();
        t.LoopEnd = r.U32();
        // An absent track keeps its slot, so later tracks keep their numbers; its other fields go
        // unchecked.
        if (!t.Present()) continue;
        // 64-bit sums: offset + size of two 32-bit fields cannot wrap.
        const std::uint64_t end = std::uint64_t{t.Offset} + t.Size;
        // Audio may start right behind the table but not inside it, and may end exactly at the end
        // of the file.
        if (t.Offset < tableEnd || end > fileSize) return std::nullopt;
        if (t.LoopEnd != 0 && t.LoopStart >= t.LoopEnd) return std::nullopt;
    }
    if (r.Fail()) return std::nullopt;
    return bank;
}

std::optional<MusicBank> LoadMusicBank(std::string_view path) {
    if (path.empty()) return std::nullopt;
    const FileHandle h = FileOpenRead(path);
    if (h == NoFileHandle) return std::nullopt;
    std::optional<MusicBank> bank;
    const std::int64_t length = FileLength(h);
    std::uint8_t header[MusicBankHeaderSize] = {};
    if (length > 0 && FileRead(h, header, sizeof header) == static_cast<std::int32_t>(sizeof header)) {
        const std::size_t tableBytes = MusicBankTableBytes(header);
        // Only a table the file can hold is read.
        if (tableBytes != 0 && static_cast<std::uint64_t>(length) >= tableBytes) {
            std::vector<std::uint8_t> head(tableBytes);
            std::memcpy(head.data(), header, sizeof header);
            const auto rest = static_cast<std::int32_t>(tableBytes - sizeof header);
            if (FileRead(h, head.data() + sizeof header, rest) == rest)
                bank = ReadMusicBank(head, static_cast<std::uint64_t>(length));
        }
    }
    // Failures after the open fall through to here with bank still empty, so the handle is closed
    // on every path.
    FileClose(h);
    return bank;
}

} // namespace platform
