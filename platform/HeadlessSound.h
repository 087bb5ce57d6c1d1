#pragma once

#include "platform/Clock.h"
#include "platform/Sound.h"
#include "platform/SoundFade.h"

#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace platform {

// The sound service of the tests: no device. Every call is recorded with its
// arguments, and the queries are answered from what the calls did, on the
// test's clock: a fade-out answers 0 at once and ends after its time, a
// voice plays for the length the test gives it. It follows the same rules
// as the real service (docs/music-bank.md) wherever they need no sound.
class HeadlessSound final : public Sound {
public:
    struct Call {
        std::string Op;                 // "VL_PlayWSM"
        std::vector<std::string> Args;  // as written: numbers in decimal, texts as given

        // VL_PlayWav("Pelmira.arc", "", 10, 20, 100, 1)
        std::string Text() const;
    };

    explicit HeadlessSound(Clock& clock) : Time(clock) {}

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

    // What the test decides.
    void SetDeviceAvailable(bool available) { DeviceAvailable = available; }
    void SetVoiceLength(std::uint32_t ms) { VoiceLength = ms; }
    // A bank of tracks 1 to count without a file, whatever VL_LoadWSM is
    // given; without it VL_LoadWSM reads the bank's table from its file.
    void UseBank(int trackCount);

    // What the test reads.
    std::vector<Call> Calls;
    std::vector<std::string> CallTexts() const;
    // The track that sounds or fades out (0 when none), and its level in
    // percent, the fade applied.
    int MusicTrack();
    int MusicLevel();
    int MusicVolume() const { return WsmVolume; }
    int WavVolume() const { return WaveVolume; }
    int VoiceVolume() const { return VoiceVol; }
    bool MusicEnabled() const { return WsmOn; }
    bool HasStaticWav(std::string_view alias) const { return Aliases.count(std::string(alias)) != 0; }

private:
    void Record(const char* op, std::vector<std::string> args);
    void StartTrack(int track, const SoundFade& fade);
    bool GoesOn(int track);
    void UpdateMusic();
    bool Ready() const { return Initialised; }

    Clock& Time;
    bool DeviceAvailable = true;
    bool Initialised = false;
    std::uint32_t VoiceLength = 1000;

    std::set<int> BankTracks;
    bool BankFromTest = false;
    int Track = 0;
    SoundFade Fade{100, 100, 0};
    std::uint32_t FadeStart = 0;

    bool VoiceOn = false;
    std::uint32_t VoiceStart = 0;

    std::set<std::string> Aliases;
    int WsmVolume = 100;
    int WaveVolume = 100;
    int VoiceVol = 100;
    bool WsmOn = true;
    bool WavOn = true;
    bool VoicesOn = true;
};

} // namespace platform
