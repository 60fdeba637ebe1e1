// The encoder from its module, looked for beside the program (a build tree)
// and then where an install puts it, in the same place relative to the
// program's folder (bin/ and games/ alike).
#include <dlfcn.h>
#include <unistd.h>

#include <string>

#include "hosts/video/video_encoder.h"

namespace {

constexpr const char* kModuleName = "kelvora-video.so";

using Open = PictureSink* (*)(VideoFormat, const VideoLook&, ByteSink&);

std::string programFolder() {
    std::string path(4096, '\0');
    const ssize_t n = readlink("/proc/self/exe", path.data(), path.size() - 1);
    if (n <= 0) return ".";
    path.resize(static_cast<size_t>(n));
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : path.substr(0, slash);
}

Open loadEncoder() {
    // Kept for the rest of the process: the encoder's code runs until exit.
    static Open open = nullptr;
    if (open) return open;
    const std::string folder = programFolder();
    const std::string installed = folder + "/" KELVORA_VIDEO_MODULE_DIR "/" + kModuleName;
    std::string why = "no " + installed;
    for (const std::string& path : {folder + "/" + kModuleName, installed}) {
        if (access(path.c_str(), F_OK) != 0) continue;
        void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!module) {
            why = dlerror();
            break;
        }
        open = reinterpret_cast<Open>(dlsym(module, "kelvoraOpenVideoEncoder"));
        if (open) return open;
        why = path + " is not KELVORA's video module";
        break;
    }
    throw VideoError("cannot load FFmpeg's encoders: " + why);
}

}  // namespace

std::unique_ptr<PictureSink> openVideoEncoder(VideoFormat format, const VideoLook& look, ByteSink& out) {
    return std::unique_ptr<PictureSink>(loadEncoder()(format, look, out));
}
