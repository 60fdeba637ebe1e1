// A video file decoded again with FFmpeg's libraries: the time of every
// frame, and the last frame's pixels as 0xRRGGBB.
#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include <cstdint>
#include <string>
#include <vector>

// Decodes the best video stream of a file from start to end and gathers what a test can check.
// Packets go to the decoder one at a time, and the frames it has ready are taken after each, so
// times and key flags build up in the order shown. A reference to the newest frame is all that is
// kept of the pictures, so just one is converted to RGB. A stream that yields no frame leaves the
// size 0 and the pixels empty.
struct DecodedVideo {
    std::string error;             // empty when it decoded
    std::string container;         // FFmpeg's names of the demuxer that read it, "a,b,..."
    std::vector<int64_t> frameAt;  // microseconds, in the order shown
    std::vector<bool> keyframe;    // for each frame: one a player can start from
    int width = 0, height = 0;
    std::vector<uint32_t> last;  // width x height
    // Rows lie one after another: with width 640, at(5, 2) reads element 2 * 640 + 5 = 1285. x
    // must be below width and y below height.
    uint32_t at(int x, int y) const { return last[static_cast<size_t>(y) * width + x]; }
};

inline DecodedVideo decodeVideo(const std::string& path) {
    DecodedVideo out;
    const auto failed = [&](const char* why) {
        out.error = why;
        return out;
    };
    AVFormatContext* format = nullptr;
    if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0) return failed("does not open");
    const AVCodec* decoder = nullptr;
    const int index = avformat_find_stream_info(format, nullptr) < 0
                          ? -1
                          : av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0);
    AVCodecContext* codec = index >= 0 ? avcodec_alloc_context3(decoder) : nullptr;
    // The null test comes first because a negative index leaves codec null, and streams[index]
    // must not be read then.
    if (!codec || avcodec_parameters_to_context(codec, format->streams[index]->codecpar) < 0 ||
        avcodec_open2(codec, decoder, nullptr) < 0) {
        avcodec_free_context(&codec);
        avformat_close_input(&format);
        return failed("no video stream to decode");
    }
    out.container = format->iformat->name;
    const AVRational base = format->streams[index]->time_base;
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    AVFrame* last = av_frame_alloc();
    const auto keep = [&](AVFrame* f) {
        // Stream ticks become microseconds: in a time base of 1/1000, timestamp 40 gives 40 000.
        out.frameAt.push_back(av_rescale_q(f->best_effort_timestamp, base, {1, 1'000'000}));
        out.keyframe.push_back(f->key_frame != 0);
        // av_frame_ref needs an empty target, so the previous frame is let go first.
        av_frame_unref(last);
        av_frame_ref(last, f);
    };
    const auto drain = [&] {
        while (avcodec_receive_frame(codec, frame) == 0) keep(frame);
    };
    while (av_read_frame(format, packet) >= 0) {
        if (packet->stream_index == index && avcodec_send_packet(codec, packet) == 0) drain();
        av_packet_unref(packet);
    }
    // A null packet marks the end of the stream; without it, frames the decoder holds back for
    // reordering would be lost.
    avcodec_send_packet(codec, nullptr);
    drain();
    if (last->width > 0) {
        out.width = last->width;
        out.height = last->height;
        out.last.assign(static_cast<size_t>(out.width) * out.height, 0);
        SwsContext* toRgb =
            sws_getContext(out.width, out.height, static_cast<AVPixelFormat>(last->format), out.width, out.height,
                           AV_PIX_FMT_RGB32, SWS_POINT | SWS_ACCURATE_RND, nullptr, nullptr, nullptr);
        // Limited-range input to full-range output, with brightness 0 and contrast and saturation
        // 1.0 in 16.16 fixed point.
        sws_setColorspaceDetails(toRgb, sws_getCoefficients(SWS_CS_SMPTE170M), 0, sws_getCoefficients(SWS_CS_SMPTE170M),
                                 1, 0, 1 << 16, 1 << 16);
        uint8_t* planes[1] = {reinterpret_cast<uint8_t*>(out.last.data())};
        const int pitch[1] = {4 * out.width};
        sws_scale(toRgb, last->data, last->linesize, 0, out.height, planes, pitch);
        sws_freeContext(toRgb);
        // RGB32 keeps alpha in the top byte; masking it leaves 0xRRGGBB.
        for (uint32_t& p : out.last) p &= 0xFFFFFF;
    }
    av_frame_free(&last);
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&codec);
    avformat_close_input(&format);
    return out;
}
