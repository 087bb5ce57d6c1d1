/*
 * Turns calls on the sound interface into lines of text that a test can compare as one list. The
 * overrides format their arguments through two small helpers and pass the line to a single
 * appender, so music, effects and voice share one order. Nothing is loaded or played and no state
 * is kept besides the list. The answers are therefore constants: an earlier setter doesn't change
 * what a getter returns.
 */
#pragma once

#include "platform/Sound.h"

#include <string>
#include <vector>

namespace shelltest {

// A sound service that writes down every call, in order, as one line of
// text such as "VL_LoadStaticWav(Pelmira.arc, 16, 4, click)".
class RecordingSound final : public platform::Sound {
public:
    // Getters add a line too, so an expectation on the whole list also fails on an extra query.
    std::vector<std::string> Calls;

    // The comma operator logs first and then yields the return value. The window pointer is left
    // out of the text.
    bool VL_Init(platform::MainWindow*) override { return Log("VL_Init()"), true; }
    void VL_Close() override { Log("VL_Close()"); }
    bool VL_LoadWSM(std::string_view path) override { return Log("VL_LoadWSM(" + S(path) + ")"), true; }
    void VL_PlayWSM(int track) override { Log("VL_PlayWSM(" + N(track) + ")"); }
    void VL_FadeInWSM(int track, int step) override { Log("VL_FadeInWSM(" + N(track) + ", " + N(step) + ")"); }
    void VL_FadeWSM(int from, int to, int step) override {
        Log("VL_FadeWSM(" + N(from) + ", " + N(to) + ", " + N(step) + ")");
    }
    void VL_StopWSM() override { Log("VL_StopWSM()"); }
    // Stays 0 even right after VL_PlayWSM, so code polling for another answer would never get one
    // here.
    int VL_GetWSMPlaying() override { return Log("VL_GetWSMPlaying()"), 0; }
    void VL_SetWSMVolume(int volume) override { Log("VL_SetWSMVolume(" + N(volume) + ")"); }
    void VL_SetWSMEnabled(int on) override { Log("VL_SetWSMEnabled(" + N(on) + ")"); }
    bool VL_LoadStaticWav(std::string_view path, std::int32_t offset, std::int32_t size,
                          std::string_view alias) override {
        Log("VL_LoadStaticWav(" + S(path) + ", " + N(offset) + ", " + N(size) + ", " + S(alias) + ")");
        return true;
    }
    void VL_PlayStaticWav(std::string_view alias, int volume) override {
        Log("VL_PlayStaticWav(" + S(alias) + ", " + N(volume) + ")");
    }
    void VL_PlayWav(std::string_view path, std::string_view name, std::int32_t offset, std::int32_t size,
                    int volume, int flag) override {
        Log("VL_PlayWav(" + S(path) + ", " + S(name) + ", " + N(offset) + ", " + N(size) + ", " + N(volume) +
            ", " + N(flag) + ")");
    }
    void VL_FadeOutWav(std::string_view name, int from, int to, int step) override {
        Log("VL_FadeOutWav(" + S(name) + ", " + N(from) + ", " + N(to) + ", " + N(step) + ")");
    }
    void VL_StopWavAll() override { Log("VL_StopWavAll()"); }
    void VL_SetWavVolume(int volume) override { Log("VL_SetWavVolume(" + N(volume) + ")"); }
    void VL_SetWavEnabled(int on) override { Log("VL_SetWavEnabled(" + N(on) + ")"); }
    int VL_GetWavEnabled() override { return Log("VL_GetWavEnabled()"), 1; }
    void VL_PlayVoice(std::string_view path, std::int32_t offset, std::int32_t size, int volume) override {
        Log("VL_PlayVoice(" + S(path) + ", " + N(offset) + ", " + N(size) + ", " + N(volume) + ")");
    }
    void VL_StopVoice() override { Log("VL_StopVoice()"); }
    int VL_IsVoicePlaying() override { return Log("VL_IsVoicePlaying()"), 0; }
    void VL_SetVoiceVolume(int volume) override { Log("VL_SetVoiceVolume(" + N(volume) + ")"); }
    void VL_SetVoiceEnabled(int on) override { Log("VL_SetVoiceEnabled(" + N(on) + ")"); }
    int VL_GetVoiceEnabled() override { return Log("VL_GetVoiceEnabled()"), 1; }

private:
    void Log(std::string line) { Calls.push_back(std::move(line)); }
    // The copy lets + join the text to literals, and the line stays valid after the caller's
    // buffer is gone.
    static std::string S(std::string_view text) { return std::string(text); }
    // Wide enough for both int and std::int32_t, with the sign kept.
    static std::string N(long long value) { return std::to_string(value); }
};

} // namespace shelltest
