#include "platform/ShiftJis.h"

#include <cerrno>
#include <iconv.h>

namespace platform {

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
