#include "fuzz/SeedWriters.h"
#include "platform/ShiftJis.h"
#include "tests/fixtures/TypingSets.h"

#include <string>

using namespace std::string_literals;

namespace {

std::vector<std::uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

std::string Sjis(const char8_t* utf8) { return platform::Utf8ToSjis(reinterpret_cast<const char*>(utf8)); }

} // namespace

// An attack-mode game as its scenario plays it, won and lost; an event-mode
// game; and the lines a scenario should not send (an eleventh problem, keys
// before the shuffle, a long tick).
PELMIRA_FUZZ_SEEDS(TypingScript) {
    fuzzseeds::SeedList seeds;
    std::string attack = "\x01Start\nt\xB8\x0B\n";
    for (const auto& w : fixtures::AttackWords())
        attack += "v\x10\x00\x00\x00\x20\x00\x00\x00\nP"s + Sjis(w.Word) + "," + Sjis(w.Reading) + "\n";
    attack += "Shafful\n";
    std::string won = attack;
    for (const auto& w : fixtures::AttackWords()) won += std::string("k") + w.Keys + "\nt\x21\x00\n"s;
    won += "Clear\nt\xB8\x0B\n";
    seeds.push_back({"attack-won", Bytes(won)});
    seeds.push_back({"attack-lost", Bytes(attack + "kAAAAA\nt\x21\x00\nGameOver\nt\x88\x13\n"s)});
    seeds.push_back({"attack-time", Bytes(attack + "t\xE0\x2E\n")});
    seeds.push_back({"event", Bytes("\x00Start"s + "\nt\xB8\x0B\nP" + Sjis(u8"桜,さくら") + "\nkSAKURA\nt\xB8\x0B\n")});
    seeds.push_back({"eleven", Bytes(attack + "P" + Sjis(u8"余,あまり") + "\nv\x01\x02\x03\x04\x05\x06\x07\x08\n")});
    seeds.push_back({"before-shuffle", Bytes("\x01Start\nt\xB8\x0B\nPa,b\nt\x21\x00\nkTSU\x08-1\xBD\n"s)});
    return seeds;
}
