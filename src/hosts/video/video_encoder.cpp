#include "hosts/video/video_encoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "services/screen.h"

namespace {

// How each format is made (video_format.h), in the names FFmpeg knows. The
// table's texts are literals, each ending in its NUL.
struct Recipe {
    const char* muxer;
    const char* encoder;
    AVPixelFormat pixels;
    int timeUnitsPerSecond;
    const char* options;
    const char* muxerOptions;
    const char* readBackOptions;
    const char* unseekableOptions;
    bool keyframes;
    bool lastLengthKept;
    int64_t framePeriodMicros;
};

// A player seeks to a keyframe: one at least this often, a picture that
// stood longer repeated as one.
constexpr int64_t kKeyframeMicros = 2'000'000;

Recipe recipeFor(VideoFormat format) {
    const VideoFormatRow& row = videoFormatRow(format);
    return {row.container.data(),
            row.codec.data(),
            row.indexed ? AV_PIX_FMT_PAL8 : AV_PIX_FMT_YUV420P,
            row.timeUnitsPerSecond,
            row.options.data(),
            row.containerOptions.data(),
            row.readBackOptions.data(),
            row.unseekableOptions.data(),
            row.keyframes,
            row.lastLengthKept,
            row.framePeriodMicros};
}

// The colours are converted a strip of rows at a time, only where the
// picture changed; a strip's even height keeps each chroma row within it.
constexpr int kStripRows = 16;

std::string ffmpegError(int error) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(error, text, sizeof text);
    return text;
}

}  // namespace

struct VideoEncoder::Parts {
    std::optional<Recipe> recipe;
    ByteSink* out = nullptr;
    int writeError = 0;  // errno of the write that failed
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    AVStream* stream = nullptr;
    SwsContext* convert = nullptr;      // a strip of kStripRows
    SwsContext* convertLast = nullptr;  // the shorter strip at the foot, if any
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
    bool headerWritten = false;
    bool trailerWritten = false;
    int64_t lastPts = -1;
    int64_t lastKeyPts = -1;
    // A packet goes to the container once its frame's length is known: when
    // the next frame comes, or the end.
    std::map<int64_t, int64_t> lengthOf;  // frame time: how long it stands, in the codec's units
    std::deque<AVPacket*> held;

    ~Parts() {
        for (AVPacket* p : held) av_packet_free(&p);
        av_packet_free(&packet);
        av_frame_free(&frame);
        sws_freeContext(convert);
        sws_freeContext(convertLast);
        avcodec_free_context(&codec);
        // A video given up after a write error: the muxers free what they
        // hold (the GIF's its last picture) only as they finish. What it
        // writes goes into a file that is thrown away.
        if (headerWritten && !trailerWritten) av_write_trailer(format);
        if (format) {
            if (format->pb) av_freep(&format->pb->buffer);
            avio_context_free(&format->pb);
            avformat_free_context(format);
        }
    }

    [[noreturn]] void fail(const std::string& what, int error) {
        if (writeError) throw VideoError(std::string("cannot write: ") + std::strerror(writeError));
        throw VideoError(what + ": " + ffmpegError(error));
    }

    int64_t pts(int64_t micros) const {
        const int64_t unit = 1'000'000 / recipe->timeUnitsPerSecond;
        return (micros + unit / 2) / unit;
    }

    // The frame, as it holds the picture, at `at`: a keyframe when one is due.
    void encodeAt(int64_t at) {
        const bool key = recipe->keyframes && (lastKeyPts < 0 || at - lastKeyPts >= pts(kKeyframeMicros));
        frame->pict_type = key ? AV_PICTURE_TYPE_I : AV_PICTURE_TYPE_NONE;
        if (key) lastKeyPts = at;
        frame->pts = at;
        if (lastPts >= 0) lengthOf[lastPts] = at - lastPts;
        lastPts = at;
        encode(frame);
    }
    // The picture that stands until `until` goes in again as a keyframe
    // wherever one falls due before then.
    void repeatUntil(int64_t until) {
        if (!recipe->keyframes || lastKeyPts < 0) return;
        for (int64_t due = lastKeyPts + pts(kKeyframeMicros); due < until; due = lastKeyPts + pts(kKeyframeMicros)) {
            const int error = av_frame_make_writable(frame);
            if (error < 0) fail("cannot make a frame", error);
            encodeAt(due);
        }
    }

