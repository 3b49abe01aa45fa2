/*
 * Reads a sprite file in two steps: the header is checked first, then one offset walks the
 * pictures behind it. The second step trusts the header's counts, so it must be given the same
 * data and a header that the first accepted. Each picture is decoded and handed on before the next
 * is read, so only one is held here at a time.
 */
#include "graphics3d/spritefile.h"

#include <cstdint>

namespace {

constexpr std::size_t count_size = 4;

int get_be16(const unsigned char* at) {
    return at[0] << 8 | at[1];
}

std::uint32_t get_be32(const unsigned char* at) {
    // Widened before the shift, so a high first byte cannot run into an int's sign: 00 01 02 03
    // gives 0x00010203.
    return static_cast<std::uint32_t>(get_be16(at)) << 16 | static_cast<std::uint32_t>(get_be16(at + 2));
}

} // namespace

spritefile_fault read_spritefile_header(const unsigned char* data, std::size_t size, spritefile_header& out) {
    // Data that is too short leaves zeros here; the later faults leave the refused values in out.
    out = spritefile_header{};
    if (data == nullptr || size < spritefile_header_size)
        return spritefile_fault::header;
    out = {get_be16(data), get_be16(data + 2), get_be16(data + 4), get_be16(data + 6), get_be16(data + 8)};
    if (out.frames == 0 || out.directions == 0)
        return spritefile_fault::no_cells;
    // Each picture takes at least its byte count, so a file holds no more than this many.
    const std::size_t pictures = static_cast<std::size_t>(out.frames) * static_cast<std::size_t>(out.directions) *
                                 static_cast<std::size_t>(out.layers);
    // A 34-byte file has 24 bytes after the header, so it can claim at most 24 / 4 = 6 pictures.
    if (out.layers < 1 || out.layers > 3 || pictures > (size - spritefile_header_size) / count_size)
        return spritefile_fault::header;
    return spritefile_fault::none;
}

spritefile_problem read_spritefile_images(const unsigned char* data, std::size_t size, const spritefile_header& header,
                                          const spritefile_sink& take) {
    std::size_t at = spritefile_header_size;
    for (int direction = 0; direction < header.directions; ++direction)
        for (int frame = 0; frame < header.frames; ++frame)
            for (int layer = 0; layer < header.layers; ++layer) {
                // Takes the loop's current place; the layer is not reported.
                const auto fault = [&](spritefile_fault kind) { return spritefile_problem{kind, direction, frame}; };
                // The offset never passes size, so the unsigned subtraction cannot wrap; comparing
                // what is left also avoids adding an untrusted count to it.
                if (size - at < count_size)
                    return fault(spritefile_fault::image_size);
                const std::uint32_t bytes = get_be32(data + at);
                at += count_size;
                if (bytes > size - at)
                    return fault(spritefile_fault::image_data);
                platform::rgba_image picture;
                if (!platform::decode_image(data + at, bytes, picture))
                    return fault(spritefile_fault::image_decode);
                at += bytes;
                if (!take(direction, frame, layer, picture))
                    return fault(spritefile_fault::image_refused);
            }
    return {};
}
