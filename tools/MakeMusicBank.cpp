/*
 * Turns TRACK=FILE arguments into one bank file. Each argument is parsed, its file loaded whole
 * into memory and recognised as Ogg or WAV, and the bytes handed to a single writer that collects
 * all tracks. Only after the last argument has passed is the bank built, read back as a check and
 * written, so a bad argument leaves no output behind. Exit code 2 means a malformed command line,
 * 1 a file or bank that failed.
 */
#include "platform/MusicBank.h"
#include "platform/OggVorbis.h"
#include "platform/WaveFile.h"
#include "tests/fixtures/MusicBankWriter.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// Builds the game's music bank (docs/music-bank.md) from Ogg Vorbis and WAV
// files, so that a player can put their own music in the game.

namespace {

void Usage() {
    std::fprintf(stderr,
                 "usage: make-music-bank OUT.wsm TRACK=FILE[@LOOPSTART[-LOOPEND]] ...\n"
                 "  TRACK      track number, 1 to 65535 (the title plays 20)\n"
                 "  FILE       an Ogg Vorbis or WAV file\n"
                 "  LOOPSTART  sample frame the loop goes back to (default 0)\n"
                 "  LOOPEND    sample frame where the loop turns (default: the end)\n"
                 "example: make-music-bank Pelmira.wsm 20=title.ogg@88200 1=calm.wav@0-1323000\n");
}

// The digits-only test comes first because strtoul would also accept leading spaces and a sign.
// errno catches overflow, which the max test alone would miss where unsigned long has 32 bits and
// max is 0xFFFFFFFF. out may be changed even when the result is false.
bool Number(const std::string& text, unsigned long max, unsigned long& out) {
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) return false;
    errno = 0;
    char* end = nullptr;
    out = std::strtoul(text.c_str(), &end, 10);
    return errno == 0 && *end == 0 && out <= max;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        Usage();
        return 2;
    }
    fixtures::MusicBankWriter bank;
    for (int i = 2; i < argc; ++i) {
        const std::string arg = argv[i];
        const std::size_t equals = arg.find('=');
        const std::size_t at = arg.rfind('@');
        unsigned long track = 0, loopStart = 0, loopEnd = 0;
        if (equals == std::string::npos || !Number(arg.substr(0, equals), 65535, track) || track == 0) {
            std::fprintf(stderr, "make-music-bank: bad track in '%s'\n", arg.c_str());
            Usage();
            return 2;
        }
        std::string file = arg.substr(equals + 1);
        if (at != std::string::npos && at > equals) {
            file = arg.substr(equals + 1, at - equals - 1);
            const std::string loop = arg.substr(at + 1);
            const std::size_t dash = loop.find('-');
            // Without a dash, substr takes the whole text: "88200" gives start 88200 and leaves
            // loopEnd at 0.
            if (!Number(loop.substr(0, dash), 0xFFFFFFFFul, loopStart) ||
                (dash != std::string::npos && !Number(loop.substr(dash + 1), 0xFFFFFFFFul, loopEnd))) {
                std::fprintf(stderr, "make-music-bank: bad loop points in '%s'\n", arg.c_str());
                return 2;
            }
            // A loopEnd of 0 stands for the end of the track, so it is exempt from the order test.
            if (loopEnd != 0 && loopStart >= loopEnd) {
                std::fprintf(stderr, "make-music-bank: the loop of track %lu ends before it starts\n", track);
                return 2;
            }
        }
        std::ifstream in(file, std::ios::binary);
        std::vector<std::uint8_t> stream((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (!in.good() && !in.eof()) stream.clear();
        // A file that cannot be opened yields no bytes, so it ends up here together with an empty
        // one.
        if (stream.empty()) {
            std::fprintf(stderr, "make-music-bank: cannot read '%s'\n", file.c_str());
            return 1;
        }
        if (!platform::LooksLikeOgg(stream) && !platform::ReadWaveHeader(stream)) {
            std::fprintf(stderr, "make-music-bank: '%s' is neither Ogg nor WAV\n", file.c_str());
            return 1;
        }
        bank.Add(static_cast<int>(track), std::move(stream), static_cast<std::uint32_t>(loopStart),
                 static_cast<std::uint32_t>(loopEnd));
        // The temporary string lives until printf returns, so its c_str() stays valid for the
        // call.
        std::printf("track %lu: %s, loop %lu to %s\n", track, file.c_str(), loopStart,
                    loopEnd ? std::to_string(loopEnd).c_str() : "the end");
    }
    const std::vector<std::uint8_t> bytes = bank.Build();
    // What the game will read is checked before it is written.
    if (bytes.empty() || !platform::ReadMusicBank(bytes, bytes.size())) {
        std::fprintf(stderr, "make-music-bank: the bank would be larger than 4 GB\n");
        return 1;
    }
    if (!bank.WriteTo(argv[1])) {
        std::fprintf(stderr, "make-music-bank: cannot write '%s'\n", argv[1]);
        return 1;
    }
    std::printf("%s: %zu bytes\n", argv[1], bytes.size());
    return 0;
}