    void sendHeldPackets() {
        while (!held.empty()) {
            AVPacket* p = held.front();
            const auto length = lengthOf.find(p->pts);
            if (length == lengthOf.end()) return;
            p->duration = length->second;
            lengthOf.erase(length);
            held.pop_front();
            av_packet_rescale_ts(p, codec->time_base, stream->time_base);
            p->stream_index = stream->index;
            const int written = av_interleaved_write_frame(format, p);
            av_packet_free(&p);
            if (written < 0) fail("cannot write the video", written);
        }
    }

    // Sends one frame, or with none asks for what the encoder still holds.
    void encode(const AVFrame* f) {
        int sent = avcodec_send_frame(codec, f);
        if (sent < 0) fail("cannot encode the video", sent);
        for (;;) {
            const int got = avcodec_receive_packet(codec, packet);
            if (got == AVERROR(EAGAIN) || got == AVERROR_EOF) break;
            if (got < 0) fail("cannot encode the video", got);
            held.push_back(av_packet_clone(packet));
            av_packet_unref(packet);
        }
        sendHeldPackets();
    }
};

namespace {

int writeBytes(void* opaque, uint8_t* bytes, int size) {
    auto* parts = static_cast<VideoEncoder::Parts*>(opaque);
    errno = 0;
    if (parts->out->write(bytes, static_cast<size_t>(size))) return size;
    parts->writeError = errno ? errno : EIO;
    return AVERROR(parts->writeError);
}

// The file read back, for the MP4's index moved to its front: the muxer
// opens it a second time to read what it wrote, through these.
struct ReadBack {
    VideoEncoder::Parts* parts;
    int64_t at = 0;
};

int readBytes(void* opaque, uint8_t* bytes, int size) {
    auto* back = static_cast<ReadBack*>(opaque);
    const int64_t n = back->parts->out->readAt(bytes, static_cast<size_t>(size), back->at);
    if (n < 0) return AVERROR(errno ? errno : EIO);
    if (n == 0) return AVERROR_EOF;
    back->at += n;
    return static_cast<int>(n);
}

int64_t seekReadBack(void* opaque, int64_t offset, int whence) {
    auto* back = static_cast<ReadBack*>(opaque);
    if (whence & AVSEEK_SIZE) return -1;
    switch (whence & ~AVSEEK_FORCE) {
        case SEEK_SET:
            back->at = offset;
            return back->at;
        case SEEK_CUR:
            back->at += offset;
            return back->at;
        default:
            return -1;
    }
}

int openReadBack(AVFormatContext* format, AVIOContext** pb, const char*, int flags, AVDictionary**) {
    if (!(flags & AVIO_FLAG_READ) || (flags & AVIO_FLAG_WRITE)) return AVERROR(ENOSYS);
    constexpr int kBufferBytes = 1 << 16;
    auto* back = new ReadBack{static_cast<VideoEncoder::Parts*>(format->opaque)};
    auto* buffer = static_cast<unsigned char*>(av_malloc(kBufferBytes));
    *pb = buffer ? avio_alloc_context(buffer, kBufferBytes, 0, back, readBytes, nullptr, seekReadBack) : nullptr;
    if (*pb) return 0;
    av_free(buffer);
    delete back;
    return AVERROR(ENOMEM);
}

int closeReadBack(AVFormatContext*, AVIOContext* pb) {
    if (!pb) return 0;
    delete static_cast<ReadBack*>(pb->opaque);
    av_freep(&pb->buffer);
    avio_context_free(&pb);
    return 0;
}

int64_t seekBytes(void* opaque, int64_t offset, int whence) {
    if (whence & AVSEEK_SIZE) return -1;  // not known: the muxers do without
    auto* parts = static_cast<VideoEncoder::Parts*>(opaque);
    const int64_t at = parts->out->seek(offset, whence & ~AVSEEK_FORCE);
    return at < 0 ? AVERROR(errno ? errno : ESPIPE) : at;
}

}  // namespace

