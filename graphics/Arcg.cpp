#include "graphics/Arcg.h"

#include "platform/ByteReader.h"
#include "platform/ShiftJis.h"

#include <cstring>

bool ReadArcgHeader(std::span<const std::uint8_t> bytes, ArcgHeader& header) {
    if (bytes.size() < ArcgHeaderSize || std::memcmp(bytes.data(), "ARCG", 4) != 0) return false;
    platform::ByteReader in(bytes);
    in.Skip(4);
    header.Version = in.U32();
    header.IndexOffset = in.U32();
    header.IndexSize = in.U32();
    header.DirectoryCount = in.U16();
    return in.Ok() && header.Version == ArcgVersion;
}

namespace {

// One record: a head byte L (counting itself, the name and its zero), the
// name, then two 32-bit values.
bool ReadRecord(platform::ByteReader& in, std::string& name, std::uint32_t& a, std::uint32_t& b) {
    const std::size_t at = in.Position();
    const std::uint8_t length = in.U8();
    if (length < 2) return false;
    name = in.CString(length - 2u);
    // The name's zero may come before the end of the head; the values follow
    // the head, not the zero.
    in.Seek(at + length);
    a = in.U32();
    b = in.U32();
    return in.Ok();
}

} // namespace

bool ReadArcgIndex(std::span<const std::uint8_t> index, const ArcgHeader& header,
                   std::vector<ArcgDirectory>& directories) {
    directories.clear();
    platform::ByteReader in(index);
    // A directory record takes at least ten bytes of the index.
    if (header.DirectoryCount > index.size() / 10) return false;
    std::vector<ArcgDirectory> found(header.DirectoryCount);
    for (ArcgDirectory& dir : found) {
        std::uint32_t tableOffset = 0, count = 0;
        if (!ReadRecord(in, dir.Name, tableOffset, count)) return false;
        if (tableOffset < header.IndexOffset) return false;
        platform::ByteReader table(index);
        table.Seek(tableOffset - header.IndexOffset);
        if (!table.Ok()) return false;
        // Every record takes at least ten bytes, so a count that cannot fit
        // in what is left is refused before anything is reserved.
        if (count > table.Remaining() / 10) return false;
        dir.Files.resize(count);
        for (ArcgFile& file : dir.Files)
            if (!ReadRecord(table, file.Name, file.Offset, file.Size)) return false;
    }
    directories = std::move(found);
    return true;
}

bool ArcgNamesEqual(std::string_view a, std::string_view b) { return platform::SjisSameText(a, b); }

void SplitArcgName(std::string_view name, std::string& directory, std::string& file) {
    const std::size_t split = platform::SjisFindLast(name, "\\:");
    if (split == std::string_view::npos) {
        directory.clear();
        file = name;
        return;
    }
    // A drive colon stays with the directory; a backslash does not.
    directory = name.substr(0, name[split] == '\\' ? split : split + 1);
    file = name.substr(split + 1);
}
