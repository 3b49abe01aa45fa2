/*
 * Turns PNG or BMP bytes into an rgba_image, with the leading bytes choosing the decoder.
 * read_image_file loads a file and hands it to decode_image, which empties the output, tries
 * decode_png or decode_bmp and empties it again on failure, so callers see a whole picture or
 * none. PNG goes through SDL_image and a pixel format conversion, BMP through read_bmp_memory.
 * apply_colour_key is a separate step on the finished pixels.
 */
#include "platform/device3d/image.h"

#include "platform/bmpfile.h"
#include "platform/files.h"
#include "platform/surface.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstring>

namespace platform {

namespace {

constexpr unsigned char png_signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
// Signature, the IHDR chunk's length and name, then width and height.
constexpr std::size_t png_size_offset = 16;
// Deflate cannot pack more than about 1032 bytes into one, so a PNG of n bytes holds at most
// this many times n bytes of pixels.
constexpr long long deflate_ratio = 1032;

// PNG stores numbers with the highest byte first: 00 00 01 00 gives 256. The casts come before the
// shifts because a byte of 0x80 or more shifted by 24 as a signed int would not fit.
std::uint32_t get_be32(const unsigned char* at) {
    return static_cast<std::uint32_t>(at[0]) << 24 | static_cast<std::uint32_t>(at[1]) << 16 |
           static_cast<std::uint32_t>(at[2]) << 8 | at[3];
}

// The side limits are tested first, so the products stay small enough for long long. For 100 bytes
// of data the last test allows 103200 bytes of pixels: 160 x 160 (102400) passes, 161 x 161
// (103684) does not.
bool size_allowed(long long width, long long height, std::size_t data_size) {
    return width >= 1 && height >= 1 && width <= max_surface_side && height <= max_surface_side &&
           width * height <= max_surface_pixels && width * height * 4 <= deflate_ratio * static_cast<long long>(data_size);
}

// Needs at least 24 bytes, since width and height lie at offsets 16 and 20. The size must also fit
// an int for SDL, which decode_image has checked.
bool decode_png(const unsigned char* data, std::size_t size, rgba_image& out) {
    if (size < png_size_offset + 8 ||
        !size_allowed(get_be32(data + png_size_offset), get_be32(data + png_size_offset + 4), size))
        return false;
    SDL_RWops* stream = SDL_RWFromConstMem(data, static_cast<int>(size));
    if (stream == nullptr)
        return false;
    SDL_Surface* decoded = IMG_LoadPNG_RW(stream);
    // IMG_LoadPNG_RW leaves the stream open, so it is closed here whether or not decoding worked.
    SDL_RWclose(stream);
    if (decoded == nullptr)
        return false;
    // ABGR8888 lies in memory as R, G, B, A on every byte order we build for.
    SDL_Surface* converted = SDL_ConvertSurfaceFormat(decoded, SDL_PIXELFORMAT_ABGR8888, 0);
    SDL_FreeSurface(decoded);
    if (converted == nullptr)
        return false;
    bool ok = SDL_LockSurface(converted) == 0;
    if (ok) {
        out.width = converted->w;
        out.height = converted->h;
        const std::size_t row_bytes = static_cast<std::size_t>(out.width) * 4;
        out.pixels.resize(row_bytes * static_cast<std::size_t>(out.height));
        // Copied row by row because SDL may pad its rows: pitch can be larger than width times 4.
        for (int y = 0; y < out.height; ++y)
            std::memcpy(out.pixels.data() + row_bytes * static_cast<std::size_t>(y),
                        static_cast<const unsigned char*>(converted->pixels) + static_cast<std::size_t>(converted->pitch) * y,
                        row_bytes);
        SDL_UnlockSurface(converted);
    }
    SDL_FreeSurface(converted);
    return ok;
}

// Appends to out.pixels, so it relies on decode_image having emptied them.
bool decode_bmp(const unsigned char* data, std::size_t size, rgba_image& out) {
    bmp_image image = read_bmp_memory(data, size);
    if (!image.pixels)
        return false;
    out.width = image.pixels->width();
    out.height = image.pixels->height();
    out.pixels.reserve(static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height) * 4);
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x) {
            const std::uint32_t pixel = image.pixels->row(y)[x];
            // The source pixel holds red in bits 16 to 23, so 0x00FF8000 becomes the bytes 255,
            // 128, 0. Alpha is fixed at 255, whatever the pixel's top byte holds.
            out.pixels.insert(out.pixels.end(), {static_cast<std::uint8_t>(pixel >> 16), static_cast<std::uint8_t>(pixel >> 8),
                                                 static_cast<std::uint8_t>(pixel), 255});
        }
    return true;
}

} // namespace

bool decode_image(const unsigned char* data, std::size_t size, rgba_image& out) {
    out = rgba_image{};
    bool ok = false;
    if (data != nullptr && size <= static_cast<std::size_t>(INT32_MAX)) {
        if (size >= sizeof png_signature && std::memcmp(data, png_signature, sizeof png_signature) == 0)
            ok = decode_png(data, size, out);
        else if (size >= 2 && data[0] == 'B' && data[1] == 'M')
            ok = decode_bmp(data, size, out);
    }
    if (!ok)
        out = rgba_image{};
    return ok;
}

bool read_image_file(const std::string& path, rgba_image& out) {
    out = rgba_image{};
    std::vector<unsigned char> bytes;
    // An unreadable file stops at the first call and leaves out empty.
    return read_whole_file(path, bytes) && decode_image(bytes.data(), bytes.size(), out);
}

// The key's top byte and the pixel's own alpha take no part in the comparison.
void apply_colour_key(rgba_image& image, std::uint32_t key) {
    const std::uint8_t r = static_cast<std::uint8_t>(key >> 16), g = static_cast<std::uint8_t>(key >> 8),
                       b = static_cast<std::uint8_t>(key);
    for (std::size_t i = 0; i + 3 < image.pixels.size(); i += 4)
        if (image.pixels[i] == r && image.pixels[i + 1] == g && image.pixels[i + 2] == b)
            std::memset(&image.pixels[i], 0, 4);
}

} // namespace platform
