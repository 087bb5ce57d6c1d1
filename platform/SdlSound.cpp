#include "platform/SdlSound.h"

#include "platform/MusicStream.h"
#include "platform/OggVorbis.h"
#include "platform/SdlRangeStream.h"
#include "platform/SoundFade.h"
#include "platform/WaveFile.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>

namespace platform {

// The fade of one effect channel, applied by a mixer effect on the audio
// thread. The game thread writes it only while no effect of it is registered.
struct SoundChannelFade {
    SoundFade Fade{100, 100, 0};
    std::uint64_t Frames = 0;
};

namespace {

constexpr int EffectGroup = 1;

// Set by the mixer's finished-channel callback, one bit a channel; the game
// thread takes them and frees what the channels played.
std::atomic<std::uint32_t> FinishedChannels{0};

void SDLCALL OnChannelFinished(int channel) {
    if (channel >= 0 && channel < SdlSound::ChannelCount)
        FinishedChannels.fetch_or(1u << channel, std::memory_order_acq_rel);
}

void SDLCALL FadeEffect(int, void* stream, int length, void* data) {
    auto* f = static_cast<SoundChannelFade*>(data);
    auto* samples = static_cast<std::int16_t*>(stream);
    const int frames = length / 4;
    for (int i = 0; i < frames; ++i) {
        const double level = f->Fade.LevelAt(f->Frames * 1000.0 / SdlSound::OutputRate) / 100.0;
        samples[i * 2] = static_cast<std::int16_t>(samples[i * 2] * level);
        samples[i * 2 + 1] = static_cast<std::int16_t>(samples[i * 2 + 1] * level);
        ++f->Frames;
    }
}

int Clamp100(int v) { return std::clamp(v, 0, 100); }

// The mixer's volume (0 to 128) of a play volume times a kind's volume.
int MixerVolume(int play, int kind) { return (Clamp100(play) * Clamp100(kind) * 128 + 5000) / 10000; }

// Decodes a byte range of a file into a chunk of the output's format. The
// stream's own sample rate (0 when unknown) goes to sourceRate.
Mix_Chunk* LoadChunk(std::string_view path, std::int64_t offset, std::int64_t size,
                     std::uint32_t* sourceRate = nullptr) {
    SDL_RWops* rw = OpenRangeStream(path, offset, size);
    if (!rw) return nullptr;
    std::uint8_t first[OggFirstPageMax] = {};
    const std::size_t got = SDL_RWread(rw, first, 1, sizeof first);
    const std::span<const std::uint8_t> head(first, got);
    std::uint32_t rate = 0;
    if (LooksLikeWave(head)) {
        const auto wave = ReadWaveHeader(
            [rw](std::uint64_t position, std::span<std::uint8_t> out) {
                return SDL_RWseek(rw, static_cast<Sint64>(position), RW_SEEK_SET) ==
                           static_cast<Sint64>(position) &&
                       SDL_RWread(rw, out.data(), 1, out.size()) == out.size();
            },
            static_cast<std::uint64_t>(size));
        if (wave) {
            rate = wave->SampleRate;
            // The mixer's WAV reader refuses MP3 data; its own MP3 decoder
            // takes the data chunk's bytes.
            if (wave->FormatTag == WaveFormatMp3 && !NarrowRangeStream(rw, wave->DataOffset, wave->DataSize)) {
                SDL_RWclose(rw);
                return nullptr;
            }
        }
    } else if (LooksLikeOgg(head)) {
        rate = OggVorbisSampleRate(head);
    }
    SDL_RWseek(rw, 0, RW_SEEK_SET);
    if (sourceRate) *sourceRate = rate;
    return Mix_LoadWAV_RW(rw, 1);
}

} // namespace

void SdlSound::ChunkFree::operator()(Mix_Chunk* chunk) const { Mix_FreeChunk(chunk); }

SdlSound::SdlSound() : Fades(new SoundChannelFade[ChannelCount]) {}

SdlSound::~SdlSound() { VL_Close(); }

bool SdlSound::VL_Init(MainWindow*) {
    if (Open) return true;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        std::fprintf(stderr, "pelmira: no sound: %s\n", SDL_GetError());
        return false;
    }
    Mix_Init(MIX_INIT_OGG | MIX_INIT_MP3);
    // A fixed output format: the music hook and the fade effect work on
    // 16-bit stereo at one rate, and SDL converts for the device.
    if (Mix_OpenAudioDevice(OutputRate, AUDIO_S16SYS, 2, 1024, nullptr, 0) != 0) {
        std::fprintf(stderr, "pelmira: no sound: %s\n", Mix_GetError());
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    FinishedChannels.store(0);
    Mix_AllocateChannels(ChannelCount);
    Mix_ReserveChannels(1);
    Mix_GroupChannels(1, ChannelCount - 1, EffectGroup);
    Mix_ChannelFinished(OnChannelFinished);
    Mix_HookMusic(MusicHook, this);
    Open = true;
    return true;
}

void SdlSound::VL_Close() {
    StopMusic();
    JoinDecoder();
    if (!Open) return;
    Mix_HookMusic(nullptr, nullptr);
    Mix_HaltChannel(-1);
    Reap();
    Mix_ChannelFinished(nullptr);
    Aliases.clear();
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    Open = false;
}

void SdlSound::MusicHook(void* self, std::uint8_t* stream, int length) {
    auto* s = static_cast<SdlSound*>(self);
    auto* out = reinterpret_cast<std::int16_t*>(stream);
    const auto frames = static_cast<std::size_t>(length / 4);
    std::lock_guard<std::mutex> lock(s->MusicLock);
    if (s->Track) s->Track->Render(out, frames, s->MusicGain);
    else std::memset(stream, 0, static_cast<std::size_t>(length));
}

void SdlSound::Reap() {
    const std::uint32_t done = FinishedChannels.exchange(0, std::memory_order_acq_rel);
    for (int ch = 0; ch < ChannelCount; ++ch) {
        if (!(done & (1u << ch))) continue;
        ChannelState& c = Channels[ch];
        c.Owned.reset();
        c.Chunk = nullptr;
        c.Name.clear();
        c.Looping = false;
    }
    ReapMusic();
}

void SdlSound::ReapMusic() {
    std::unique_ptr<MusicStream> ended;
    std::lock_guard<std::mutex> lock(MusicLock);
    if (Track && Track->Finished()) {
        ended = std::move(Track);
        TrackNumber = 0;
    }
}

void SdlSound::HaltChannel(int channel) {
    // The finished callback runs inside the halt, on this thread.
    Mix_HaltChannel(channel);
    Reap();
}

int SdlSound::FreeEffectChannel() {
    // Only a channel that has been reaped is free: one that ended but whose
    // end is not yet taken still holds its chunk.
    for (int ch = 1; ch < ChannelCount; ++ch)
        if (!Channels[ch].Chunk && !Mix_Playing(ch)) return ch;
    const int oldest = Mix_GroupOldest(EffectGroup);
    if (oldest < 1) return -1;
    HaltChannel(oldest);
    return Channels[oldest].Chunk ? -1 : oldest;
}

void SdlSound::PlayOnChannel(int channel, Mix_Chunk* chunk, ChunkPtr owned, int volume, bool loop,
                             std::string_view name) {
    ChannelState& c = Channels[channel];
    c.Owned = std::move(owned);
    c.Chunk = chunk;
    c.PlayVolume = Clamp100(volume);
    c.Looping = loop;
    c.Name = name;
    ApplyVolume(channel);
    if (Mix_PlayChannel(channel, chunk, loop ? -1 : 0) != channel) {
        c.Owned.reset();
        c.Chunk = nullptr;
        c.Name.clear();
    }
}

void SdlSound::ApplyVolume(int channel) {
    const ChannelState& c = Channels[channel];
    if (channel == VoiceChannel) Mix_Volume(channel, MixerVolume(c.PlayVolume, VoiceVolume));
    else Mix_Volume(channel, WavOn ? MixerVolume(c.PlayVolume, WavVolume) : 0);
}

void SdlSound::ApplyMusicGain() {
    std::lock_guard<std::mutex> lock(MusicLock);
    MusicGain = WsmOn ? Clamp100(WsmVolume) / 100.0 : 0.0;
}

// -- music --

bool SdlSound::VL_LoadWSM(std::string_view path) {
    StopMusic();
    BankPath = path;
    // An empty or missing bank leaves the music silent; the start goes on.
    Bank = LoadMusicBank(path);
    return Bank.has_value();
}

void SdlSound::StopMusic() {
    std::unique_ptr<MusicStream> old;
    std::lock_guard<std::mutex> lock(MusicLock);
    ++Generation;
    old = std::move(Track);
    TrackNumber = 0;
    Decoding = false;
    PendingFade.reset();
}

struct SdlSound::DecodeJob {
    SdlSound* Sound;
    std::uint32_t Generation;
    std::string Path;
    MusicBankTrack Entry;
    int FadeStep;
};

int SdlSound::DecodeMain(void* job) {
    const std::unique_ptr<DecodeJob> j(static_cast<DecodeJob*>(job));
    j->Sound->DecodeTrack(j->Generation, j->Path, j->Entry, j->FadeStep);
    return 0;
}

void SdlSound::JoinDecoder() {
    if (Decoder) SDL_WaitThread(Decoder, nullptr);
    Decoder = nullptr;
}

void SdlSound::DecodeTrack(std::uint32_t generation, const std::string& path, const MusicBankTrack& entry,
                           int fadeStep) {
    std::uint32_t sourceRate = 0;
    ChunkPtr chunk(LoadChunk(path, entry.Offset, entry.Size, &sourceRate));
    std::unique_ptr<MusicStream> stream;
    // A stream that decodes to nothing (a damaged one can) plays nothing.
    if (chunk && chunk->abuf && chunk->alen >= 4) {
        std::vector<std::int16_t> frames(chunk->alen / sizeof(std::int16_t));
        std::memcpy(frames.data(), chunk->abuf, frames.size() * sizeof(std::int16_t));
        chunk.reset();
        stream = std::make_unique<MusicStream>(std::move(frames), OutputRate,
                                               ConvertFrames(entry.LoopStart, sourceRate, OutputRate),
                                               ConvertFrames(entry.LoopEnd, sourceRate, OutputRate));
        if (fadeStep != 0) stream->SetFade(SoundFade(0, 100, fadeStep));
    }
    std::lock_guard<std::mutex> lock(MusicLock);
    // Stopped or replaced meanwhile: the stream goes with this thread.
    if (generation != Generation) return;
    Decoding = false;
    if (!stream) {
        TrackNumber = 0;
        return;
    }
    if (PendingFade) stream->SetFade(*PendingFade);
    PendingFade.reset();
    Track = std::move(stream);
}

void SdlSound::StartTrack(int track, int fadeStep) {
    Reap();
    const MusicBankTrack* entry = Open && Bank ? Bank->Find(track) : nullptr;
    StopMusic();
    if (!entry) return;
    // One decode at a time; a change of track while one runs waits for it.
    JoinDecoder();
    std::uint32_t generation = 0;
    {
        std::lock_guard<std::mutex> lock(MusicLock);
        TrackNumber = track;
        Decoding = true;
        generation = Generation;
    }
    auto job = std::make_unique<DecodeJob>(DecodeJob{this, generation, BankPath, *entry, fadeStep});
    Decoder = SDL_CreateThread(DecodeMain, "pelmira-music", job.get());
    if (Decoder) job.release();
    else DecodeTrack(generation, BankPath, *entry, fadeStep);
}

bool SdlSound::GoesOn(int track) {
    // The track that plays goes on where it is, at full level.
    std::lock_guard<std::mutex> lock(MusicLock);
    if (track == 0 || track != TrackNumber || !(Decoding || (Track && !Track->FadingOut()))) return false;
    if (Track) Track->SetFade(SoundFade(100, 100, 0));
    PendingFade.reset();
    return true;
}

void SdlSound::VL_PlayWSM(int track) {
    Reap();
    if (!GoesOn(track)) StartTrack(track, 0);
}

void SdlSound::VL_FadeInWSM(int track, int step) {
    Reap();
    // A step of 0 or below ends the fade at once: the track starts at full level.
    if (!GoesOn(track)) StartTrack(track, step);
}

void SdlSound::VL_FadeWSM(int from, int to, int step) {
    Reap();
    const SoundFade fade(from, to, step);
    bool stop = false;
    {
        std::lock_guard<std::mutex> lock(MusicLock);
        if (Track) Track->SetFade(fade);
        // A fade-out of a track that has not begun to sound ends it now.
        else if (Decoding && fade.EndsSilent()) stop = true;
        else if (Decoding) PendingFade = fade;
    }
    if (stop) StopMusic();
    ReapMusic();
}

void SdlSound::VL_StopWSM() {
    Reap();
    StopMusic();
}

int SdlSound::VL_GetWSMPlaying() {
    Reap();
    std::lock_guard<std::mutex> lock(MusicLock);
    if (Decoding) return TrackNumber;
    return Track && !Track->FadingOut() ? TrackNumber : 0;
}

void SdlSound::VL_SetWSMVolume(int volume) {
    WsmVolume = Clamp100(volume);
    ApplyMusicGain();
}

void SdlSound::VL_SetWSMEnabled(int on) {
    // Switched off, the track goes on muted, so switching on resumes it.
    WsmOn = on != 0;
    ApplyMusicGain();
}

SdlSound::MusicInfo SdlSound::Music() {
    Reap();
    std::lock_guard<std::mutex> lock(MusicLock);
    MusicInfo info;
    if (!Track) return info;
    info.Track = TrackNumber;
    info.Position = Track->Position();
    info.FramesRendered = Track->FramesRendered();
    info.LoopStart = Track->LoopStart();
    info.LoopEnd = Track->LoopEnd();
    info.Level = static_cast<int>(Track->Level() + 0.5);
    return info;
}

// -- effects --

bool SdlSound::VL_LoadStaticWav(std::string_view path, std::int32_t offset, std::int32_t size,
                                std::string_view alias) {
    Reap();
    if (!Open) return false;
    ChunkPtr chunk(LoadChunk(path, offset, size));
    if (!chunk) return false;
    if (auto it = Aliases.find(alias); it != Aliases.end()) {
        // Channels still playing the old chunk stop before it goes.
        for (int ch = 1; ch < ChannelCount; ++ch)
            if (Channels[ch].Chunk == it->second.get()) HaltChannel(ch);
        it->second = std::move(chunk);
    } else {
        Aliases.emplace(std::string(alias), std::move(chunk));
    }
    return true;
}

void SdlSound::VL_PlayStaticWav(std::string_view alias, int volume) {
    Reap();
    if (!Open || !WavOn) return;
    const auto it = Aliases.find(alias);
    if (it == Aliases.end()) return;
    const int ch = FreeEffectChannel();
    if (ch < 0) return;
    PlayOnChannel(ch, it->second.get(), nullptr, volume, false, {});
}

void SdlSound::VL_PlayWav(std::string_view path, std::string_view name, std::int32_t offset,
                          std::int32_t size, int volume, int flag) {
    Reap();
    if (!Open || !WavOn) return;
    ChunkPtr chunk(LoadChunk(path, offset, size));
    if (!chunk) return;
    const int ch = FreeEffectChannel();
    if (ch < 0) return;
    Mix_Chunk* raw = chunk.get();
    PlayOnChannel(ch, raw, std::move(chunk), volume, flag == SoundLoopFlag, name);
}

void SdlSound::VL_FadeOutWav(std::string_view name, int from, int to, int step) {
    Reap();
    if (!Open || name.empty()) return;
    const SoundFade fade(from, to, step);
    for (int ch = 1; ch < ChannelCount; ++ch) {
        if (!Channels[ch].Chunk || Channels[ch].Name != name || !Mix_Playing(ch)) continue;
        if (fade.EndsSilent() && fade.DurationMs() == 0) {
            HaltChannel(ch);
            continue;
        }
        // Registering and unregistering take the mixer's lock, so the
        // effect never sees the fade half-written.
        Mix_UnregisterEffect(ch, FadeEffect);
        Fades[ch] = SoundChannelFade{fade, 0};
        Mix_RegisterEffect(ch, FadeEffect, nullptr, &Fades[ch]);
        if (fade.EndsSilent()) Mix_ExpireChannel(ch, static_cast<int>(fade.DurationMs()));
    }
}

void SdlSound::VL_StopWavAll() {
    Reap();
    if (!Open) return;
    Mix_HaltGroup(EffectGroup);
    Reap();
}

void SdlSound::VL_SetWavVolume(int volume) {
    WavVolume = Clamp100(volume);
    if (!Open) return;
    for (int ch = 1; ch < ChannelCount; ++ch) ApplyVolume(ch);
}

void SdlSound::VL_SetWavEnabled(int on) {
    // Effects that play are muted, not stopped: a looping one sounds again
    // when effects are switched back on.
    WavOn = on != 0;
    if (!Open) return;
    for (int ch = 1; ch < ChannelCount; ++ch) ApplyVolume(ch);
}

int SdlSound::VL_GetWavEnabled() { return WavOn ? 1 : 0; }

// -- voices --

void SdlSound::VL_PlayVoice(std::string_view path, std::int32_t offset, std::int32_t size, int volume) {
    Reap();
    if (!Open) return;
    HaltChannel(VoiceChannel);
    if (!VoicesOn) return;
    ChunkPtr chunk(LoadChunk(path, offset, size));
    if (!chunk) return;
    Mix_Chunk* raw = chunk.get();
    PlayOnChannel(VoiceChannel, raw, std::move(chunk), volume, false, {});
}

void SdlSound::VL_StopVoice() {
    Reap();
    if (Open) HaltChannel(VoiceChannel);
}

int SdlSound::VL_IsVoicePlaying() {
    Reap();
    // The mixer marks the channel playing inside Mix_PlayChannel, so a voice
    // counts from the moment VL_PlayVoice returns.
    return Open && VoicesOn && Mix_Playing(VoiceChannel) ? 1 : 0;
}

void SdlSound::VL_SetVoiceVolume(int volume) {
    VoiceVolume = Clamp100(volume);
    if (Open) ApplyVolume(VoiceChannel);
}

void SdlSound::VL_SetVoiceEnabled(int on) {
    VoicesOn = on != 0;
    if (Open && !VoicesOn) HaltChannel(VoiceChannel);
}

int SdlSound::VL_GetVoiceEnabled() { return VoicesOn ? 1 : 0; }

SdlSound::ChannelInfo SdlSound::Channel(int channel) {
    Reap();
    ChannelInfo info;
    if (!Open || channel < 0 || channel >= ChannelCount) return info;
    info.Playing = Mix_Playing(channel) != 0;
    info.MixerVolume = Mix_Volume(channel, -1);
    info.Looping = Channels[channel].Looping;
    info.Name = Channels[channel].Name;
    return info;
}

} // namespace platform
