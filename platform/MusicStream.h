#pragma once

#include "platform/SoundFade.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform {

// One decoded music track as the output plays it: 16-bit stereo frames at
// the output's rate, looping between two frames, under a fade. It knows no
// device; the sound service renders it from the mixer's music hook, on the
// audio thread, under a lock the game thread takes to change it.
class MusicStream {
public:
    // loopEnd 0 or past the end means the end; a loop start at or past the
    // loop end loops the whole track.
    MusicStream(std::vector<std::int16_t> stereoFrames, int rate, std::uint64_t loopStart,
                std::uint64_t loopEnd);

    // Fills frames stereo frames at out; gain (0 to 1) is the music volume
    // with the switch, applied on top of the fade. A track that has faded out
    // to 0 writes silence.
    void Render(std::int16_t* out, std::size_t frames, double gain);

    // The fade starts at the next frame rendered.
    void SetFade(const SoundFade& fade);

    std::uint64_t Position() const { return Pos; }
    std::uint64_t FramesRendered() const { return Rendered; }
    std::uint64_t Length() const { return Frames.size() / 2; }
    std::uint64_t LoopStart() const { return Start; }
    std::uint64_t LoopEnd() const { return End; }
    double Level() const;
    // A fade to 0 has begun: the track counts as no longer playing.
    bool FadingOut() const { return Fade.EndsSilent(); }
    // The fade to 0 has ended: the track can go.
    bool Finished() const;

private:
    std::vector<std::int16_t> Frames;
    int Rate;
    std::uint64_t Start = 0;
    std::uint64_t End = 0;
    std::uint64_t Pos = 0;
    std::uint64_t Rendered = 0;
    SoundFade Fade{100, 100, 0};
    std::uint64_t FadeFrames = 0;
};

// A position in frames of one rate, in frames of another (64-bit, so a long
// track at a high rate cannot overflow).
std::uint64_t ConvertFrames(std::uint64_t frames, std::uint32_t fromRate, std::uint32_t toRate);

} // namespace platform