VideoEncoder::VideoEncoder(VideoFormat format, const VideoLook& look, ByteSink& out)
    : parts_(std::make_unique<Parts>()) {
    const int width = look.width, height = look.height;
    Parts& p = *parts_;
    p.recipe = recipeFor(format);
    p.out = &out;
    av_log_set_level(AV_LOG_ERROR);
    int error = avformat_alloc_output_context2(&p.format, nullptr, p.recipe->muxer, nullptr);
    if (error < 0) p.fail(std::string("no ") + p.recipe->muxer + " container in FFmpeg", error);
    const AVCodec* encoder = avcodec_find_encoder_by_name(p.recipe->encoder);
    if (!encoder) throw VideoError(std::string("FFmpeg has no ") + p.recipe->encoder + " encoder");
    p.codec = avcodec_alloc_context3(encoder);
    p.frame = av_frame_alloc();
    p.packet = av_packet_alloc();
    if (!p.codec || !p.frame || !p.packet) throw std::bad_alloc();
    p.codec->width = width;
    p.codec->height = height;
    p.codec->pix_fmt = p.recipe->pixels;
    p.codec->time_base = {1, p.recipe->timeUnitsPerSecond};
    p.codec->framerate = {static_cast<int>(1'000'000 / p.recipe->framePeriodMicros), 1};  // at most
    av_reduce(&p.codec->sample_aspect_ratio.num, &p.codec->sample_aspect_ratio.den,
              int64_t(look.shownAs.width) * height, int64_t(look.shownAs.height) * width, 1 << 30);
    if (p.recipe->pixels == AV_PIX_FMT_YUV420P) {
        // The screen's colours as a television's, which every player reads.
        p.codec->colorspace = AVCOL_SPC_SMPTE170M;
        p.codec->color_primaries = AVCOL_PRI_SMPTE170M;
        p.codec->color_trc = AVCOL_TRC_SMPTE170M;
        p.codec->color_range = AVCOL_RANGE_MPEG;
    }
    if (p.format->oformat->flags & AVFMT_GLOBALHEADER) p.codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    AVDictionary* options = nullptr;
    av_dict_parse_string(&options, p.recipe->options, "=", ":", 0);
    error = avcodec_open2(p.codec, encoder, &options);
    av_dict_free(&options);
    if (error < 0) p.fail(std::string("cannot start the ") + p.recipe->encoder + " encoder", error);

    p.stream = avformat_new_stream(p.format, nullptr);
    if (!p.stream) throw std::bad_alloc();
    p.stream->time_base = p.codec->time_base;
    p.stream->sample_aspect_ratio = p.codec->sample_aspect_ratio;
    avcodec_parameters_from_context(p.stream->codecpar, p.codec);

    constexpr int kBufferBytes = 1 << 16;
    auto* buffer = static_cast<unsigned char*>(av_malloc(kBufferBytes));
    // A pipe cannot seek back to finish an index at the file's start.
    const bool seekable = out.seek(0, SEEK_CUR) >= 0;
    // Written in place to a file it cannot read back, the index stays at the end.
    const bool readable = seekable && out.readAt(nullptr, 0, 0) >= 0;
    p.format->pb = avio_alloc_context(buffer, kBufferBytes, 1, &p, nullptr, writeBytes, seekable ? seekBytes : nullptr);
    if (!p.format->pb) {
        av_free(buffer);
        throw std::bad_alloc();
    }
    p.format->flags |= AVFMT_FLAG_CUSTOM_IO;
    p.format->opaque = &p;
    p.format->io_open = openReadBack;
    p.format->io_close2 = closeReadBack;
    AVDictionary* muxing = nullptr;
    av_dict_parse_string(&muxing, p.recipe->muxerOptions, "=", ":", 0);
    // The index first, so that a player streams the file from a server that
    // cannot send it in pieces; into a pipe, fragments that each carry theirs.
    if (readable) av_dict_parse_string(&muxing, p.recipe->readBackOptions, "=", ":", 0);
    if (!seekable) av_dict_parse_string(&muxing, p.recipe->unseekableOptions, "=", ":", 0);
    error = avformat_write_header(p.format, &muxing);
    av_dict_free(&muxing);
    if (error < 0) p.fail("cannot start the video", error);
    p.headerWritten = true;

    p.frame->format = p.recipe->pixels;
    p.frame->width = width;
    p.frame->height = height;
    error = av_frame_get_buffer(p.frame, 0);
    if (error < 0) p.fail("cannot make a frame", error);
    if (p.recipe->pixels == AV_PIX_FMT_YUV420P) {
        const auto converter = [&](int rows) {
            SwsContext* c = sws_getContext(width, rows, AV_PIX_FMT_RGB32, width, rows, AV_PIX_FMT_YUV420P,
                                           SWS_POINT | SWS_ACCURATE_RND, nullptr, nullptr, nullptr);
            if (!c) throw VideoError("cannot convert the pictures' colours");
            sws_setColorspaceDetails(c, sws_getCoefficients(SWS_CS_SMPTE170M), 1, sws_getCoefficients(SWS_CS_SMPTE170M),
                                     0, 0, 1 << 16, 1 << 16);
            return c;
        };
        p.convert = converter(kStripRows);
        if (height % kStripRows) p.convertLast = converter(height % kStripRows);
    }
}

