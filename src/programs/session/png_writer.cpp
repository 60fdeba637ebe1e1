/*
 * Encodes the screen's colour indices as a palette PNG in memory, using libpng's simplified
 * interface.
 */
#include "programs/session/png_writer.h"

#include <png.h>

bool encodeScreenPng(const SoftwareScreen& screen, std::string& png, std::string& error) {
    uint8_t palette[16][3];  // red, green, blue
    for (int i = 0; i < 16; ++i) {
        // The palette packs red, green and blue from the high byte down; each cast drops the bits
        // above its byte, so 0xAA5500 gives AA, 55, 00.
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

    // Once for the size, once for the bytes.
    png_alloc_size_t size = 0;
    bool made = png_image_write_to_memory(&image, nullptr, &size, 0, screen.pixel, kScreenWidth, palette) != 0;
    if (made) {
        // The string must have its full size before libpng writes into it; the second resize keeps
        // just the bytes written.
        png.resize(size);
        made = png_image_write_to_memory(&image, png.data(), &size, 0, screen.pixel, kScreenWidth, palette) != 0;
        png.resize(size);
    }
    if (!made) error = image.message;
    png_image_free(&image);
    return made;
}
