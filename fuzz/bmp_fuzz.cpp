// Feeds arbitrary bytes to the BMP reader. Whatever it accepts must be a picture within the
// surface limits and no larger than its bytes can draw, with the unused top byte clear, and must
// survive our own writer unchanged.

#include "platform/bmpfile.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

bool within_limits(const platform::surface& image, std::size_t bytes) {
    const long long pixels = static_cast<long long>(image.width()) * image.height();
    return image.width() >= 1 && image.height() >= 1 && image.width() <= platform::max_surface_side &&
           image.height() <= platform::max_surface_side && pixels <= platform::max_surface_pixels &&
           pixels <= platform::max_bmp_pixels(bytes);
}

bool same_pixels(const platform::surface& a, const platform::surface& b) {
    const std::size_t count = static_cast<std::size_t>(a.width()) * static_cast<std::size_t>(a.height());
    return a.width() == b.width() && a.height() == b.height() && std::equal(a.pixels(), a.pixels() + count, b.pixels());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    platform::bmp_image image = platform::read_bmp_memory(data, size);
    if ((image.pixels != nullptr) != (image.error == platform::bmp_error::none))
        __builtin_trap();
    if (!image.pixels)
        return 0;
    const platform::surface& picture = *image.pixels;
    if (!within_limits(picture, size))
        __builtin_trap();
    const std::size_t count = static_cast<std::size_t>(picture.width()) * static_cast<std::size_t>(picture.height());
    const auto has_top_byte = [](std::uint32_t pixel) { return pixel > 0x00FFFFFFu; };
    if (std::any_of(picture.pixels(), picture.pixels() + count, has_top_byte))
        __builtin_trap();

    const std::vector<unsigned char> written = platform::encode_bmp(picture);
    platform::bmp_image again = platform::read_bmp_memory(written.data(), written.size());
    if (!again.pixels || !same_pixels(picture, *again.pixels))
        __builtin_trap();
    return 0;
}
