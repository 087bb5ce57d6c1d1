/*
 * Stands in for the sound service by writing down calls and keeping a small model of music, voice
 * and loaded waves. The VL_ methods record themselves before they act, so a call that fails or has
 * no effect is still in Calls. Nothing runs in the background: fades and voices end when a later
 * call compares the clock with their start time. Code that reads or replaces Track therefore goes
 * through UpdateMusic first, unless it sets Track to 0 outright. Starting music, loading a static
 * wave or sounding a voice needs a successful VL_Init.
 */
#include "platform/HeadlessSound.h"

#include "platform/MusicBank.h"

#include <algorithm>

namespace platform {

namespace {
// Quotes inside the text are not escaped; the result is meant for comparing, not for parsing back.
std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }
// Limits a level to percent: 130 becomes 100 and -5 becomes 0. The recorded call keeps the number
// as it was given.
int Volume(int v) { return std::clamp(v, 0, 100); }
} // namespace

std::string HeadlessSound::Call::Text() const {
    std::string text = Op + "(";
    for (std::size_t i = 0; i < Args.size(); ++i) text += (i ? ", " : "") + Args[i];
    return text + ")";
}

std::vector<std::string> HeadlessSound::CallTexts() const {
    std::vector<std::string> texts;
    for (const Call& c : Calls) texts.push_back(c.Text());
    return texts;
}

void HeadlessSound::Record(const char* op, std::vector<std::string> args) {
    Calls.push_back(Call{op, std::move(args)});
}

// From here on VL_LoadWSM ignores its path. A count of 0 leaves the bank empty, which makes
// VL_LoadWSM return false.
void HeadlessSound::UseBank(int trackCount) {
    BankFromTest = true;
    BankTracks.clear();
    for (int t = 1; t <= trackCount; ++t) BankTracks.insert(t);
}

bool HeadlessSound::VL_Init(MainWindow*) {
    Record("VL_Init", {});
    Initialised = DeviceAvailable;
    return Initialised;
}

// The bank, the volumes and the enabled flags survive, so after another VL_Init a track can start
// without a new VL_LoadWSM. Static waves must be loaded again.
void HeadlessSound::VL_Close() {
    Record("VL_Close", {});
    Initialised = false;
    Track = 0;
    VoiceOn = false;
    Aliases.clear();
}

bool HeadlessSound::VL_LoadWSM(std::string_view path) {
    Record("VL_LoadWSM", {Quoted(path)});
    // Music stops even when the load then fails.
    Track = 0;
    if (BankFromTest) return !BankTracks.empty();
    BankTracks.clear();
    if (const auto bank = LoadMusicBank(path)) {
        // Tracks are numbered from 1 by their place in the table, and absent entries keep their
        // number: with only the first and third present the set is {1, 3}.
        for (std::size_t i = 0; i < bank->Tracks.size(); ++i)
            if (bank->Tracks[i].Present()) BankTracks.insert(static_cast<int>(i + 1));
    }
    return !BankTracks.empty();
}

// Ends a track whose fade to silence has run its time. Other fades leave the track playing,
// however long ago they finished.
void HeadlessSound::UpdateMusic() {
    if (Track != 0 && Fade.EndsSilent() && Time.Milliseconds() - FadeStart >= Fade.DurationMs()) Track = 0;
}

void HeadlessSound::StartTrack(int track, const SoundFade& fade) {
    UpdateMusic();
    // A start that cannot succeed still silences the track that was playing.
    if (!Ready() || BankTracks.count(track) == 0) {
        Track = 0;
        return;
    }
    Track = track;
    Fade = fade;
    FadeStart = Time.Milliseconds();
}

// Tells whether a play request is for the track already sounding, in which case the caller must
// not restart it. A fade-in under way is cut short to full level. A track that is fading out does
// not count, so asking for it again starts it afresh.
bool HeadlessSound::GoesOn(int track) {
    UpdateMusic();
    // The track that plays goes on where it is, at full level.
    if (!Ready() || track == 0 || track != Track || Fade.EndsSilent()) return false;
    Fade = SoundFade(100, 100, 0);
    return true;
}

void HeadlessSound::VL_PlayWSM(int track) {
    Record("VL_PlayWSM", {std::to_string(track)});
    if (!GoesOn(track)) StartTrack(track, SoundFade(100, 100, 0));
}

void HeadlessSound::VL_FadeInWSM(int track, int step) {
    Record("VL_FadeInWSM", {std::to_string(track), std::to_string(step)});
    if (!GoesOn(track)) StartTrack(track, SoundFade(0, 100, step));
}

void HeadlessSound::VL_FadeWSM(int from, int to, int step) {
    Record("VL_FadeWSM", {std::to_string(from), std::to_string(to), std::to_string(step)});
    // An earlier fade-out that has run its time must end the track before Fade is overwritten, or
    // the new fade would bring the finished track back.
    UpdateMusic();
    if (Track == 0) return;
    Fade = SoundFade(from, to, step);
    FadeStart = Time.Milliseconds();
    // A fade to silence with no duration ends the track within this call.
    UpdateMusic();
}

