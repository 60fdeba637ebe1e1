/*
 * Encodes the screen in memory before touching the disk, then tries file names until one is free.
 * Each failure returns at once, with its reason as the text to show.
 */
#include "hosts/sdl/screenshot_key.h"

#include <cerrno>
#include <cstring>

#include "system/user_files.h"

Saved saveScreenshot(const SoftwareScreen& screen, const PngEncoder& encode) {
    std::string png, error;
    if (!encode) return {false, "this build cannot write PNG files"};
    if (!encode(screen, png, error)) return {false, error};
    const std::string pictures = picturesFolder();
    if (pictures.empty()) return {false, "no home folder to save pictures in"};
    const std::string folder = pictures + "/KELVORA";
    if (!makeFolders(folder)) return {false, folder + ": " + std::strerror(errno)};
    const std::string stamp = localTimeStamp();
    // The first try has no number, the second ends in "-2", the last in "-999". Only EEXIST moves
    // on to another name; other errors end the search.
    for (int n = 1; n < 1000; ++n) {
        std::string path = folder;
        path.append("/kelvora-").append(stamp);
        if (n > 1) path.append("-").append(std::to_string(n));
        path.append(".png");
        const int error = writeNewFile(path, png);
        if (error == EEXIST) continue;
        if (error != 0) return {false, path + ": " + std::strerror(error)};
        return {true, path};
    }
    return {false, folder + ": a thousand pictures in one second"};
}
