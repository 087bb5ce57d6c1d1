/*
 * Encodes drawn pictures and optional stereo samples into one MPEG file through FFmpeg. AddStream
 * opens an encoder and its stream for each kind of data, and only then are the file opened and the
 * header written. The main loop feeds whichever stream is behind through Encode, which passes
 * finished packets to the muxer. At the end both encoders are drained before the trailer is
 * written. The first failure returns false, and the owning pointers release what was built so far.
 */
#include "platform/MpegWriter.h"

#include "platform/FfmpegPtr.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cstring>
#include <memory>

namespace platform {
namespace {

// Freeing a format context does not close its file, so the file is closed first. pb is still null
// when setup failed before avio_open.
struct OutputFree {
    void operator()(AVFormatContext* f) const {
        if (f->pb) avio_closep(&f->pb);
        avformat_free_context(f);
    }
};

constexpr int SampleRate = 44100;

// Stream belongs to the format context and is freed with it; only the encoder is owned here.
struct Output {
    AVStream* Stream = nullptr;
    AvCodecPtr Codec;
};

bool AddStream(AVFormatContext* format, AVCodecID id, Output& out, const MovieSource& source) {
    const AVCodec* codec = avcodec_find_encoder(id);
    if (!codec) return false;
    out.Codec.reset(avcodec_alloc_context3(codec));
    if (!out.Codec) return false;
    AVCodecContext* c = out.Codec.get();
    if (id == AV_CODEC_ID_MPEG1VIDEO) {
        c->width = source.Width;
        c->height = source.Height;
        // One tick is one picture, so a picture's number serves directly as its timestamp.
        c->time_base = AVRational{1, source.FramesPerSecond};
        c->framerate = AVRational{source.FramesPerSecond, 1};
        c->pix_fmt = AV_PIX_FMT_YUV420P;
        c->gop_size = 12;
        c->max_b_frames = 0;
        c->bit_rate = 800000;
    } else {
        c->sample_fmt = AV_SAMPLE_FMT_S16;
        c->sample_rate = SampleRate;
        av_channel_layout_default(&c->ch_layout, 2);
        c->bit_rate = 128000;
        c->time_base = AVRational{1, SampleRate};
    }
    // The encoder reads this flag when it opens, so it must be set before avcodec_open2.
    if (format->oformat->flags & AVFMT_GLOBALHEADER) c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    // One thread: the file comes out the same on every machine.
    c->thread_count = 1;
    if (avcodec_open2(c, codec, nullptr) < 0) return false;
    out.Stream = avformat_new_stream(format, nullptr);
    if (!out.Stream) return false;
    out.Stream->time_base = c->time_base;
    // Copied after opening, because the encoder fills in some of its parameters, such as extra
    // header data, only then.
    return avcodec_parameters_from_context(out.Stream->codecpar, c) >= 0;
}

// Sends a frame (nullptr: the end) and writes every packet that comes out.
bool Encode(AVFormatContext* format, Output& out, AVFrame* frame) {
    if (avcodec_send_frame(out.Codec.get(), frame) < 0) return false;
    AvPacketPtr packet(av_packet_alloc());
    if (!packet) return false;
    for (;;) {
        const int got = avcodec_receive_packet(out.Codec.get(), packet.get());
        // EAGAIN means the encoder wants another frame before it gives more; EOF means it is
        // drained. Both end the loop normally.
        if (got == AVERROR(EAGAIN) || got == AVERROR_EOF) return true;
        if (got < 0) return false;
        // The muxer may replace the stream's time base when the header is written, so timestamps
        // are converted from the encoder's units for each packet.
        av_packet_rescale_ts(packet.get(), out.Codec->time_base, out.Stream->time_base);
        packet->stream_index = out.Stream->index;
        // The call takes over the packet's data and leaves it blank, so the same packet can
        // receive the next one.
        if (av_interleaved_write_frame(format, packet.get()) < 0) return false;
    }
}

} // namespace

bool WriteMpegMovie(const std::string& path, const MovieSource& source) {
    // Both sides must be even because YUV 4:2:0 stores one colour sample for each 2 by 2 block of
    // pixels.
    if (source.Width <= 0 || source.Height <= 0 || source.Width % 2 || source.Height % 2 ||
        source.FramesPerSecond <= 0 || source.PictureCount <= 0 || !source.Picture)
        return false;
    // The muxer's advice on disc standards is of no use here.
    av_log_set_level(AV_LOG_ERROR);
    AVFormatContext* raw = nullptr;
    if (avformat_alloc_output_context2(&raw, nullptr, "mpeg", path.c_str()) < 0 || !raw) return false;
    std::unique_ptr<AVFormatContext, OutputFree> format(raw);

    Output video, audio;
    const bool withSound = !source.Samples.empty();
    if (!AddStream(format.get(), AV_CODEC_ID_MPEG1VIDEO, video, source)) return false;
    if (withSound && !AddStream(format.get(), AV_CODEC_ID_MP2, audio, source)) return false;
    if (avio_open(&format->pb, path.c_str(), AVIO_FLAG_WRITE) < 0) return false;
    if (avformat_write_header(format.get(), nullptr) < 0) return false;

    SwsPtr scale(
        sws_getContext(source.Width, source.Height, AV_PIX_FMT_BGR24, source.Width, source.Height,
                       AV_PIX_FMT_YUV420P, SWS_BICUBIC, nullptr, nullptr, nullptr));
    AvFramePtr picture(av_frame_alloc());
    AvFramePtr sound(av_frame_alloc());
    if (!scale || !picture || !sound) return false;
    picture->format = AV_PIX_FMT_YUV420P;
    picture->width = source.Width;
    picture->height = source.Height;
    if (av_frame_get_buffer(picture.get(), 0) < 0) return false;
    // The encoder sets its block length when it opens: 1152 sample frames for MP2.
    const int soundFrame = withSound ? audio.Codec->frame_size : 0;
    if (withSound) {
        sound->format = AV_SAMPLE_FMT_S16;
        sound->nb_samples = soundFrame;
        sound->sample_rate = SampleRate;
        if (av_channel_layout_copy(&sound->ch_layout, &audio.Codec->ch_layout) < 0) return false;
        if (av_frame_get_buffer(sound.get(), 0) < 0) return false;
    }

    std::vector<std::uint8_t> bgr(static_cast<std::size_t>(source.Width) * source.Height * 3);
    // Two samples, left and right, make one sample frame; an odd last sample is ignored.
    const std::size_t sampleFrames = source.Samples.size() / 2;
    int pictureNo = 0;
    std::size_t soundAt = 0;
    while (pictureNo < source.PictureCount || soundAt < sampleFrames) {
        // Whichever stream is behind goes next, so that the two interleave.
        const bool pictureNext =
            pictureNo < source.PictureCount &&
            (soundAt >= sampleFrames ||
             static_cast<double>(pictureNo) / source.FramesPerSecond <= static_cast<double>(soundAt) / SampleRate);
        if (pictureNext) {
            source.Picture(pictureNo, bgr.data());
            // The encoder may still hold the previous picture's buffer; this gives the frame a
            // fresh one in that case, so that drawing cannot change it.
            if (av_frame_make_writable(picture.get()) < 0) return false;
            const std::uint8_t* rows[1] = {bgr.data()};
            const int strides[1] = {source.Width * 3};
            sws_scale(scale.get(), rows, strides, 0, source.Height, picture->data, picture->linesize);
            picture->pts = pictureNo++;
            if (!Encode(format.get(), video, picture.get())) return false;
        } else {
            if (av_frame_make_writable(sound.get()) < 0) return false;
            const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(soundFrame), sampleFrames - soundAt);
            auto* out = reinterpret_cast<std::int16_t*>(sound->data[0]);
            // The block is always sent full, so a short last one ends in silence. Of 2000 sample
            // frames, the second block copies 848 and leaves 304 at zero.
            std::memset(out, 0, static_cast<std::size_t>(soundFrame) * 2 * sizeof(std::int16_t));
            std::memcpy(out, source.Samples.data() + soundAt * 2, n * 2 * sizeof(std::int16_t));
            sound->pts = static_cast<std::int64_t>(soundAt);
            soundAt += n;
            if (!Encode(format.get(), audio, sound.get())) return false;
        }
    }
    // Encoders may hold back packets, and these must come out before the trailer closes the
    // stream.
    if (!Encode(format.get(), video, nullptr)) return false;
    if (withSound && !Encode(format.get(), audio, nullptr)) return false;
    return av_write_trailer(format.get()) >= 0;
}

} // namespace platform
