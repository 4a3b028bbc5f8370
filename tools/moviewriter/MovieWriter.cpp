/*
 * Encodes frames and optional sound held in memory into one AVI file through FFmpeg. The input is
 * checked first, then encoders and streams are set up, the file is opened and its header written,
 * and after that the video and the sound are encoded one after the other. Encoded packets pass
 * through Drain into the muxer. A Writer owns the FFmpeg objects, so a failing step can simply
 * return its reason.
 */
#include "tools/moviewriter/MovieWriter.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cstring>
#include <memory>

namespace moviewriter {

namespace {

// Holds the FFmpeg objects of one movie, so that an early return releases whatever has been
// created so far. The pointers start null, and the freeing calls accept null.
struct Writer
{
    AVFormatContext* format = nullptr;
    AVCodecContext* video = nullptr;
    AVCodecContext* audio = nullptr;
    // Both streams belong to the format context and are freed with it, so the destructor leaves
    // them alone.
    AVStream* videoStream = nullptr;
    AVStream* audioStream = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
    SwsContext* sws = nullptr;
    bool headerWritten = false;

    ~Writer()
    {
        sws_freeContext(sws);
        av_packet_free(&packet);
        av_frame_free(&frame);
        avcodec_free_context(&video);
        avcodec_free_context(&audio);
        // avformat_free_context does not close the output, so the file has to be closed first,
        // while the context still holds it.
        if (format) {
            if (format->pb)
                avio_closep(&format->pb);
            avformat_free_context(format);
        }
    }

