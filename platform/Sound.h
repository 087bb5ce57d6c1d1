#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

class MainWindow;

// The flag of VL_PlayWav that loops the effect ('L', as the scripts' clip
// command marks a loop); every other value plays it once, and the system
// effects pass 1.
constexpr int SoundLoopFlag = 'L';

// Whether a file range may be played: a path, an offset of 0 or more and a
// size above 0 (the scenario's voice records carry sizes with bit 31 set,
// and -1 after a failed open), and a relative path that stays inside the
// game folder. Whether the range lies inside the file is known only when it
// is opened.
bool IsPlayableRange(std::string_view path, std::int64_t offset, std::int64_t size);

// The sound library the game plays everything through: numbered music tracks
// from one bank, short effects kept under aliases, effects and voices played
// from a byte range of a file. The game hands it file ranges, never buffers,
// so that a voice archive of hundreds of megabytes is never read whole.
// Volumes are 0 to 100; switches are 1 (on) and 0 (off). Called from the game
// thread only; no call fails loudly, and callers check a result only where
// one is returned.
//
// Paths are the game's own names (Shift-JIS, backslashes, any case), relative
// to the game folder or absolute where the game located a file itself.
// docs/music-bank.md gives the bank's format and the meaning of the flags,
// fades and switches.
class Sound {
public:
    virtual ~Sound() = default;

    // First call, at start. False when no sound device could be had: every
    // later call is then harmless and the game silent.
    virtual bool VL_Init(MainWindow* window) = 0;
    // Last call, at shutdown.
    virtual void VL_Close() = 0;

    // The music bank ("" when none was found: music stays silent). False
    // when there is no bank or it is damaged; the music then stays silent and
    // nothing else fails. Loading stops the music.
    virtual bool VL_LoadWSM(std::string_view path) = 0;
    // Starts a track from its beginning; the track that already plays (and
    // does not fade out) goes on where it is. An unknown number, or 0, stops
    // the music.
    virtual void VL_PlayWSM(int track) = 0;
    // As VL_PlayWSM, the track starting silent and rising by step percent
    // per 33 ms.
    virtual void VL_FadeInWSM(int track, int step) = 0;
    // From and to percent, step percent per 33 ms (a step of 0 or the wrong
    // sign ends the fade at once); a fade to 0 stops the track at its end.
    virtual void VL_FadeWSM(int from, int to, int step) = 0;
    virtual void VL_StopWSM() = 0;
    // The track playing; 0 when none plays or the music fades out. Music
    // switched off still answers its track.
    virtual int VL_GetWSMPlaying() = 0;
    virtual void VL_SetWSMVolume(int volume) = 0;
    // Off keeps the track going muted, so that on resumes it.
    virtual void VL_SetWSMEnabled(int on) = 0;

    // Short effects registered once under an alias and played by it.
    virtual bool VL_LoadStaticWav(std::string_view path, std::int32_t offset, std::int32_t size,
                                  std::string_view alias) = 0;
    virtual void VL_PlayStaticWav(std::string_view alias, int volume) = 0;
    // An effect from a file range; the name (or "") identifies it for
    // VL_FadeOutWav. A flag of SoundLoopFlag loops it.
    virtual void VL_PlayWav(std::string_view path, std::string_view name, std::int32_t offset,
                            std::int32_t size, int volume, int flag) = 0;
    // Fades every effect playing under that name (never those without one);
    // the numbers are read as VL_FadeWSM's.
    virtual void VL_FadeOutWav(std::string_view name, int from, int to, int step) = 0;
    // Every effect, kept or not; not the voice.
    virtual void VL_StopWavAll() = 0;
    virtual void VL_SetWavVolume(int volume) = 0;
    // Off mutes the effects that play and starts none.
    virtual void VL_SetWavEnabled(int on) = 0;
    virtual int VL_GetWavEnabled() = 0;

    // Voices: one at a time; a new one replaces the one playing.
    virtual void VL_PlayVoice(std::string_view path, std::int32_t offset, std::int32_t size,
                              int volume) = 0;
    virtual void VL_StopVoice() = 0;
    // 1 from the moment VL_PlayVoice returns until the voice has ended.
    virtual int VL_IsVoicePlaying() = 0;
    virtual void VL_SetVoiceVolume(int volume) = 0;
    // Off stops the voice and starts none.
    virtual void VL_SetVoiceEnabled(int on) = 0;
    virtual int VL_GetVoiceEnabled() = 0;
};

} // namespace platform
