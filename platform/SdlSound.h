#pragma once

#include "platform/MusicBank.h"
#include "platform/Sound.h"
#include "platform/SoundFade.h"

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

struct Mix_Chunk;
struct SDL_Thread;

namespace platform {

class MusicStream;
struct SoundChannelFade;

// The real sound service, on SDL2_mixer. Effects and voices are decoded from
// a byte range of their file (WAV, Ogg Vorbis, MP3, and WAV that wraps MP3)
// into chunks; music tracks are decoded from the bank and played through the
// mixer's music hook with their loop points (docs/music-bank.md). A track is
// decoded on a thread of its own, so that the game does not stand still for
// the moment a long track takes; it counts as playing from the call on.
//
// The mixer runs on its own audio thread. What runs there (the music hook,
// the fade effect of a channel, the finished-channel callback) only reads
// the state it is given and marks what ended; chunks and tracks are freed by
// the game thread at its next call. The mixer is one per process: one
// SdlSound at a time.
class SdlSound final : public Sound {
public:
    // Channel 0 is the voice's; the others play effects.
    static constexpr int VoiceChannel = 0;
    static constexpr int ChannelCount = 16;
    static constexpr int OutputRate = 44100;

    SdlSound();
    ~SdlSound() override;
    SdlSound(const SdlSound&) = delete;
    SdlSound& operator=(const SdlSound&) = delete;

    bool VL_Init(MainWindow* window) override;
    void VL_Close() override;

    bool VL_LoadWSM(std::string_view path) override;
    void VL_PlayWSM(int track) override;
    void VL_FadeInWSM(int track, int step) override;
    void VL_FadeWSM(int from, int to, int step) override;
    void VL_StopWSM() override;
    int VL_GetWSMPlaying() override;
    void VL_SetWSMVolume(int volume) override;
    void VL_SetWSMEnabled(int on) override;

    bool VL_LoadStaticWav(std::string_view path, std::int32_t offset, std::int32_t size,
                          std::string_view alias) override;
    void VL_PlayStaticWav(std::string_view alias, int volume) override;
    void VL_PlayWav(std::string_view path, std::string_view name, std::int32_t offset, std::int32_t size,
                    int volume, int flag) override;
    void VL_FadeOutWav(std::string_view name, int from, int to, int step) override;
    void VL_StopWavAll() override;
    void VL_SetWavVolume(int volume) override;
    void VL_SetWavEnabled(int on) override;
    int VL_GetWavEnabled() override;

    void VL_PlayVoice(std::string_view path, std::int32_t offset, std::int32_t size, int volume) override;
    void VL_StopVoice() override;
    int VL_IsVoicePlaying() override;
    void VL_SetVoiceVolume(int volume) override;
    void VL_SetVoiceEnabled(int on) override;
    int VL_GetVoiceEnabled() override;

    // What tests look at.
    bool IsOpen() const { return Open; }
    struct ChannelInfo {
        bool Playing = false;
        int MixerVolume = 0;  // 0 to 128, as the mixer applies it
        bool Looping = false;
        std::string Name;
    };
    ChannelInfo Channel(int channel);
    struct MusicInfo {
        int Track = 0;  // the track that sounds or fades out; 0 when none
        std::uint64_t Position = 0;
        std::uint64_t FramesRendered = 0;
        std::uint64_t LoopStart = 0;
        std::uint64_t LoopEnd = 0;
        int Level = 0;  // the fade's level in percent
    };
    MusicInfo Music();

private:
    struct ChunkFree {
        void operator()(Mix_Chunk* chunk) const;
    };
    using ChunkPtr = std::unique_ptr<Mix_Chunk, ChunkFree>;
    struct ChannelState {
        ChunkPtr Owned;                  // effects and voices played from a file
        const Mix_Chunk* Chunk = nullptr; // what plays, owned here or an alias's
        int PlayVolume = 0;
        bool Looping = false;
        std::string Name;
    };

    static void MusicHook(void* self, std::uint8_t* stream, int length);

    void Reap();
    void ReapMusic();
    void HaltChannel(int channel);
    int FreeEffectChannel();
    void PlayOnChannel(int channel, Mix_Chunk* chunk, ChunkPtr owned, int volume, bool loop,
                       std::string_view name);
    void ApplyVolume(int channel);
    void ApplyMusicGain();
    void StartTrack(int track, int fadeStep);
    bool GoesOn(int track);
    void StopMusic();
    struct DecodeJob;
    static int DecodeMain(void* job);
    void DecodeTrack(std::uint32_t generation, const std::string& path, const MusicBankTrack& entry,
                     int fadeStep);
    void JoinDecoder();

    bool Open = false;
    std::optional<MusicBank> Bank;
    std::string BankPath;

    // Guards the music state against the music hook and the decoder thread.
    std::mutex MusicLock;
    std::unique_ptr<MusicStream> Track;
    double MusicGain = 1.0;
    int TrackNumber = 0;
    bool Decoding = false;
    std::optional<SoundFade> PendingFade;  // asked for while the track decodes
    std::uint32_t Generation = 0;          // a decode whose number is old is dropped
    // An SDL thread, not a std::thread: SDL frees what it keeps for a thread
    // (its error text) only for threads of its own.
    SDL_Thread* Decoder = nullptr;

    ChannelState Channels[ChannelCount];
    std::unique_ptr<SoundChannelFade[]> Fades;
    std::map<std::string, ChunkPtr, std::less<>> Aliases;

    int WsmVolume = 100;
    int WavVolume = 100;
    int VoiceVolume = 100;
    bool WsmOn = true;
    bool WavOn = true;
    bool VoicesOn = true;
};

} // namespace platform
