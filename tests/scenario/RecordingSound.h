/*
 * Stands in for the sound service and turns calls into lines of text, which a test collects with
 * Take and compares. Commands append a line to Calls, while the queries answer from the two public
 * numbers or with a constant and leave no trace. Starting or stopping music updates its number,
 * but a voice counts as playing only while the test has set VoicePlaying.
 */
#pragma once

#include "platform/Sound.h"

#include <string>
#include <vector>

namespace testsupport {

// A sound service that plays nothing and writes down every call, as
// "VL_PlayStaticWav click 50"; a voice plays for as long as the test says.
class RecordingSound final : public platform::Sound {
public:
    // In call order, with arguments separated by single spaces and no quoting, so a path with a
    // space in it cannot be told from two arguments.
    std::vector<std::string> Calls;
    // Set by the test, and cleared by VL_StopVoice.
    int VoicePlaying = 0;
    // The track last started, by playing or fading in; 0 after a stop.
    int WSMPlaying = 0;

    // The comma operator logs first and then yields true, so start-up succeeds without a device.
    bool VL_Init(platform::MainWindow*) override { return Log("VL_Init"), true; }
    void VL_Close() override { Log("VL_Close"); }
    bool VL_LoadWSM(std::string_view path) override { return Log("VL_LoadWSM " + std::string(path)), true; }
    void VL_PlayWSM(int track) override {
        WSMPlaying = track;
        Log("VL_PlayWSM " + std::to_string(track));
    }
    void VL_FadeInWSM(int track, int step) override {
        WSMPlaying = track;
        Log("VL_FadeInWSM " + std::to_string(track) + " " + std::to_string(step));
    }
    // A cross-fade is only logged: WSMPlaying keeps its value even when the fade goes down to 0,
    // so a test that needs the music to end there must set it.
    void VL_FadeWSM(int from, int to, int step) override {
        Log("VL_FadeWSM " + std::to_string(from) + " " + std::to_string(to) + " " + std::to_string(step));
    }
    void VL_StopWSM() override {
        WSMPlaying = 0;
        Log("VL_StopWSM");
    }
    int VL_GetWSMPlaying() override { return WSMPlaying; }
    void VL_SetWSMVolume(int v) override { Log("VL_SetWSMVolume " + std::to_string(v)); }
    void VL_SetWSMEnabled(int on) override { Log("VL_SetWSMEnabled " + std::to_string(on)); }
    bool VL_LoadStaticWav(std::string_view path, std::int32_t offset, std::int32_t size,
                          std::string_view alias) override {
        Log("VL_LoadStaticWav " + std::string(path) + " " + std::to_string(offset) + " " + std::to_string(size) +
            " " + std::string(alias));
        // Loading succeeds for whatever path, offset and size are given; nothing is opened.
        return true;
    }
    void VL_PlayStaticWav(std::string_view alias, int volume) override {
        Log("VL_PlayStaticWav " + std::string(alias) + " " + std::to_string(volume));
    }
    void VL_PlayWav(std::string_view path, std::string_view name, std::int32_t offset, std::int32_t size,
                    int volume, int flag) override {
        Log("VL_PlayWav " + std::string(path) + " " + std::string(name) + " " + std::to_string(offset) + " " +
            std::to_string(size) + " " + std::to_string(volume) + " " + std::to_string(flag));
    }
    void VL_FadeOutWav(std::string_view name, int from, int to, int step) override {
        Log("VL_FadeOutWav " + std::string(name) + " " + std::to_string(from) + " " + std::to_string(to) + " " +
            std::to_string(step));
    }
    void VL_StopWavAll() override { Log("VL_StopWavAll"); }
    void VL_SetWavVolume(int v) override { Log("VL_SetWavVolume " + std::to_string(v)); }
    void VL_SetWavEnabled(int on) override { Log("VL_SetWavEnabled " + std::to_string(on)); }
    // Answers 1 even after VL_SetWavEnabled(0), as the setter only logs.
    int VL_GetWavEnabled() override { return 1; }
    // Leaves VoicePlaying alone, so code that waits for the end of a voice goes straight on unless
    // the test has set it.
    void VL_PlayVoice(std::string_view path, std::int32_t offset, std::int32_t size, int volume) override {
        Log("VL_PlayVoice " + std::string(path) + " " + std::to_string(offset) + " " + std::to_string(size) + " " +
            std::to_string(volume));
    }
    void VL_StopVoice() override {
        VoicePlaying = 0;
        Log("VL_StopVoice");
    }
    int VL_IsVoicePlaying() override { return VoicePlaying; }
    void VL_SetVoiceVolume(int v) override { Log("VL_SetVoiceVolume " + std::to_string(v)); }
    void VL_SetVoiceEnabled(int on) override { Log("VL_SetVoiceEnabled " + std::to_string(on)); }
    int VL_GetVoiceEnabled() override { return 1; }

    // Hands over the lines so far and leaves Calls empty, so the next Take shows only what
    // happened in between.
    std::vector<std::string> Take() {
        std::vector<std::string> out;
        out.swap(Calls);
        return out;
    }

private:
    void Log(std::string call) { Calls.push_back(std::move(call)); }
};

} // namespace testsupport
