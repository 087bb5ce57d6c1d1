/*
 * Checks and decodes the directory of an image set from byte spans, without touching the file
 * itself. TMBF::Read uses it in order: the header, the capacity test, the names, then each
 * picture's size field to find the next picture. The readers decode into locals and write their
 * output argument only on success.
 */
#include "graphics/MbfFormat.h"

#include "platform/ByteReader.h"

#include <cstring>

bool ReadMbfHeader(std::span<const std::uint8_t> bytes, MbfHeader& header) {
    if (bytes.size() < MbfHeaderSize || std::memcmp(bytes.data(), "MBF0", 4) != 0) return false;
    platform::ByteReader in(bytes);
    in.Skip(4);
    MbfHeader read;
    read.EntryCount = in.I32();
    read.NamesEnd = in.U32();
    read.Flags = in.U32();
    read.TotalSize = in.U32();
    if (!in.Ok() || read.EntryCount < 0) return false;
    if (read.NamesEnd < MbfHeaderSize) return false;
    header = read;
    return true;
}

bool MbfCanHold(const MbfHeader& header, std::uint64_t fileLength) {
    if (header.NamesEnd > fileLength) return false;
    const std::uint64_t records = static_cast<std::uint64_t>(header.RecordCount());
    // Relies on ReadMbfHeader having refused a NamesEnd below 32, or the subtraction would wrap. A
    // NamesEnd of 62 leaves 30 bytes, so at most 10 records.
    return records <= INT32_MAX && records <= (header.NamesEnd - MbfHeaderSize) / MbfMinRecord &&
           records <= (fileLength - header.NamesEnd) / MbfMinPicture;
}

bool ReadMbfNames(std::span<const std::uint8_t> block, int count, std::vector<std::string>& names) {
    platform::ByteReader in(block);
    std::vector<std::string> read;
    read.reserve(static_cast<std::size_t>(count > 0 ? count : 0));
    for (int i = 0; i < count; ++i) {
        const std::size_t at = in.Position();
        // A length of zero or below would never move on to the next record.
        const std::int8_t length = static_cast<std::int8_t>(in.U8());
        if (!in.Ok() || length < static_cast<std::int8_t>(MbfMinRecord)) return false;
        if (static_cast<std::size_t>(length) > in.Size() - at) return false;
        in.Skip(1);
        // A length of 8 leaves 5 name characters beside the length byte, the skipped byte and the
        // zero.
        std::string name = in.CString(static_cast<std::size_t>(length) - MbfMinRecord);
        if (!in.Ok()) return false;
        // Steps by the stated length, so bytes after the name's zero are passed over.
        in.Seek(at + static_cast<std::size_t>(length));
        read.push_back(std::move(name));
    }
    if (!in.Ok()) return false;
    names = std::move(read);
    return true;
}

bool ReadMbfPictureSize(std::span<const std::uint8_t> head, std::uint32_t& size) {
    platform::ByteReader in(head);
    const std::uint8_t b = in.U8();
    const std::uint8_t kind = in.U8();
    const std::uint32_t length = in.U32();
    if (!in.Ok() || b != 'B' || (kind != 'M' && kind != 'C')) return false;
    // The caller advances by this size, so the floor of 54 keeps its walk moving forward.
    if (length < MbfMinPicture) return false;
    size = length;
    return true;
}
