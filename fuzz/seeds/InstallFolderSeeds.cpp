#include "fuzz/SeedWriters.h"

#include <string>

namespace {

std::vector<std::uint8_t> Bytes(const char8_t* text) {
    const std::u8string s(text);
    return {s.begin(), s.end()};
}

} // namespace

// Key files as the installer writes them and as people edit them: CR LF, a
// byte order mark, comments, quotes, the value in another section.
PELMIRA_FUZZ_SEEDS(InstallFolder) {
    fuzzseeds::SeedList seeds;
    seeds.push_back({"plain.ini", Bytes(u8"[Folder]\nぽるかむ=/opt/Sorvanek/ぽるかむ/\n")});
    seeds.push_back({"edited.ini", Bytes(u8"\xEF\xBB\xBF; made by the installer\r\n[Folder]\r\n# x\r\n"
                                         u8"  ぽるかむ = /media/ア/か x/ \r\n")});
    seeds.push_back({"quoted.ini", Bytes(u8"[Folder]\nぽるかむ=\" /srv/a \"\n")});
    seeds.push_back({"sections.ini",
                     Bytes(u8"[Folder]\nx=1\n[Other]\nぽるかむ=/wrong\n[Folder]\nぽるかむ=/right\n")});
    return seeds;
}
