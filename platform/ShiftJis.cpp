/*
 * Cuts, compares and folds Shift-JIS text without mistaking the second byte of a double-byte
 * character for a letter, and converts between code page 932 and UTF-8. The byte functions read
 * from the start of the text, since what a byte means depends on those before it. The four
 * conversion functions share Convert and differ in direction and in whether they stop at the first
 * byte that fails.
 */
#include "platform/ShiftJis.h"

#include <cerrno>
#include <iconv.h>

namespace platform {

// The index must not exceed text.size(). i moves from character to character, so the index is a
// second byte only when such a move would pass over it. A lead byte that ends the text counts as a
// character by itself.
bool IsSjisTrailByte(std::string_view text, std::size_t index) {
    std::size_t i = 0;
    while (i < index) {
        if (IsSjisLeadByte(static_cast<unsigned char>(text[i])) && i + 1 < text.size()) {
            if (i + 1 == index) return true;
            i += 2;
        } else {
            ++i;
        }
    }
    return false;
}

std::string_view SjisFit(std::string_view text, std::size_t maxBytes) {
    if (text.size() <= maxBytes) return text;
    std::size_t n = maxBytes;
    // With the bytes 41 83 5C and room for 2, the cut would fall before the trail byte 5C; n drops
    // to 1 and the whole character goes.
    if (n > 0 && IsSjisTrailByte(text, n)) --n;
    return text.substr(0, n);
}

bool SjisSameText(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    bool trail = false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]);
        unsigned char y = static_cast<unsigned char>(b[i]);
        if (trail) {
            // A second byte such as 0x5C or 0x61 is part of a character, not a letter.
            if (x != y) return false;
            trail = false;
            continue;
        }
        if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x + 32);
        if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y + 32);
        if (x != y) return false;
        // Folding changes ASCII capitals only, so x still tells whether a double-byte character
        // begins here.
        trail = IsSjisLeadByte(x);
    }
    return true;
}

std::string SjisUpperCase(std::string_view text) {
    std::string out(text);
    for (std::size_t i = 0; i < out.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(out[i]);
        if (IsSjisLeadByte(c)) {
            ++i;
        } else if (c >= 'a' && c <= 'z') {
            out[i] = static_cast<char>(c - 32);
        }
    }
    return out;
}

namespace {

// One conversion; lenient replaces what does not convert by '?' and goes on.
bool Convert(const char* to, const char* from, std::string_view in, std::string& out,
             bool lenient) {
    out.clear();
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) return false;
    bool ok = true;
    char* src = const_cast<char*>(in.data());
    std::size_t srcLeft = in.size();
    char buffer[512];
    while (srcLeft > 0) {
        char* dst = buffer;
        std::size_t dstLeft = sizeof buffer;
        std::size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
        out.append(buffer, dst - buffer);
        if (r == static_cast<std::size_t>(-1)) {
            // The buffer is full, but the input is good: src and srcLeft have moved on, and the
            // next pass takes the rest.
            if (errno == E2BIG) continue;
            ok = false;
            if (!lenient) break;
            // EILSEQ or EINVAL (a lead byte at the end): skip one byte.
            out.push_back('?');
            ++src;
            --srcLeft;
        }
    }
    char* dst = buffer;
    std::size_t dstLeft = sizeof buffer;
    // A call without input writes out whatever the converter still holds.
    iconv(cd, nullptr, nullptr, &dst, &dstLeft);
    out.append(buffer, dst - buffer);
    iconv_close(cd);
    return ok;
}

} // namespace

bool TrySjisToUtf8(std::string_view sjis, std::string& out) {
    return Convert("UTF-8", "CP932", sjis, out, false);
}

bool TryUtf8ToSjis(std::string_view utf8, std::string& out) {
    return Convert("CP932", "UTF-8", utf8, out, false);
}

std::string SjisToUtf8(std::string_view sjis) {
    std::string out;
    Convert("UTF-8", "CP932", sjis, out, true);
    return out;
}

std::string Utf8ToSjis(std::string_view utf8) {
    std::string out;
    Convert("CP932", "UTF-8", utf8, out, true);
    return out;
}

} // namespace platform
