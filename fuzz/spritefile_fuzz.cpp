// Feeds arbitrary bytes to the sprite-file reader of the 3D layer, down to the decoded
// pictures (the texture upload below it needs a graphics context and adds nothing the
// reader could get wrong). A header it accepts must promise no more pictures than the bytes
// can hold; pictures must come in file order, whole, and within what their bytes justify:
// a PNG no more than deflate can unpack from its bytes, a BMP no more than its bytes can draw.

#include "graphics3d/spritefile.h"
#include "platform/bmpfile.h"

#include <cstddef>
#include <cstdint>

namespace {

std::uint32_t get_be32(const std::uint8_t* at) {
    return static_cast<std::uint32_t>(at[0]) << 24 | static_cast<std::uint32_t>(at[1]) << 16 |
           static_cast<std::uint32_t>(at[2]) << 8 | at[3];
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    spritefile_header header;
    if (read_spritefile_header(data, size, header) != spritefile_fault::none)
        return 0;
    const long long pictures = static_cast<long long>(header.frames) * header.directions * header.layers;
    if (header.layers < 1 || header.layers > 3 || pictures * 4 > static_cast<long long>(size - spritefile_header_size))
        __builtin_trap();
    long long next = 0;
    // Where the picture being handed over starts, walked beside the reader.
    std::size_t at = spritefile_header_size;
    read_spritefile_images(data, size, header, [&](int direction, int frame, int layer, platform::rgba_image& picture) {
        const long long index = (static_cast<long long>(direction) * header.frames + frame) * header.layers + layer;
        const long long pixels = static_cast<long long>(picture.width) * picture.height;
        const std::uint32_t bytes = get_be32(data + at);
        const bool bmp = bytes >= 2 && data[at + 4] == 'B' && data[at + 5] == 'M';
        const bool justified = bmp ? pixels <= platform::max_bmp_pixels(bytes) : pixels * 4 <= 1032LL * bytes;
        if (index != next++ || picture.width < 1 || picture.height < 1 ||
            picture.pixels.size() != static_cast<std::size_t>(pixels) * 4 || !justified)
            __builtin_trap();
        at += 4 + bytes;
        return true;
    });
    if (next > pictures)
        __builtin_trap();
    return 0;
}
