#include "platform/Clock.h"
#include "platform/HeadlessSound.h"
#include "platform/Random.h"
#include "scenario/ScnPlay.h"
#include "typing/Typing.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

// What a scenario can send a typing game: host-command texts, voice records
// and, between them, ticks and keys. Input lines: 'k' and key bytes, 't' and
// a 16-bit tick in milliseconds, 'v' and a voice's offset and size, anything
// else a host command as it stands. The first byte picks the mode. Whatever
// comes, the play order stays a permutation, the counts stay inside the
// problems and the position inside the reading.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    platform::ManualClock clock(0xFFFF0000u);
    platform::HeadlessSound sound(clock);
    platform::Random random(size);
    TScnPlay player(clock, sound);
    TTyping game(clock, random, sound);
    game.Start(&player, (data[0] & 1) ? 3 : -1, data[0] >> 1 & 1);
    const std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);
    for (std::size_t at = 0; at <= input.size();) {
        std::size_t end = input.find('\n', at);
        if (end == std::string_view::npos) end = input.size();
        const std::string_view line = input.substr(at, end - at);
        at = end + 1;
        if (!line.empty() && line[0] == 'k') {
            for (const char c : line.substr(1)) {
                const int key = static_cast<unsigned char>(c);
                game.KeyDown(key, 0);
                // The keyboard set is missing here: the converter gets the keys itself.
                if (game.state.phase == PhaseTyping && game.ConvertKey(c)) game.CheckAnswer();
                game.KeyUp(key, 0);
            }
        } else if (!line.empty() && line[0] == 't') {
            std::uint32_t ms = 0;
            for (std::size_t i = 1; i < std::min<std::size_t>(line.size(), 3); ++i)
                ms |= static_cast<std::uint32_t>(static_cast<unsigned char>(line[i])) << (8 * (i - 1));
            clock.Advance(ms);
            game.Tick();
        } else if (!line.empty() && line[0] == 'v') {
            std::uint32_t v[2] = {0, 0};
            for (std::size_t i = 1; i < std::min<std::size_t>(line.size(), 9); ++i)
                v[(i - 1) / 4] |= static_cast<std::uint32_t>(static_cast<unsigned char>(line[i])) << (8 * ((i - 1) % 4));
            player.Hooks.Voice("voice.vpk", v[0], v[1]);
        } else {
            player.Hooks.HostCommand(line);
        }

        bool seen[TTyping::MaxProblems] = {};
        for (const std::int32_t k : game.order) {
            if (k < 0 || k >= TTyping::MaxProblems || seen[k]) std::abort();
            seen[k] = true;
        }
        if (game.count < 0 || game.count > TTyping::MaxProblems) std::abort();
        if (game.state.phase < PhaseIdle || game.state.phase > PhaseNext) std::abort();
        if (game.state.pos < -1) std::abort();
        if (game.state.pos >= 0 && 2 * static_cast<std::size_t>(game.state.pos) > game.kana.size()) std::abort();
    }
    return 0;
}
