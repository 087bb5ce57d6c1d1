#include "shell/GalleryNames.h"

#include "platform/ShiftJis.h"

#include <charconv>
#include <cstdio>

namespace gallery {

std::string_view CgFolder(int page) { return page >= 7 ? "EV2\\" : "EV\\"; }

std::string CgPageSet(int page) { return "Data\\CG_P" + std::to_string(page) + ".mbf"; }

std::string ReplayPageSet(int page) {
    // The second and third pages swap their sets: the game lists the scenes
    // in this order.
    static constexpr std::string_view Sets[ReplayPageCount] = {
        "回想1.mbf", "回想3.mbf", "回想2.mbf", "回想4.mbf", "ENDリスト1.mbf", "ENDリスト2.mbf",
    };
    const int index = page >= 1 && page <= ReplayPageCount ? page - 1 : 0;
    return "Data\\" + std::string(Sets[index]);
}

char ReplayGroup(int page) {
    if (page <= 2) return 'A';
    if (page <= 4) return 'B';
    return 'E';
}

std::string ReplayScenario(int page, std::string_view key) {
    return "回想" + std::string(1, ReplayGroup(page)) + std::string(key);
}

std::string ReplayUnlockScenario(int page, std::string_view key) { return "＋" + ReplayScenario(page, key); }

bool IsPictureKey(std::string_view key) { return key.starts_with("ev") || key.starts_with("n_ev"); }

std::vector<std::string> PictureNames(std::string_view key) {
    const std::size_t comma = key.find(',');
    const std::string first(key.substr(0, comma));
    std::vector<std::string> names{first};
    if (comma == std::string_view::npos) return names;
    const std::string_view letters = key.substr(comma + 1);
    // A variant is one character, which may be a double-byte one.
    for (std::size_t i = 0; i < letters.size();) {
        const std::size_t length = platform::SjisCharLength(letters, i);
        names.push_back(first + "_" + std::string(letters.substr(i, length)));
        i += length;
    }
    return names;
}

int PageOfKey(std::string_view key) {
    if (key.size() < 2 || key[0] != 'P' || key[1] < '1' || key[1] > '9') return 0;
    return key[1] - '0';
}

std::int32_t DecimalOrZero(std::string_view text) {
    // from_chars takes a minus but no plus; a plus before a minus is no number.
    if (text.starts_with('+')) {
        text.remove_prefix(1);
        if (text.starts_with('-')) return 0;
    }
    std::int32_t value = 0;
    const char* last = text.data() + text.size();
    const auto [end, error] = std::from_chars(text.data(), last, value);
    if (text.empty() || error != std::errc() || end != last) return 0;
    return value;
}

std::string TrackKey(int track) {
    char key[16];
    std::snprintf(key, sizeof key, "m%02d", track);
    return key;
}

} // namespace gallery
