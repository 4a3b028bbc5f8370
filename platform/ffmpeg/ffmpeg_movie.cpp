/*
 * Plays AVI movies through FFmpeg. Opening a file decodes its whole sound track into memory, then
 * hands the demuxer and video decoder to a movie object that decodes pictures on demand. Nothing
 * runs in the background here: the position is worked out from the clock whenever a call runs
 * Advance, which may also end the play and post its notification. Decode then brings the picture
 * for that position into m_bgr, from which it is copied out or scaled and mapped to palette
 * indexes. Sound goes through a mixer of the movie's own, so the host must call Service regularly
 * while a movie plays.
 */
#include "platform/ffmpeg/ffmpeg_movie.h"

#include "platform/clock.h"
#include "platform/files.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/dict.h>
#include <libavutil/imgutils.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cstring>
#include <vector>

namespace platform {

namespace {

// The largest picture taken: the screen is 640 by 480, so nothing real comes
// near it, and a header claiming more would have the decoders allocate frames
// of that size before anything of ours could look at them.
constexpr int kMaxSide = 2048;
// Half the square of the side limit, 2097152 pixels: 2048 x 1024 passes, 2048 x 2048 does not.
constexpr int64_t kMaxPixels = int64_t{kMaxSide} * kMaxSide / 2;
// Caps both the frame count and the decoded index, so that they fit in 32 bits and stay clear of
// kNoFrame.
constexpr uint32_t kMaxFrames = 1000000;
// Frames decoded forward before a seek is cheaper.
constexpr uint32_t kDecodeAhead = 48;
constexpr int64_t kMaxAudioSeconds = 600;
constexpr uint32_t kNoFrame = 0xFFFFFFFF;

struct FormatCloser
{
    // The FFmpeg free functions that take a pointer's address also null it; here that is the
    // deleter's own copy.
    void operator()(AVFormatContext* f) const { avformat_close_input(&f); }
};
struct CodecCloser
{
    void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct FrameFree
{
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct PacketFree
{
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};
struct SwsFree
{
    void operator()(SwsContext* s) const { sws_freeContext(s); }
};
struct SwrFree
{
    void operator()(SwrContext* s) const { swr_free(&s); }
};
using Format = std::unique_ptr<AVFormatContext, FormatCloser>;
using Codec = std::unique_ptr<AVCodecContext, CodecCloser>;
using Frame = std::unique_ptr<AVFrame, FrameFree>;
using Packet = std::unique_ptr<AVPacket, PacketFree>;

Format OpenAvi(const std::string& path)
{
    AVFormatContext* f = nullptr;
    // Naming the demuxer refuses other containers whatever the file is called. A failed open frees
    // the context itself, so f gets an owner only afterwards.
    if (avformat_open_input(&f, path.c_str(), av_find_input_format("avi"), nullptr) < 0)
        return nullptr;
    Format format(f);
    for (unsigned i = 0; i < f->nb_streams; ++i) {
        const AVCodecParameters* par = f->streams[i]->codecpar;
        if (par->codec_type == AVMEDIA_TYPE_VIDEO &&
            (par->width > kMaxSide || par->height > kMaxSide ||
             int64_t{par->width} * par->height > kMaxPixels))
            return nullptr;
    }
    // The probing decoders get the same size limit as ours.
    std::vector<AVDictionary*> options(f->nb_streams, nullptr);
    // avformat_find_stream_info expects one dictionary for each stream present at the call.
    for (AVDictionary*& o : options)
        av_dict_set_int(&o, "max_pixels", kMaxPixels, 0);
    const int found = avformat_find_stream_info(f, options.empty() ? nullptr : options.data());
    // The dictionaries remain ours after the call, so they are freed before its result is looked
    // at.
    for (AVDictionary*& o : options)
        av_dict_free(&o);
    if (found < 0)
        return nullptr;
    return format;
}

Codec OpenDecoder(AVStream* stream)
{
    const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
    if (!codec)
        return nullptr;
    Codec ctx(avcodec_alloc_context3(codec));
    if (!ctx || avcodec_parameters_to_context(ctx.get(), stream->codecpar) < 0)
        return nullptr;
    // Decoding on one thread avoids the extra frames of delay that frame threading brings, so
    // fewer packets are read before a picture comes out.
    ctx->thread_count = 1;
    ctx->max_pixels = kMaxPixels;
    if (avcodec_open2(ctx.get(), codec, nullptr) < 0)
        return nullptr;
    return ctx;
}

// The whole sound track as signed 16-bit samples, one or two channels.
struct Sound
{
    std::vector<int16_t> samples;
    int rate = 0;
    int channels = 0;
};

// Opens the file a second time, so reading the sound to its end does not move the demuxer that
// serves the video. Failures are not reported: without a usable sound stream, out stays empty and
// the movie plays silently.
void DecodeSound(const std::string& path, Sound& out)
{
    Format format = OpenAvi(path);
    if (!format)
        return;
    const int index = av_find_best_stream(format.get(), AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    if (index < 0)
        return;
    AVStream* stream = format->streams[index];
    Codec codec = OpenDecoder(stream);
    if (!codec || codec->sample_rate <= 0 || codec->sample_rate > 192000 ||
        codec->ch_layout.nb_channels <= 0)
        return;
    for (unsigned i = 0; i < format->nb_streams; ++i)
        if (static_cast<int>(i) != index)
            format->streams[i]->discard = AVDISCARD_ALL;

    // Mono stays mono and anything wider is mixed down to two channels. Input and output rates are
    // equal, so the resampler changes only the layout and the sample format.
    const int channels = std::min(codec->ch_layout.nb_channels, 2);
    AVChannelLayout outLayout;
    av_channel_layout_default(&outLayout, channels);
    SwrContext* raw = nullptr;
    if (swr_alloc_set_opts2(&raw, &outLayout, AV_SAMPLE_FMT_S16, codec->sample_rate,
                            &codec->ch_layout, codec->sample_fmt, codec->sample_rate, 0,
                            nullptr) < 0)
        return;
    std::unique_ptr<SwrContext, SwrFree> swr(raw);
    if (swr_init(raw) < 0)
        return;
    // Counted in single values, not sample frames: 600 seconds of 44100 Hz stereo make 52920000.
    const size_t limit = static_cast<size_t>(kMaxAudioSeconds) * codec->sample_rate * channels;

    Packet packet(av_packet_alloc());
    Frame frame(av_frame_alloc());
    if (!packet || !frame)
        return;
    // Takes out all frames the decoder has ready. False means the next one might pass the limit;
    // what was decoded up to then is kept.
    auto drain = [&]() {
        while (avcodec_receive_frame(codec.get(), frame.get()) == 0) {
            // This is an upper bound per channel, so the vector is grown to it and then cut to
            // what was really converted. With stereo and room for 1152, it grows by 2304 values;
            // if 1000 come back, 2000 stay. A negative result, an error, adds nothing.
            const int room = swr_get_out_samples(raw, frame->nb_samples);
            if (room <= 0 || out.samples.size() + static_cast<size_t>(room) * channels > limit)
                return false;
            const size_t at = out.samples.size();
            out.samples.resize(at + static_cast<size_t>(room) * channels);
            uint8_t* dst = reinterpret_cast<uint8_t*>(out.samples.data() + at);
            const int got =
                swr_convert(raw, &dst, room, const_cast<const uint8_t**>(frame->extended_data),
                            frame->nb_samples);
            out.samples.resize(at + static_cast<size_t>(std::max(got, 0)) * channels);
        }
        return true;
    };
    while (av_read_frame(format.get(), packet.get()) >= 0) {
        const bool ours = packet->stream_index == index;
        const bool sent = ours && avcodec_send_packet(codec.get(), packet.get()) >= 0;
        // The decoder holds its own reference to what it was sent, so the packet can be released
        // here, and must be for other streams' packets too, before the next read reuses it.
        av_packet_unref(packet.get());
        if (sent && !drain())
            break;
    }
    // A null packet tells the decoder that the input has ended, which releases the frames it still
    // holds back.
    avcodec_send_packet(codec.get(), nullptr);
    drain();
    out.rate = codec->sample_rate;
    out.channels = channels;
}

class FfmpegMovie final : public Movie
{
public:
    // The initialisers read m_format and not the parameter, which has been moved from by then;
    // this relies on m_format being declared before m_stream. Failed packet or frame allocations
    // are left for Valid to find.
    FfmpegMovie(Format format, Codec codec, int stream, const AudioDeviceFactory& audio,
                Sound sound)
        : m_format(std::move(format)), m_codec(std::move(codec)), m_streamIndex(stream),
          m_stream(m_format->streams[stream]), m_packet(av_packet_alloc()),
          m_frame(av_frame_alloc()), m_sound(std::move(sound)), m_audioFactory(audio)
    {
        for (unsigned i = 0; i < m_format->nb_streams; ++i)
            if (static_cast<int>(i) != stream)
                m_format->streams[i]->discard = AVDISCARD_ALL;
        m_width = m_codec->width;
        m_height = m_codec->height;
        AVRational rate = av_guess_frame_rate(m_format.get(), m_stream, nullptr);
        if (rate.num <= 0 || rate.den <= 0)
            rate = AVRational{15, 1};
        // The exact fraction is kept for timestamp arithmetic, while m_frameRate holds rounded
        // thousandths of a frame per second: 30000/1001 becomes 29970.
        m_rate = rate;
        m_frameRate = static_cast<uint32_t>(
            std::clamp<int64_t>(av_rescale(rate.num, 1000, rate.den), 1, int64_t{1000} * 1000));
        // Tries the stream's own count, then its duration, then the container's. A container
        // duration of 10 seconds at 15 frames a second gives 150. The result is at least 1, so
        // m_frames - 1 cannot wrap and the modulo in Advance has no zero divisor.
        int64_t frames = m_stream->nb_frames;
        if (frames <= 0 && m_stream->duration > 0)
            frames = av_rescale_q(m_stream->duration, m_stream->time_base, av_inv_q(rate));
        if (frames <= 0 && m_format->duration > 0)
            frames = av_rescale_q(m_format->duration, AVRational{1, AV_TIME_BASE}, av_inv_q(rate));
        m_frames = static_cast<uint32_t>(std::clamp<int64_t>(frames, 1, kMaxFrames));
        m_startTs = m_stream->start_time == AV_NOPTS_VALUE ? 0 : m_stream->start_time;
        m_destination = {0, 0, m_width, m_height};
        // A grey ramp stands in until SetPalette supplies real colours.
        for (int i = 0; i < kPaletteSize; ++i)
            m_palette[i] = PaletteEntry{uint8_t(i), uint8_t(i), uint8_t(i), 0};
        m_mapper.SetPalette(m_palette);
    }

    ~FfmpegMovie() override { StopSound(); }

    // Must hold before DecodeFirst, which uses the packet and frame. The size is checked again on
    // the opened decoder, since OpenAvi looked at the header's values before the streams were
    // probed.
    bool Valid() const
    {
        return m_packet && m_frame && m_width > 0 && m_height > 0 && m_width <= kMaxSide &&
               m_height <= kMaxSide && int64_t{m_width} * m_height <= kMaxPixels;
    }

    // The first frame decodes, or the file is no movie of ours.
    bool DecodeFirst() { return Decode(0) && m_current == 0; }

    int Width() const override { return m_width; }
    int Height() const override { return m_height; }
    uint32_t FrameCount() const override { return m_frames; }
    uint32_t FrameRate() const override { return m_frameRate; }

    // Asking for the position can itself end a play that has run out and post its notification.
    uint32_t Position() override
    {
        Advance();
        return m_position;
    }

    uint32_t Seek(uint32_t frame) override
    {
        // The play stops before the range check, so a seek to a frame out of range also ends it
        // and reports it aborted.
        Halt(MCI_NOTIFY_ABORTED);
        if (frame >= m_frames)
            return MCIERR_OUTOFRANGE;
        m_position = frame;
        return Decode(frame) ? MCIERR_NONE : MCIERR_INVALID_FILE;
    }

    uint32_t SetSpeed(uint32_t thousandths) override
    {
        // The time played so far is settled at the old speed and the clock rebased before the new
        // speed is stored. Otherwise 10 seconds at 15 frames a second, frame 150, would jump to
        // 300 when the speed doubles. Speed 0 holds the position and silences the sound.
        Advance();
        Restart();
        m_speed = thousandths;
        if (m_playing)
            StartSound();
        return MCIERR_NONE;
    }

    uint32_t Play(bool reverse, bool repeat, WindowId notify, uint16_t deviceId) override
    {
        // A play that has already run out by the clock is reported successful here, not
        // superseded. Halt has to come before the new notify window is stored, or the old play's
        // message would go to the new window.
        Advance();
        if (m_playing)
            Halt(MCI_NOTIFY_SUPERSEDED);
        m_playing = true;
        m_reverse = reverse;
        m_repeat = repeat;
        m_notify = notify;
        m_deviceId = deviceId;
        Restart();
        StartSound();
        return MCIERR_NONE;
    }

    uint32_t Stop() override
    {
        // Lets a play whose time is up finish as successful before the rest is treated as aborted.
        Advance();
        Halt(MCI_NOTIFY_ABORTED);
        return MCIERR_NONE;
    }

    // Does not look at the clock: it gives the state as of the last call that ran Advance.
    bool IsPlaying() const override { return m_playing; }

    void SetDestination(const MovieRect& rect) override { m_destination = rect; }
    MovieRect Destination() const override { return m_destination; }
    void SetVideo(bool on) override { m_video = on; }
    bool IsVideoOn() const override { return m_video; }

    void SetPalette(const PaletteEntry* entries) override
    {
        if (!entries)
            return;
        std::copy(entries, entries + kPaletteSize, m_palette);
        m_mapper.SetPalette(m_palette);
    }

    // Hands out a copy of the picture at the movie's own size, top row first, 3 bytes a pixel in
    // blue, green, red order without row padding.
    uint32_t GetFrame(std::vector<uint8_t>& bgr) override
    {
        Advance();
        if (!Decode(m_position))
            return MCIERR_INVALID_FILE;
        bgr = m_bgr;
        return MCIERR_NONE;
    }

    uint32_t Show(Display& display) override
    {
        Advance();
        if (!Decode(m_position))
            return MCIERR_INVALID_FILE;
        // The destination may differ in size from the movie. An empty one counts as success and
        // draws nothing.
        const int w = m_destination.Width(), h = m_destination.Height();
        if (w <= 0 || h <= 0)
            return MCIERR_NONE;
        m_indexed.resize(static_cast<size_t>(w) * h);
        for (int y = 0; y < h; ++y) {
            // Picks the nearest source row at or above the scaled position: with 240 rows shown on
            // 480, output row 5 takes row 2. As y is below h, the result stays below m_height;
            // columns work the same way.
            const uint8_t* row = m_bgr.data() + static_cast<size_t>(y * m_height / h) * m_width * 3;
            uint8_t* out = m_indexed.data() + static_cast<size_t>(y) * w;
            for (int x = 0; x < w; ++x) {
                const uint8_t* p = row + static_cast<size_t>(x * m_width / w) * 3;
                out[x] = m_mapper.Map(p[0], p[1], p[2]);
            }
        }
        IndexedPixels pixels{m_indexed.data(), w, h, w};
        display.Present(pixels, 0, 0, w, h, m_destination.left, m_destination.top);
        // Remembered so that Service draws again only once the position has moved.
        m_shown = m_position;
        return MCIERR_NONE;
    }

    void Service() override
    {
        Advance();
        if (m_mixer)
            m_mixer->Serve();
        if (m_video && m_shown != m_position && m_playing)
            if (Display* display = GetDisplay())
                Show(*display);
    }

private:
    // Where the clock says a playing movie is now; the end of a play that
    // does not repeat stops it there and tells the notify window.
    void Advance()
    {
        if (!m_playing)
            return;
        const uint32_t now = GetClock().Milliseconds();
        // The subtraction is done in 32 bits before widening, so a clock that wraps does no harm:
        // from 0xFFFFFF00 to 0x100 is 512 ms.
        const uint64_t elapsed = now - m_startMs;
        // Milliseconds, thousandths of a frame per second and thousandths of normal speed each
        // bring a factor of 1000, hence the divisor. 2000 ms at 15000 and speed 1000 give 30
        // frames.
        const uint64_t moved = elapsed * m_frameRate * m_speed / 1000000000ULL;
        const int64_t start = m_startFrame;
        int64_t pos =
            m_reverse ? start - static_cast<int64_t>(moved) : start + static_cast<int64_t>(moved);
        const int64_t count = m_frames;
        if (pos >= 0 && pos < count) {
            m_position = static_cast<uint32_t>(pos);
            return;
        }
        if (m_repeat) {
            // The remainder of a negative number is negative in C++, so count is added before the
            // second modulo. With 100 frames, position 250 becomes 50 and -1 becomes 99.
            const int64_t wrapped = ((pos % count) + count) % count;
            // The sound starts again with every pass forwards.
            const uint64_t passes =
                static_cast<uint64_t>(m_reverse ? (count - 1 - pos) / count : pos / count);
            // With 100 frames, position 250 is in pass 2, and in reverse -1 to -100 are pass 1.
            // The sound starts at the wrapped frame, not at 0, so it stays in step when the wrap
            // is noticed late.
            if (passes != m_soundPass) {
                m_soundPass = passes;
                if (!m_reverse)
                    StartSoundAt(static_cast<uint32_t>(wrapped));
            }
            m_position = static_cast<uint32_t>(wrapped);
            return;
        }
        // The movie rests on its last frame in play direction, the first one when reversed.
        m_position = m_reverse ? 0 : m_frames - 1;
        Halt(MCI_NOTIFY_SUCCESSFUL);
    }

    // The clock counts from the current frame again.
    void Restart()
    {
        m_startFrame = m_position;
        m_startMs = GetClock().Milliseconds();
        // The starting frame lies inside the movie, so counting begins in pass 0 again.
        m_soundPass = 0;
    }

    void Halt(uintptr_t code)
    {
        // Returning when nothing plays keeps the notification to one at most for each play,
        // however often Halt is called.
        if (!m_playing)
            return;
        m_playing = false;
        StopSound();
        // kAnyWindow means that no window asked to be told. The message carries the reason in
        // wParam and the device id in lParam.
        if (m_notify != kAnyWindow)
            if (EventQueue* queue = GetEventQueue())
                queue->Post(m_notify, MM_MCINOTIFY, code, m_deviceId);
        m_notify = kAnyWindow;
    }

    void StartSound() { StartSoundAt(m_position); }

    // Plays the track from the point that belongs to the given frame, ending what sounded before.
    // Reverse play, speed 0 and a movie without sound stay silent. The mixer is built at the first
    // audible play and kept, with its sample, for later ones.
    void StartSoundAt(uint32_t frame)
    {
        StopSound();
        if (m_sound.samples.empty() || m_reverse || m_speed == 0)
            return;
        if (!m_mixer) {
            m_mixer = std::make_unique<AudioSystem>(m_audioFactory, true, 1);
            m_mixer->Startup();
            AudioFormat f;
            f.rate = static_cast<uint32_t>(m_sound.rate);
            f.channels = static_cast<uint16_t>(m_sound.channels);
            f.bits = 16;
            if (!m_mixer->OpenOutput(f))
                return;
        }
        if (!m_sample)
            m_sample = m_mixer->AllocateSample();
        if (!m_sample)
            return;
        m_mixer->InitSample(m_sample);
        m_mixer->SetSampleType(m_sample, m_sound.channels == 2 ? kSampleStereo16 : kSampleMono16,
                               kSampleSigned);
        m_mixer->SetSampleAddress(m_sample, m_sound.samples.data(),
                                  m_sound.samples.size() * sizeof(int16_t));
        // Speed is applied by scaling the playback rate, so the pitch moves with it: 22050 Hz at
        // speed 2000 plays at 44100.
        m_mixer->SetSamplePlaybackRate(
            m_sample, static_cast<uint32_t>(uint64_t(m_sound.rate) * m_speed / 1000));
        m_mixer->StartSample(m_sample);
        // The factor 1000 cancels the thousandths in m_frameRate. Frame 30 at 15000 with 22050 Hz
        // is sample frame 44100, or byte 176400 in 16-bit stereo. The cap puts a frame beyond a
        // shorter sound track at the track's end.
        const uint64_t sampleFrame = uint64_t(frame) * m_sound.rate * 1000 / m_frameRate;
        m_mixer->SetSamplePosition(m_sample, static_cast<uint32_t>(std::min<uint64_t>(
                                                 sampleFrame * m_sound.channels * sizeof(int16_t),
                                                 m_sound.samples.size() * sizeof(int16_t))));
    }

    void StopSound()
    {
        if (m_mixer && m_sample)
            m_mixer->EndSample(m_sample);
    }

    // Turns a decoded frame's timestamp into a frame number counted from the stream's start. A
    // frame without any timestamp counts as the one after the last decoded, or as 0 right after a
    // seek.
    int64_t FrameOf(const AVFrame* f) const
    {
        int64_t ts = f->best_effort_timestamp;
        if (ts == AV_NOPTS_VALUE)
            ts = f->pts;
        if (ts == AV_NOPTS_VALUE)
            return m_decoded == kNoFrame ? 0 : int64_t(m_decoded) + 1;
        // Rounding to nearest absorbs coarse time bases: 133 ms at 15 frames a second is 1.995 and
        // must become frame 2, not 1.
        return av_rescale_q_rnd(ts - m_startTs, m_stream->time_base, av_inv_q(m_rate),
                                static_cast<AVRounding>(AV_ROUND_NEAR_INF));
    }

    bool Convert(const AVFrame* f)
    {
        // m_bgr and the scaling in Show are laid out for the size found at opening, so a frame
        // that changes size midway is refused.
        if (f->width != m_width || f->height != m_height)
            return false;
        const AVPixelFormat fmt = static_cast<AVPixelFormat>(f->format);
        // The scaler is kept between frames and rebuilt only when the decoder's pixel format
        // changes. Source and target sizes are equal, so it converts colours without resizing.
        if (!m_sws || fmt != m_swsFormat) {
            m_sws.reset(sws_getContext(m_width, m_height, fmt, m_width, m_height, AV_PIX_FMT_BGR24,
                                       SWS_POINT, nullptr, nullptr, nullptr));
            m_swsFormat = fmt;
            if (!m_sws)
                return false;
        }
        m_bgr.assign(static_cast<size_t>(m_width) * m_height * 3, 0);
        uint8_t* dst[4] = {m_bgr.data(), nullptr, nullptr, nullptr};
        int stride[4] = {m_width * 3, 0, 0, 0};
        return sws_scale(m_sws.get(), f->data, f->linesize, 0, m_height, dst, stride) == m_height;
    }

    // Makes frame `target` the current one, decoding forward from the
    // keyframe before it when it is not just ahead.
    bool Decode(uint32_t target)
    {
        if (target == m_current && !m_bgr.empty())
            return true;
        // The decoder only runs forward. With frame 100 decoded last, targets 101 to 148 are
        // reached by decoding on; 100 and below, or 149 and above, need a seek.
        if (m_decoded == kNoFrame || target <= m_decoded || target > m_decoded + kDecodeAhead) {
            const int64_t ts =
                m_startTs + av_rescale_q(target, av_inv_q(m_rate), m_stream->time_base);
            // The flag asks for a keyframe at or before the time, since decoding has to begin at
            // one. If that fails, the start of the stream is tried.
            if (av_seek_frame(m_format.get(), m_streamIndex, ts, AVSEEK_FLAG_BACKWARD) < 0 &&
                av_seek_frame(m_format.get(), m_streamIndex, m_startTs, AVSEEK_FLAG_BACKWARD) < 0)
                return false;
            // Drops frames buffered from before the seek, and lets a decoder that was already told
            // the input had ended take packets again.
            avcodec_flush_buffers(m_codec.get());
            m_decoded = kNoFrame;
            m_eof = false;
        }
        for (;;) {
            while (avcodec_receive_frame(m_codec.get(), m_frame.get()) == 0) {
                const int64_t index = FrameOf(m_frame.get());
                m_decoded = static_cast<uint32_t>(std::clamp<int64_t>(index, 0, kMaxFrames));
                // When the file skips the wanted number, the next frame stands for it. If 12
                // follows 9 and the target is 10, frame 12 is shown as 10 and m_decoded becomes
                // 12, so asking for 11 afterwards seeks back.
                if (index >= target) {
                    const bool ok = Convert(m_frame.get());
                    av_frame_unref(m_frame.get());
                    if (!ok)
                        return false;
                    m_current = target;
                    return true;
                }
                // Keeps the last frame before the target for a file that
                // ends early.
                Convert(m_frame.get());
                av_frame_unref(m_frame.get());
            }
            // Reached once the decoder has given up its last frame. The picture kept in m_bgr then
            // stands for the target, so a header that claims 100 frames for a file of 90 still
            // shows something for the rest.
            if (m_eof) {
                if (m_bgr.empty())
                    return false;
                m_current = target;
                return true;
            }
            const int read = av_read_frame(m_format.get(), m_packet.get());
            if (read < 0) {
                // A read error is treated like the end of the file. The loop goes round once more
                // to collect the frames the decoder was holding back.
                avcodec_send_packet(m_codec.get(), nullptr);
                m_eof = true;
                continue;
            }
            // The decoder was emptied just above, so it has room for this packet.
            if (m_packet->stream_index == m_streamIndex)
                avcodec_send_packet(m_codec.get(), m_packet.get());
            av_packet_unref(m_packet.get());
        }
    }

    Format m_format;
    Codec m_codec;
    int m_streamIndex;
    AVStream* m_stream;
    Packet m_packet;
    Frame m_frame;
    std::unique_ptr<SwsContext, SwsFree> m_sws;
    AVPixelFormat m_swsFormat = AV_PIX_FMT_NONE;
    Sound m_sound;
    AudioDeviceFactory m_audioFactory;
    // Declared after m_sound and so destroyed before it: the mixer was given the address of those
    // samples.
    std::unique_ptr<AudioSystem> m_mixer;
    SampleHandle m_sample = nullptr;

    int m_width = 0;
    int m_height = 0;
    AVRational m_rate{15, 1};
    uint32_t m_frameRate = 15000;
    uint32_t m_frames = 1;
    int64_t m_startTs = 0;

    std::vector<uint8_t> m_bgr;
    std::vector<uint8_t> m_indexed;
    // The frame number m_bgr stands for, whereas m_decoded is how far the decoder has come; they
    // differ when frames are missing from the file.
    uint32_t m_current = kNoFrame;
    uint32_t m_decoded = kNoFrame;
    bool m_eof = false;

    uint32_t m_position = 0;
    uint32_t m_shown = kNoFrame;
    bool m_playing = false;
    bool m_reverse = false;
    bool m_repeat = false;
    WindowId m_notify = kAnyWindow;
    uint16_t m_deviceId = 0;
    uint32_t m_speed = 1000;
    // The base of the position arithmetic together with m_startMs; Restart sets both, as changing
    // one alone would make the movie jump.
    uint32_t m_startFrame = 0;
    uint32_t m_startMs = 0;
    uint64_t m_soundPass = 0;

    MovieRect m_destination;
    bool m_video = true;
    PaletteEntry m_palette[kPaletteSize];
    PaletteMapper m_mapper;
};

class FfmpegMovies final : public MovieSystem
{
public:
    explicit FfmpegMovies(AudioDeviceFactory audio) : m_audio(std::move(audio))
    {
        // This setting is global to the process, so it quiets FFmpeg's messages for other users of
        // the library as well.
        av_log_set_level(AV_LOG_QUIET);
    }

    std::unique_ptr<Movie> Open(const std::string& path, uint32_t& error) override
    {
        const std::string native = NativePath(path);
        if (!FileExists(native)) {
            error = MCIERR_FILE_NOT_FOUND;
            return nullptr;
        }
        // Set ahead of the checks, so that the null returns below all report it; only a movie
        // whose first frame decoded clears it.
        error = MCIERR_INVALID_FILE;
        Format format = OpenAvi(native);
        if (!format)
            return nullptr;
        const int index = av_find_best_stream(format.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
        if (index < 0)
            return nullptr;
        Codec codec = OpenDecoder(format->streams[index]);
        if (!codec)
            return nullptr;
        Sound sound;
        DecodeSound(native, sound);
        auto movie = std::make_unique<FfmpegMovie>(std::move(format), std::move(codec), index,
                                                   m_audio, std::move(sound));
        if (!movie->Valid() || !movie->DecodeFirst())
            return nullptr;
        error = MCIERR_NONE;
        return movie;
    }

private:
    AudioDeviceFactory m_audio;
};

} // namespace

std::unique_ptr<MovieSystem> MakeFfmpegMovies(AudioDeviceFactory audio)
{
    return std::make_unique<FfmpegMovies>(std::move(audio));
}

} // namespace platform
