#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The names the galleries are built from: their image sets, the picture
// folders of the event-picture pages, the scenarios of the replay pages and
// the keys of their items.
namespace gallery {

inline constexpr int CgPageCount = 9;
inline constexpr int ReplayPageCount = 6;
inline constexpr int MusicTrackCount = 13;
// The event-picture page's base image lies at this y on the screen; item
// pictures carry screen positions, the base's own pixels start here.
inline constexpr std::int32_t CgPageTop = 144;

// The picture archive's folder of an event-picture page, with its backslash.
std::string_view CgFolder(int page);
// "Data\CG_Pn.mbf" of pages 1 to 9.
std::string CgPageSet(int page);
// The image set of a replay page 1 to 6, in the game's order of pages.
std::string ReplayPageSet(int page);
// The scene group of a replay page: 'A', 'B' or 'E'.
char ReplayGroup(int page);
// "回想" + group + key, and the "＋回想" scenario whose seen mark unlocks it.
std::string ReplayScenario(int page, std::string_view key);
std::string ReplayUnlockScenario(int page, std::string_view key);

// A key of an event-picture page that names pictures.
bool IsPictureKey(std::string_view key);
// The pictures an item stands for: "ev12" alone, or "ev12,abc" for ev12,
// ev12_a, ev12_b and ev12_c in that order.
std::vector<std::string> PictureNames(std::string_view key);
// The page of a frame key "P1" to "P9"; 0 for any other key.
int PageOfKey(std::string_view key);
// The text read as a decimal number (an optional sign, then digits only);
// 0 when it is not one or does not fit.
std::int32_t DecimalOrZero(std::string_view text);
// The music room's item of a track: "m" and the track in two digits.
std::string TrackKey(int track);

} // namespace gallery
