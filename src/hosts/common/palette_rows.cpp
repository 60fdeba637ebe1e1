#include "hosts/common/palette_rows.h"

#include <cstddef>
#include <cstring>

void convertRows(const SoftwareScreen& screen, int firstRow, int rowCount, const uint32_t (&palette)[16], void* out,
                 int pitchBytes) {
    // Two pixels at a time from a table of every pair of colours: half the
    // look-ups and stores of one at a time, and the table (2 KB) stays in cache.
    static_assert(kScreenWidth % 2 == 0);
    uint64_t pair[256];
    for (int a = 0; a < 16; ++a)
        for (int b = 0; b < 16; ++b) {
            const uint32_t two[2] = {palette[a], palette[b]};  // a on the left, in memory order
            std::memcpy(&pair[a | b << 4], two, sizeof two);
        }
    auto* base = static_cast<unsigned char*>(out);
    for (int i = 0; i < rowCount; ++i) {
        unsigned char* row = base + static_cast<ptrdiff_t>(i) * pitchBytes;
        const uint8_t* src = screen.pixel[firstRow + i];
        for (int x = 0; x < kScreenWidth; x += 2) {
            const uint64_t two = pair[(src[x] & 15) | (src[x + 1] & 15) << 4];
            std::memcpy(row + x * 4, &two, sizeof two);
        }
    }
}