void HeadlessSound::VL_StopWSM() {
    Record("VL_StopWSM", {});
    Track = 0;
}

int HeadlessSound::VL_GetWSMPlaying() {
    Record("VL_GetWSMPlaying", {});
    UpdateMusic();
    // During a fade-out this gives 0 while MusicTrack still gives the track.
    return Fade.EndsSilent() ? 0 : Track;
}

int HeadlessSound::MusicTrack() {
    UpdateMusic();
    return Track;
}

int HeadlessSound::MusicLevel() {
    UpdateMusic();
    if (Track == 0) return 0;
    // Adding a half before the cut rounds to the nearest percent: 49.6 gives 50.
    return static_cast<int>(Fade.LevelAt(Time.Milliseconds() - FadeStart) + 0.5);
}

void HeadlessSound::VL_SetWSMVolume(int volume) {
    Record("VL_SetWSMVolume", {std::to_string(volume)});
    WsmVolume = Volume(volume);
}

// Only the flag changes; a playing track keeps its number and level, unlike a voice in
// VL_SetVoiceEnabled.
void HeadlessSound::VL_SetWSMEnabled(int on) {
    Record("VL_SetWSMEnabled", {std::to_string(on)});
    WsmOn = on != 0;
}

bool HeadlessSound::VL_LoadStaticWav(std::string_view path, std::int32_t offset, std::int32_t size,
                                     std::string_view alias) {
    Record("VL_LoadStaticWav", {Quoted(path), std::to_string(offset), std::to_string(size), Quoted(alias)});
    // A refused wave leaves the aliases as they were, so an alias loaded earlier stays known.
    if (!Ready() || !IsPlayableRange(path, offset, size)) return false;
    Aliases.insert(std::string(alias));
    return true;
}

// The alias is not checked against the loaded ones, and playing a wave changes no state beyond the
// record.
void HeadlessSound::VL_PlayStaticWav(std::string_view alias, int volume) {
    Record("VL_PlayStaticWav", {Quoted(alias), std::to_string(volume)});
}

void HeadlessSound::VL_PlayWav(std::string_view path, std::string_view name, std::int32_t offset,
                               std::int32_t size, int volume, int flag) {
    Record("VL_PlayWav", {Quoted(path), Quoted(name), std::to_string(offset), std::to_string(size),
                          std::to_string(volume), std::to_string(flag)});
}

void HeadlessSound::VL_FadeOutWav(std::string_view name, int from, int to, int step) {
    Record("VL_FadeOutWav", {Quoted(name), std::to_string(from), std::to_string(to), std::to_string(step)});
}

void HeadlessSound::VL_StopWavAll() { Record("VL_StopWavAll", {}); }

void HeadlessSound::VL_SetWavVolume(int volume) {
    Record("VL_SetWavVolume", {std::to_string(volume)});
    WaveVolume = Volume(volume);
}

void HeadlessSound::VL_SetWavEnabled(int on) {
    Record("VL_SetWavEnabled", {std::to_string(on)});
    WavOn = on != 0;
}

int HeadlessSound::VL_GetWavEnabled() {
    Record("VL_GetWavEnabled", {});
    return WavOn ? 1 : 0;
}

void HeadlessSound::VL_PlayVoice(std::string_view path, std::int32_t offset, std::int32_t size, int volume) {
    Record("VL_PlayVoice", {Quoted(path), std::to_string(offset), std::to_string(size), std::to_string(volume)});
    // A new voice replaces the one playing, even when it cannot play itself.
    VoiceOn = Ready() && VoicesOn && IsPlayableRange(path, offset, size);
    // The length is not stored with the start, so SetVoiceLength also affects a voice already
    // playing.
    VoiceStart = Time.Milliseconds();
}

void HeadlessSound::VL_StopVoice() {
    Record("VL_StopVoice", {});
    VoiceOn = false;
}

int HeadlessSound::VL_IsVoicePlaying() {
    Record("VL_IsVoicePlaying", {});
    // With a length of 1000, a voice started at 5000 still plays at 5999 and has ended at 6000.
    if (VoiceOn && Time.Milliseconds() - VoiceStart >= VoiceLength) VoiceOn = false;
    return VoiceOn ? 1 : 0;
}

void HeadlessSound::VL_SetVoiceVolume(int volume) {
    Record("VL_SetVoiceVolume", {std::to_string(volume)});
    VoiceVol = Volume(volume);
}

void HeadlessSound::VL_SetVoiceEnabled(int on) {
    Record("VL_SetVoiceEnabled", {std::to_string(on)});
    VoicesOn = on != 0;
    // Switching voices off cuts the current one, and switching them on again does not bring it
    // back.
    if (!VoicesOn) VoiceOn = false;
}

int HeadlessSound::VL_GetVoiceEnabled() {
    Record("VL_GetVoiceEnabled", {});
    return VoicesOn ? 1 : 0;
}

} // namespace platform
