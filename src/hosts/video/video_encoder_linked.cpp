// FFmpeg's libraries linked into the program itself, for a build that ships
// as one file.
#include "hosts/video/video_encoder.h"

std::unique_ptr<PictureSink> openVideoEncoder(VideoFormat format, const VideoLook& look, ByteSink& out) {
    return std::make_unique<VideoEncoder>(format, look, out);
}
