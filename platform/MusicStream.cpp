/*
 * Plays decoded stereo frames in an endless loop while applying a fade and a volume. The
 * constructor settles the loop bounds that Render relies on, and Render advances the play position
 * and the fade clock together, one frame at a time.
 */
#include "platform/MusicStream.h"

#include <algorithm>
#include <cmath>

namespace platform {

std::uint64_t ConvertFrames(std::uint64_t frames, std::uint32_t fromRate, std::uint32_t toRate) {
    if (fromRate == 0 || fromRate == toRate) return frames;
    // A 32-bit frame count times a rate below 2^32 fits in 64 bits.
    return std::min<std::uint64_t>(frames, 0xFFFFFFFFu) * toRate / fromRate;
}

MusicStream::MusicStream(std::vector<std::int16_t> stereoFrames, int rate, std::uint64_t loopStart,
                         std::uint64_t loopEnd)
    : Frames(std::move(stereoFrames)), Rate(rate > 0 ? rate : 44100) {
    // Drops an odd last sample, so that each frame has both channels.
    Frames.resize(Frames.size() & ~std::size_t{1});
    const std::uint64_t length = Length();
    // End is settled first because Start is checked against it. For 1000 frames, a loop of 400 to
    // 5000 becomes 400 to 1000, and one of 1000 to 0 becomes 0 to 1000.
    End = loopEnd == 0 || loopEnd > length ? length : loopEnd;
    Start = loopStart < End ? loopStart : 0;
}

void MusicStream::SetFade(const SoundFade& fade) {
    Fade = fade;
    FadeFrames = 0;
}

double MusicStream::Level() const { return Fade.LevelAt(FadeFrames * 1000.0 / Rate); }

bool MusicStream::Finished() const {
    return Fade.EndsSilent() && FadeFrames * 1000.0 / Rate >= Fade.DurationMs();
}

void MusicStream::Render(std::int16_t* out, std::size_t frames, double gain) {
    if (End == 0 || Finished()) {
        std::fill(out, out + frames * 2, std::int16_t{0});
        return;
    }
    const bool fading = Fade.DurationMs() != 0 && !Finished() &&
                        FadeFrames * 1000.0 / Rate < Fade.DurationMs();
    // Outside a fade this one level serves the whole block.
    double level = Level() / 100.0 * gain;
    for (std::size_t i = 0; i < frames; ++i) {
        if (fading) level = Fade.LevelAt(FadeFrames * 1000.0 / Rate) / 100.0 * gain;
        const std::int16_t* f = &Frames[Pos * 2];
        out[i * 2] = static_cast<std::int16_t>(std::lround(f[0] * level));
        out[i * 2 + 1] = static_cast<std::int16_t>(std::lround(f[1] * level));
        // End is exclusive: frame End - 1 is the last one played before the jump to Start.
        if (++Pos >= End) Pos = Start;
        ++Rendered;
        ++FadeFrames;
    }
}

} // namespace platform
