#include "platform/FfmpegMovie.h"

#include "platform/FfmpegPtr.h"
#include "platform/Files.h"
#include "platform/MainWindow.h"
#include "platform/SampleStream.h"
#include "platform/Sound.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>

#include <time.h>

namespace platform {
namespace {

// Seconds on the monotonic clock (<chrono> cannot be compiled for the
// code page of the sources).
double WallSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// Pictures decoded ahead of their time. More are kept only while the sound
// runs short, since the decoder must read on to the sound that plays first;
// never more than the hard limit, which bounds the memory.
constexpr std::size_t PicturesAhead = 12;
constexpr std::size_t PicturesHardLimit = 32;
// The sound decoded ahead, in frames, and the level under which the decoder
// reads on although enough pictures wait.
constexpr std::size_t SoundAhead = SampleStream::Rate * 2;
constexpr std::size_t SoundLow = SampleStream::Rate / 4;
// A leading gap of the sound longer than this is not filled with silence.
constexpr double LongestLead = 5.0;

struct Picture {
    double Time = 0;
    std::vector<std::uint8_t> Pixels;  // bottom-up 24-bit rows
};

struct FormatFree {
    void operator()(AVFormatContext* f) const { avformat_close_input(&f); }
};
struct ResampleFree {
    void operator()(SwrContext* s) const { swr_free(&s); }
};

AvCodecPtr OpenDecoder(AVStream* stream) {
    const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
    if (!codec) return nullptr;
    AvCodecPtr c(avcodec_alloc_context3(codec));
    if (!c || avcodec_parameters_to_context(c.get(), stream->codecpar) < 0) return nullptr;
    c->pkt_timebase = stream->time_base;
    if (avcodec_open2(c.get(), codec, nullptr) < 0) return nullptr;
    return c;
}

} // namespace

// What the game's thread and the decoder's share, under Lock.
struct FfmpegMovie::Impl {
    // The decoder's own: FFmpeg's objects, touched by its thread only once
    // it runs.
    std::unique_ptr<AVFormatContext, FormatFree> Format;
    AvCodecPtr Video;
    AvCodecPtr Sound;
    SwsPtr Scale;
    std::unique_ptr<SwrContext, ResampleFree> Resample;
    int VideoIndex = -1;
    int SoundIndex = -1;
    int Width = 0;
    int Height = 0;
    int Stride = 0;
    double StartTime = 0;
    double LastPictureTime = -1;
    bool SoundStarted = false;
    std::vector<std::int16_t> Converted;

    std::mutex Lock;
    std::condition_variable Wake;
    std::deque<Picture> Pictures;
    bool StopAsked = false;
    bool Done = false;    // every picture decoded
    bool Failed = false;  // a read or decoding error

    std::shared_ptr<SampleStream> Samples;
    bool SoundAttached = false;
    std::thread Decoder;

    // The game thread's.
    std::optional<Picture> Current;
    double Started = 0;
    std::optional<double> DrainedAt;
    double DrainedTime = 0;

