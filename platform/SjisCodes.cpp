/*
 * Answers lookups from a table of 65,536 code points, which the first lookup fills through iconv
 * and later ones only read. An entry that is not filled or does not convert stays 0, so without
 * the converter every code answers 0.
 */
#include "platform/SjisCodes.h"

#include "platform/ShiftJis.h"

#include <array>
#include <iconv.h>
#include <memory>

namespace platform {

namespace {

using CodeTable = std::array<char32_t, 65536>;

// One character through an open descriptor; 0 when it does not convert to
// exactly one code point.
char32_t ConvertOne(iconv_t cd, const unsigned char* bytes, std::size_t count) {
    // Puts the descriptor back into its initial state, so that a failed character leaves nothing
    // behind for the next one.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    char in[2] = {static_cast<char>(bytes[0]), count > 1 ? static_cast<char>(bytes[1]) : '\0'};
    unsigned char out[8] = {};
    char* src = in;
    std::size_t srcLeft = count;
    char* dst = reinterpret_cast<char*>(out);
    std::size_t dstLeft = sizeof out;
    if (iconv(cd, &src, &srcLeft, &dst, &dstLeft) == static_cast<std::size_t>(-1)) return 0;
    // UTF-32LE takes four bytes per code point, so eight bytes written would mean two code points,
    // which one table entry cannot hold.
    if (srcLeft != 0 || sizeof out - dstLeft != 4) return 0;
    return static_cast<char32_t>(out[0] | out[1] << 8 | out[2] << 16 |
                                 static_cast<std::uint32_t>(out[3]) << 24);
}

// Built once with one descriptor: some 11,000 double-byte codes would cost a
// descriptor each through SjisToUtf8.
std::unique_ptr<CodeTable> BuildTable() {
    auto table = std::make_unique<CodeTable>();
    table->fill(0);
    iconv_t cd = iconv_open("UTF-32LE", "CP932");
    if (cd == reinterpret_cast<iconv_t>(-1)) return table;
    for (unsigned lead = 1; lead < 256; ++lead) {
        const unsigned char single[1] = {static_cast<unsigned char>(lead)};
        if (!IsSjisLeadByte(single[0])) {
            (*table)[lead] = ConvertOne(cd, single, 1);
            continue;
        }
        // A pair is stored under its own code: lead 0x83 with trail 0x40 lands at index 0x8340.
        for (unsigned trail = 0x40; trail <= 0xFC; ++trail) {
            if (trail == 0x7F) continue;
            const unsigned char pair[2] = {single[0], static_cast<unsigned char>(trail)};
            (*table)[lead << 8 | trail] = ConvertOne(cd, pair, 2);
        }
    }
    iconv_close(cd);
    return table;
}

} // namespace

char32_t SjisCodeToUnicode(std::uint16_t code) {
    static const std::unique_ptr<CodeTable> table = BuildTable();
    return (*table)[code];
}

} // namespace platform
