/*
 * Turns the software screen's colour indices into a palette PNG through libpng's simplified API.
 * The rename comes only after the encoding, the flush and the close have all succeeded. Every
 * failure after the open removes the temporary file, and each one hands its reason back through
 * `fail`.
 */
#include "app/png_writer.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

bool fail(std::string& error, const std::string& what) {
    error = what;
    return false;
}

}  // namespace

bool writeScreenPng(const std::string& path, const SoftwareScreen& screen, std::string& error) {
    uint8_t palette[16][3];  // red, green, blue
    for (int i = 0; i < 16; ++i) {
        // The casts keep the low eight bits: an entry of 0x12AB34 becomes 0x12, 0xAB, 0x34.
        palette[i][0] = static_cast<uint8_t>(kEgaPalette[i] >> 16);
        palette[i][1] = static_cast<uint8_t>(kEgaPalette[i] >> 8);
        palette[i][2] = static_cast<uint8_t>(kEgaPalette[i]);
    }

    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = kScreenWidth;
    image.height = kScreenHeight;
    image.format = PNG_FORMAT_RGB_COLORMAP;  // the screen's colour indices are the palette's
    image.colormap_entries = 16;

    const std::string temporary = path + ".tmp";
    std::FILE* file = std::fopen(temporary.c_str(), "wb");
    if (!file) return fail(error, std::string("cannot write: ") + std::strerror(errno));

    const bool written = png_image_write_to_stdio(&image, file, 0, screen.pixel, kScreenWidth, palette) != 0;
    const std::string why = written ? "" : image.message;
    png_image_free(&image);
    // Cleared so that an older code is not taken for the flush's; if none is set, EIO stands in
    // below.
    errno = 0;
    bool complete = std::fflush(file) == 0 && !std::ferror(file);
    int systemError = errno;
    // A failed close gives the reason only when nothing failed before it.
    if (std::fclose(file) != 0 && complete) {
        complete = false;
        systemError = errno;
    }
    if (!written || !complete) {
        std::remove(temporary.c_str());
        if (!written) return fail(error, "cannot write: " + why);
        return fail(error, std::string("cannot write: ") + std::strerror(systemError ? systemError : EIO));
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        // Saved first, because remove may change errno.
        const int renameError = errno;
        std::remove(temporary.c_str());
        return fail(error, std::string("cannot write: ") + std::strerror(renameError));
    }
    return true;
}