VideoEncoder::~VideoEncoder() = default;

void VideoEncoder::picture(const VideoPicture& picture, int64_t micros) {
    Parts& p = *parts_;
    // Pictures come a refresh apart, but the screen shown again after a
    // change of mode comes at once: a picture the container's clock cannot
    // tell from the one before goes a tick of that clock after it.
    const int64_t pts = std::max(p.pts(micros), p.lastPts + 1);
    p.repeatUntil(pts);
    // The encoder may still hold the last frame: this one is written afresh.
    int error = av_frame_make_writable(p.frame);
    if (error < 0) p.fail("cannot make a frame", error);
    // The frame still holds the picture before: only what changed is put in.
    std::vector<bool> strips((picture.height + kStripRows - 1) / kStripRows);
    for (const PixelRect& r : picture.changed)
        for (int s = r.y / kStripRows; s <= (r.y + r.h - 1) / kStripRows; ++s) strips[s] = true;
    for (int s = 0; s < static_cast<int>(strips.size()); ++s) {
        if (!strips[s]) continue;
        const int top = s * kStripRows, rows = std::min(kStripRows, picture.height - top);
        const uint8_t* from = picture.pixels + static_cast<ptrdiff_t>(top) * picture.pitchBytes;
        if (picture.indexed) {
            for (int y = top; y < top + rows; ++y, from += picture.pitchBytes)
                std::memcpy(p.frame->data[0] + static_cast<ptrdiff_t>(y) * p.frame->linesize[0], from, picture.width);
            continue;
        }
        const uint8_t* source[1] = {from};
        const int pitch[1] = {picture.pitchBytes};
        uint8_t* planes[3];
        for (int plane = 0; plane < 3; ++plane)
            planes[plane] =
                p.frame->data[plane] + static_cast<ptrdiff_t>(plane ? top / 2 : top) * p.frame->linesize[plane];
        sws_scale(rows == kStripRows ? p.convert : p.convertLast, source, pitch, 0, rows, planes, p.frame->linesize);
    }
    if (picture.indexed) {
        auto* palette = reinterpret_cast<uint32_t*>(p.frame->data[1]);
        for (int i = 0; i < 256; ++i) palette[i] = i < 16 ? 0xFF000000u | kEgaPalette[i] : 0xFF000000u;
    }
    p.encodeAt(pts);
}

void VideoEncoder::end(int64_t micros) {
    Parts& p = *parts_;
    if (p.lastPts >= 0) {
        p.repeatUntil(p.pts(micros));
        // WebM's blocks carry no length: the last picture goes in once more a
        // frame before the end, so that the stream lasts as long as the file.
        const int64_t closing = p.pts(micros - p.recipe->framePeriodMicros);
        if (!p.recipe->lastLengthKept && closing > p.lastPts) {
            const int error = av_frame_make_writable(p.frame);
            if (error < 0) p.fail("cannot make a frame", error);
            p.encodeAt(closing);
        }
        const int64_t last = std::max<int64_t>(1, p.pts(micros) - p.lastPts);
        p.lengthOf[p.lastPts] = last;
        // The GIF's muxer gives its last frame the delay before it unless told.
        if (p.recipe->timeUnitsPerSecond == 100) av_opt_set_int(p.format->priv_data, "final_delay", last, 0);
    }
    p.encode(nullptr);
    const int error = av_write_trailer(p.format);
    p.trailerWritten = true;
    if (error < 0) p.fail("cannot finish the video", error);
    avio_flush(p.format->pb);
    if (p.writeError) p.fail("cannot write", 0);
}