    bool Open(const std::string& path, int width, int height);
    void Run();
    bool Decode(AVCodecContext* codec, const AVPacket* packet, bool video, AVFrame* frame);
    bool TakePicture(const AVFrame* frame);
    bool TakeSound(const AVFrame* frame);
    bool PushSound(const std::int16_t* frames, std::size_t count);
    // The sound service let go of the stream (it closed): nothing takes the
    // sound any more.
    bool SoundDropped() const { return SoundAttached && Samples.use_count() == 1; }
    bool StopWanted() {
        std::lock_guard<std::mutex> guard(Lock);
        return StopAsked;
    }
};

bool FfmpegMovie::Impl::Open(const std::string& path, int width, int height) {
    AVFormatContext* raw = nullptr;
    if (avformat_open_input(&raw, path.c_str(), nullptr, nullptr) < 0) return false;
    Format.reset(raw);
    if (avformat_find_stream_info(Format.get(), nullptr) < 0) return false;
    VideoIndex = av_find_best_stream(Format.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (VideoIndex < 0) return false;
    Video = OpenDecoder(Format->streams[VideoIndex]);
    if (!Video || Video->width <= 0 || Video->height <= 0) return false;
    SoundIndex = av_find_best_stream(Format.get(), AVMEDIA_TYPE_AUDIO, -1, VideoIndex, nullptr, 0);
    if (SoundIndex >= 0) {
        Sound = OpenDecoder(Format->streams[SoundIndex]);
        AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
        SwrContext* resample = nullptr;
        if (Sound && swr_alloc_set_opts2(&resample, &stereo, AV_SAMPLE_FMT_S16, SampleStream::Rate,
                                         &Sound->ch_layout, Sound->sample_fmt, Sound->sample_rate, 0,
                                         nullptr) >= 0) {
            Resample.reset(resample);
            if (swr_init(resample) < 0) Resample.reset();
        }
        // A movie whose sound cannot be decoded plays silent.
        if (!Resample) {
            Sound.reset();
            SoundIndex = -1;
        }
    }
    Width = width;
    Height = height;
    Stride = (width * 3 + 3) & ~3;
    StartTime = Format->start_time == AV_NOPTS_VALUE ? 0.0 : static_cast<double>(Format->start_time) / AV_TIME_BASE;
    return true;
}

bool FfmpegMovie::Impl::TakePicture(const AVFrame* frame) {
    const AVRational base = Format->streams[VideoIndex]->time_base;
    const std::int64_t stamp = frame->best_effort_timestamp;
    double time = stamp == AV_NOPTS_VALUE ? LastPictureTime : stamp * av_q2d(base) - StartTime;
    if (time <= LastPictureTime) {
        const AVRational rate = av_guess_frame_rate(Format.get(), Format->streams[VideoIndex], nullptr);
        time = LastPictureTime + (rate.num > 0 && rate.den > 0 ? av_q2d(av_inv_q(rate)) : 0.04);
    }
    LastPictureTime = time;

    Scale.reset(sws_getCachedContext(Scale.release(), frame->width, frame->height,
                                     static_cast<AVPixelFormat>(frame->format), Width, Height, AV_PIX_FMT_BGR24,
                                     SWS_BILINEAR, nullptr, nullptr, nullptr));
    if (!Scale) return false;
    Picture picture;
    picture.Time = std::max(time, 0.0);
    picture.Pixels.assign(static_cast<std::size_t>(Stride) * Height, 0);
    // Bottom-up rows: the first row written is the last in memory.
    std::uint8_t* rows[4] = {picture.Pixels.data() + static_cast<std::size_t>(Stride) * (Height - 1), nullptr,
                             nullptr, nullptr};
    const int strides[4] = {-Stride, 0, 0, 0};
    if (sws_scale(Scale.get(), frame->data, frame->linesize, 0, frame->height, rows, strides) != Height)
        return false;

    std::unique_lock<std::mutex> lock(Lock);
    // Pictures wait; read on only while the sound that plays before them
    // runs short. The device drains the sound without a word: look again
    // shortly.
    while (!StopAsked && Pictures.size() >= PicturesAhead &&
           !(Pictures.size() < PicturesHardLimit && SoundAttached && Samples->Queued() < SoundLow))
        Wake.wait_for(lock, std::chrono::milliseconds(5));
    if (StopAsked) return false;
    Pictures.push_back(std::move(picture));
    Wake.notify_all();
    return true;
}

bool FfmpegMovie::Impl::PushSound(const std::int16_t* frames, std::size_t count) {
    if (!SoundAttached) return true;
    while (count > 0) {
        const std::size_t taken = Samples->Push(frames, count);
        frames += taken * SampleStream::Channels;
        count -= taken;
        if (count == 0 || SoundDropped()) break;
        std::unique_lock<std::mutex> lock(Lock);
        // The device takes the sound at its pace and says nothing: look again
        // shortly.
        Wake.wait_for(lock, std::chrono::milliseconds(5), [&] { return StopAsked; });
        if (StopAsked) return false;
    }
    return true;
}

bool FfmpegMovie::Impl::TakeSound(const AVFrame* frame) {
    // Nothing would play it.
    if (!SoundAttached) return true;
    if (!SoundStarted) {
        SoundStarted = true;
        // Sound that begins after the pictures starts after them, so that the
        // clock of the sound played is the movie's.
        const std::int64_t stamp = frame->best_effort_timestamp;
        if (stamp != AV_NOPTS_VALUE) {
            const double lead = stamp * av_q2d(Format->streams[SoundIndex]->time_base) - StartTime;
            if (lead > 0 && lead < LongestLead) {
                const std::vector<std::int16_t> silence(
                    static_cast<std::size_t>(lead * SampleStream::Rate) * SampleStream::Channels, 0);
                if (!PushSound(silence.data(), silence.size() / SampleStream::Channels)) return false;
            }
        }
    }
    const int room = swr_get_out_samples(Resample.get(), frame->nb_samples);
    if (room < 0) return false;
    Converted.resize(static_cast<std::size_t>(room) * SampleStream::Channels);
    std::uint8_t* out[1] = {reinterpret_cast<std::uint8_t*>(Converted.data())};
    const int made = swr_convert(Resample.get(), out, room, const_cast<const std::uint8_t**>(frame->extended_data),
                                 frame->nb_samples);
    if (made < 0) return false;
    return PushSound(Converted.data(), static_cast<std::size_t>(made));
}

bool FfmpegMovie::Impl::Decode(AVCodecContext* codec, const AVPacket* packet, bool video, AVFrame* frame) {
    if (avcodec_send_packet(codec, packet) < 0) return false;
    for (;;) {
        const int got = avcodec_receive_frame(codec, frame);
        if (got == AVERROR(EAGAIN) || got == AVERROR_EOF) return true;
        if (got < 0) return false;
        const bool ok = video ? TakePicture(frame) : TakeSound(frame);
        av_frame_unref(frame);
        if (!ok) return false;
    }
}

void FfmpegMovie::Impl::Run() {
    AvPacketPtr packet(av_packet_alloc());
    AvFramePtr frame(av_frame_alloc());
    bool ok = packet && frame;
    bool ended = false;
    while (ok && !ended && !StopWanted()) {
        const int read = av_read_frame(Format.get(), packet.get());
        if (read == AVERROR_EOF) {
            ended = true;
            break;
        }
        if (read < 0) {
            ok = false;
            break;
        }
        if (packet->stream_index == VideoIndex) ok = Decode(Video.get(), packet.get(), true, frame.get());
        else if (packet->stream_index == SoundIndex) ok = Decode(Sound.get(), packet.get(), false, frame.get());
        av_packet_unref(packet.get());
    }
    // What the decoders hold back comes out at the end.
    if (ok && ended) ok = Decode(Video.get(), nullptr, true, frame.get());
    if (ok && ended && Sound) ok = Decode(Sound.get(), nullptr, false, frame.get());
    if (ok && ended && Resample && SoundAttached) {
        // The resampler's own delay.
        Converted.resize(static_cast<std::size_t>(SampleStream::Rate / 10) * SampleStream::Channels);
        std::uint8_t* out[1] = {reinterpret_cast<std::uint8_t*>(Converted.data())};
        const int made = swr_convert(Resample.get(), out, SampleStream::Rate / 10, nullptr, 0);
        if (made > 0) ok = PushSound(Converted.data(), static_cast<std::size_t>(made));
    }
    if (Samples) Samples->Finish();
    std::lock_guard<std::mutex> guard(Lock);
    if (!StopAsked) {
        Done = ok && ended;
        Failed = !Done;
    }
    Wake.notify_all();
}

int FfmpegMovie::Statistics::Late() const {
    return static_cast<int>(std::count_if(Shown.begin(), Shown.end(),
                                          [](const ShownPicture& p) { return p.ShownAt - p.Time > LateAfter; }));
}

FfmpegMovie::FfmpegMovie(MainWindow& window, Sound& sound) : Window(window), Audio(sound) {}

FfmpegMovie::~FfmpegMovie() { Stop(); }

bool FfmpegMovie::Play(std::string_view path) {
    if (Playing) return false;
    Stop();
    Seen = {};
    const int width = Window.ClientWidth();
    const int height = Window.ClientHeight();
    if (path.empty() || width <= 0 || height <= 0) return false;

    auto self = std::make_unique<Impl>();
    av_log_set_level(AV_LOG_QUIET);
    // A native path is the machine's spelling already; it is never read as
    // Shift-JIS.
    const std::string file = path.front() == '/' ? std::string(path) : ResolveGamePath(path);
    if (!self->Open(file, width, height)) return false;
    if (self->Sound) {
        self->Samples = std::make_shared<SampleStream>(SoundAhead);
        self->SoundAttached = Audio.AttachSampleStream(self->Samples);
    }
    Seen.SoundAttached = self->SoundAttached;
    Impl* impl = self.get();
    Self = std::move(self);
    impl->Decoder = std::thread([impl] { impl->Run(); });

    // The first picture, or the failure, before the answer.
    bool started = false;
    {
        std::unique_lock<std::mutex> lock(impl->Lock);
        impl->Wake.wait(lock, [&] { return !impl->Pictures.empty() || impl->Done || impl->Failed; });
        started = !impl->Pictures.empty() && !impl->Failed;
    }
    if (!started) {
        Stop();
        return false;
    }
    impl->Started = WallSeconds();
    Playing = true;
    return true;
}

double FfmpegMovie::MovieTime() {
    const double now = WallSeconds();
    const double wall = now - Self->Started;
    if (!Self->SoundAttached) return wall;
    const double played = static_cast<double>(Self->Samples->Played()) / SampleStream::Rate;
    if (!Self->Samples->Drained() && !Self->SoundDropped()) return played;
    // The sound is over; the pictures left go on by the wall clock from
    // where it ended.
    if (!Self->DrainedAt) {
        Self->DrainedAt = now;
        Self->DrainedTime = played;
    }
    return Self->DrainedTime + (now - *Self->DrainedAt);
}

void FfmpegMovie::ShowDue() {
    if (!Self) return;
    const double now = MovieTime();
    std::optional<Picture> due;
    int passed = 0;
    {
        std::lock_guard<std::mutex> guard(Self->Lock);
        // The first picture covers the window as the movie starts, although
        // the sound may begin a little before it.
        const bool first = Seen.Shown.empty();
        while (!Self->Pictures.empty() && (Self->Pictures.front().Time <= now || (first && !due))) {
            if (due) ++passed;
            due = std::move(Self->Pictures.front());
            Self->Pictures.pop_front();
        }
        if (due) Self->Wake.notify_all();
    }
    if (!due) return;
    Seen.PassedOver += passed;
    Seen.Shown.push_back({due->Time, now});
    Self->Current = std::move(due);
    ShowCurrentPicture();
}

bool FfmpegMovie::IsPlaying() {
    if (!Playing) return false;
    ShowDue();
    bool failed = false;
    bool picturesOver = false;
    {
        std::lock_guard<std::mutex> guard(Self->Lock);
        failed = Self->Failed;
        picturesOver = Self->Done && Self->Pictures.empty();
    }
    const bool soundOver = !Self->SoundAttached || Self->Samples->Drained() || Self->SoundDropped();
    if (failed || (picturesOver && soundOver)) Playing = false;
    Seen.EndedByError = failed;
    return Playing;
}

void FfmpegMovie::Pause(Clock& clock, std::uint32_t ms) {
    const std::uint32_t start = clock.Milliseconds();
    for (;;) {
        ShowDue();
        const std::uint32_t elapsed = clock.Milliseconds() - start;
        if (elapsed >= ms) break;
        std::uint32_t wait = ms - elapsed;
        if (!Playing || !Self) {
            clock.Sleep(wait);
            break;
        }
        std::optional<double> next;
        {
            std::lock_guard<std::mutex> guard(Self->Lock);
            if (!Self->Pictures.empty()) next = Self->Pictures.front().Time;
        }
        // Until the next picture is due; while none is decoded yet, look
        // again shortly.
        const double ahead = next ? (*next - MovieTime()) * 1000.0 : 5.0;
        wait = std::min<std::uint32_t>(wait, static_cast<std::uint32_t>(std::clamp(ahead, 1.0, 1000.0)));
        clock.Sleep(wait);
    }
}

void FfmpegMovie::Stop() {
    Playing = false;
    if (!Self) return;
    {
        std::lock_guard<std::mutex> guard(Self->Lock);
        Self->StopAsked = true;
    }
    Self->Wake.notify_all();
    if (Self->Decoder.joinable()) Self->Decoder.join();
    if (Self->SoundAttached) Audio.DetachSampleStream();
    Self.reset();
}

void FfmpegMovie::ShowCurrentPicture() {
    if (!Self || !Self->Current) return;
    DibView view;
    view.Width = Self->Width;
    view.Height = Self->Height;
    view.BitCount = 24;
    view.Stride = Self->Stride;
    view.Pixels = Self->Current->Pixels.data();
    Window.DrawDib(0, 0, view);
}

} // namespace platform
