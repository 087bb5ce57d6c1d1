#include "platform/ShiftJis.h"

#include <cerrno>
#include <iconv.h>

namespace platform {

bool IsSjisTrailByte(std::string_view text, std::size_t index) {
    for (std::size_t i = 0; i < index; i += SjisCharLength(text, i))
        if (SjisCharLength(text, i) == 2 && i + 1 == index) return true;
    return false;
}

std::vector<std::string> SjisSplit(std::string_view text, std::string_view separators) {
    std::vector<std::string> parts;
    std::string current;
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t n = SjisCharLength(text, i);
        if (n == 1 && separators.find(text[i]) != std::string_view::npos) {
            if (!current.empty()) parts.push_back(std::move(current));
            current.clear();
        } else {
            current.append(text.substr(i, n));
        }
        i += n;
    }
    if (!current.empty()) parts.push_back(std::move(current));
    return parts;
}

std::size_t SjisFindLast(std::string_view text, std::string_view separators) {
    std::size_t found = std::string_view::npos;
    for (std::size_t i = 0; i < text.size(); i += SjisCharLength(text, i))
        if (SjisCharLength(text, i) == 1 && separators.find(text[i]) != std::string_view::npos) found = i;
    return found;
}

std::string_view SjisFit(std::string_view text, std::size_t maxBytes) {
    if (text.size() <= maxBytes) return text;
    std::size_t n = maxBytes;
    if (n > 0 && IsSjisTrailByte(text, n)) --n;
    return text.substr(0, n);
}

bool SjisSameText(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size();) {
        const std::size_t n = SjisCharLength(a, i);
        if (n == 2) {
            // A second byte such as 0x5C or 0x61 is part of a character, not a letter.
            if (a.substr(i, 2) != b.substr(i, 2)) return false;
        } else if (AsciiLower(static_cast<unsigned char>(a[i])) != AsciiLower(static_cast<unsigned char>(b[i]))) {
            return false;
        }
        i += n;
    }
    return true;
}

std::string SjisUpperCase(std::string_view text) {
    std::string out(text);
    for (std::size_t i = 0; i < out.size(); i += SjisCharLength(out, i))
        out[i] = static_cast<char>(AsciiUpper(static_cast<unsigned char>(out[i])));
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