    // Moves the packets the encoder has ready into the file. EAGAIN means it wants another frame,
    // EOF that a flush is complete; both end the loop as success.
    bool Drain(AVCodecContext* codec, AVStream* stream)
    {
        for (;;) {
            const int r = avcodec_receive_packet(codec, packet);
            if (r == AVERROR(EAGAIN) || r == AVERROR_EOF)
                return true;
            if (r < 0)
                return false;
            // The encoder counts in its own time base, while the muxer may have picked another for
            // the stream when the header was written.
            av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
            packet->stream_index = stream->index;
            // The muxer takes over the packet's reference and leaves it blank, so the same packet
            // serves the next turn.
            if (av_interleaved_write_frame(format, packet) < 0)
                return false;
        }
    }
};

bool Fail(std::string* error, const std::string& text)
{
    if (error)
        *error = text;
    return false;
}

} // namespace

bool WriteAvi(const MovieSource& movie, const std::string& path, std::string* error)
{
    if (movie.width <= 0 || movie.height <= 0 || movie.frames.empty() || movie.framesPerSecond <= 0)
        return Fail(error, "a movie needs a size, a rate and frames");
    // The cast makes the product a size_t; 640 x 480 gives 921600 bytes. sws_scale relies on each
    // frame having this size.
    const size_t frameBytes = static_cast<size_t>(movie.width) * movie.height * 3;
    for (const auto& f : movie.frames)
        if (f.size() != frameBytes)
            return Fail(error, "a frame does not have the movie's size");

    Writer w;
    if (avformat_alloc_output_context2(&w.format, nullptr, "avi", path.c_str()) < 0 || !w.format)
        return Fail(error, "no AVI muxer");

    const AVCodec* vcodec = avcodec_find_encoder(AV_CODEC_ID_ZMBV);
    if (!vcodec)
        return Fail(error, "no ZMBV encoder");
    w.videoStream = avformat_new_stream(w.format, nullptr);
    w.video = avcodec_alloc_context3(vcodec);
    w.frame = av_frame_alloc();
    w.packet = av_packet_alloc();
    if (!w.videoStream || !w.video || !w.frame || !w.packet)
        return Fail(error, "out of memory");
    w.video->width = movie.width;
    w.video->height = movie.height;
    // One tick is one frame, so a frame's index serves as its timestamp.
    w.video->time_base = AVRational{1, movie.framesPerSecond};
    w.video->framerate = AVRational{movie.framesPerSecond, 1};
    w.video->pix_fmt = AV_PIX_FMT_BGR0;
    w.video->gop_size = std::max(1, movie.keyframeInterval);
    // The flag has to be set before avcodec_open2, which decides where the codec's headers go.
    if (w.format->oformat->flags & AVFMT_GLOBALHEADER)
        w.video->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (avcodec_open2(w.video, vcodec, nullptr) < 0 ||
        avcodec_parameters_from_context(w.videoStream->codecpar, w.video) < 0)
        return Fail(error, "the video encoder refused the movie");
    w.videoStream->time_base = w.video->time_base;

    if (!movie.sound.empty()) {
        const AVCodec* acodec = avcodec_find_encoder(AV_CODEC_ID_PCM_S16LE);
        w.audioStream = avformat_new_stream(w.format, nullptr);
        w.audio = acodec ? avcodec_alloc_context3(acodec) : nullptr;
        if (!w.audioStream || !w.audio)
            return Fail(error, "no PCM encoder");
        w.audio->sample_fmt = AV_SAMPLE_FMT_S16;
        w.audio->sample_rate = movie.soundRate;
        av_channel_layout_default(&w.audio->ch_layout, 1);
        w.audio->time_base = AVRational{1, movie.soundRate};
        if (avcodec_open2(w.audio, acodec, nullptr) < 0 ||
            avcodec_parameters_from_context(w.audioStream->codecpar, w.audio) < 0)
            return Fail(error, "the sound encoder refused the sound");
        w.audioStream->time_base = w.audio->time_base;
    }

    // Opening truncates an existing file, so it waits until the encoders have accepted the movie.
    if (avio_open(&w.format->pb, path.c_str(), AVIO_FLAG_WRITE) < 0)
        return Fail(error, "cannot write " + path);
    if (avformat_write_header(w.format, nullptr) < 0)
        return Fail(error, "cannot write the AVI header");

    w.frame->format = AV_PIX_FMT_BGR0;
    w.frame->width = movie.width;
    w.frame->height = movie.height;
    if (av_frame_get_buffer(w.frame, 0) < 0)
        return Fail(error, "out of memory");
    w.sws = sws_getContext(movie.width, movie.height, AV_PIX_FMT_BGR24, movie.width, movie.height,
                           AV_PIX_FMT_BGR0, SWS_POINT, nullptr, nullptr, nullptr);
    if (!w.sws)
        return Fail(error, "no pixel converter");
    int64_t pts = 0;
    for (const auto& f : movie.frames) {
        // The encoder may still refer to the previous frame's buffer; this gives the frame one of
        // its own before it is overwritten.
        if (av_frame_make_writable(w.frame) < 0)
            return Fail(error, "out of memory");
        const uint8_t* src[4] = {f.data(), nullptr, nullptr, nullptr};
        const int srcStride[4] = {movie.width * 3, 0, 0, 0};
        sws_scale(w.sws, src, srcStride, 0, movie.height, w.frame->data, w.frame->linesize);
        w.frame->pts = pts++;
        if (avcodec_send_frame(w.video, w.frame) < 0 || !w.Drain(w.video, w.videoStream))
            return Fail(error, "the video encoder failed");
    }
    // A null frame starts the flush, after which Drain runs until EOF.
    avcodec_send_frame(w.video, nullptr);
    if (!w.Drain(w.video, w.videoStream))
        return Fail(error, "the video encoder failed");

    if (w.audio) {
        AVFrame* a = av_frame_alloc();
        std::unique_ptr<AVFrame, void (*)(AVFrame*)> hold(a, [](AVFrame* p) { av_frame_free(&p); });
        // A frame size of 0 means that the encoder takes any number of samples. With 1024, a sound
        // of 2500 samples goes out as 1024, 1024 and 452.
        const int chunk = w.audio->frame_size > 0 ? w.audio->frame_size : 1024;
        for (size_t at = 0; at < movie.sound.size(); at += chunk) {
            const int n = static_cast<int>(std::min<size_t>(chunk, movie.sound.size() - at));
            // Unreferencing also resets the frame's fields, so they are set again before a new
            // buffer is requested.
            av_frame_unref(a);
            a->format = AV_SAMPLE_FMT_S16;
            a->sample_rate = movie.soundRate;
            av_channel_layout_default(&a->ch_layout, 1);
            a->nb_samples = n;
            if (av_frame_get_buffer(a, 0) < 0)
                return Fail(error, "out of memory");
            std::memcpy(a->data[0], movie.sound.data() + at, static_cast<size_t>(n) * 2);
            // The audio time base is one sample, so the offset is the timestamp.
            a->pts = static_cast<int64_t>(at);
            if (avcodec_send_frame(w.audio, a) < 0 || !w.Drain(w.audio, w.audioStream))
                return Fail(error, "the sound encoder failed");
        }
        avcodec_send_frame(w.audio, nullptr);
        if (!w.Drain(w.audio, w.audioStream))
            return Fail(error, "the sound encoder failed");
    }
    if (av_write_trailer(w.format) < 0)
        return Fail(error, "cannot finish the AVI file");
    return true;
}

} // namespace moviewriter
