/*
 * Finds the install folder by reading a small key file whole and scanning its lines for one key in
 * one section. The public functions form a chain, from the default path to the file's bytes to the
 * parsed value, and can be entered at any of these steps. A file that cannot be read and a value
 * that is not found both give an empty string.
 */
#include "platform/InstallFolder.h"

#include "platform/ByteReader.h"
#include "platform/NativeFiles.h"
#include "platform/XdgFolders.h"

#include <string_view>
#include <vector>

namespace platform {

namespace {

// A key file of a few lines; anything larger is not ours.
constexpr std::size_t MaxKeyFileBytes = 64 * 1024;

// The carriage return goes only from the end, where a CRLF file leaves it after the split at the
// newline.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

} // namespace

std::string InstallKeyFilePath() { return XdgConfigHome() + "/Sorvanek/Install.ini"; }

std::string ReadInstallFolder() { return ReadInstallFolderFrom(InstallKeyFilePath()); }

std::string ReadInstallFolderFrom(const std::string& keyFilePath) {
    std::vector<std::uint8_t> bytes;
    // MaxKeyFileBytes stays far below the 2 GiB a single read can take.
    if (!NativeReadFile(keyFilePath, MaxKeyFileBytes, bytes)) return {};
    return ParseInstallFolder(bytes);
}

std::string ParseInstallFolder(std::span<const std::uint8_t> keyFile) {
    ByteReader in(keyFile);
    const std::span<const std::uint8_t> all = in.View(in.Size());
    std::string_view text(reinterpret_cast<const char*>(all.data()), all.size());
    // A UTF-8 byte order mark would otherwise hide a section header on the first line.
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);

    // The key is compared as UTF-8 bytes, so a file in another encoding does not match.
    const std::string_view key = reinterpret_cast<const char*>(u8"ぽるかむ");
    bool inFolder = false;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view line = Trim(text.substr(0, end));
        // The last line may lack a newline; the text is then used up, which ends the loop.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (line.empty() || line.front() == ';' || line.front() == '#') continue;
        if (line.front() == '[') {
            // Any other header closes the section. The match is exact, including case.
            inFolder = line == "[Folder]";
            continue;
        }
        const std::size_t equals = line.find('=');
        if (!inFolder || equals == std::string_view::npos || Trim(line.substr(0, equals)) != key) continue;
        // The split is at the first equals sign, so the folder's name may contain more of them.
        std::string_view value = Trim(line.substr(equals + 1));
        // Quotes keep spaces at either end of a folder's name.
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
        // The first match wins. It is copied because the view points into the caller's bytes.
        return std::string(value);
    }
    return {};
}

} // namespace platform
