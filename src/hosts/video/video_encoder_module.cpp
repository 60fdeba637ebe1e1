// The encoder module's one entry, looked up by name when --video loads it.
#include "hosts/video/video_encoder.h"

extern "C" __attribute__((visibility("default"))) PictureSink* kelvoraOpenVideoEncoder(VideoFormat format,
                                                                                       const VideoLook& look,
                                                                                       ByteSink& out) {
    return new VideoEncoder(format, look, out);
}
