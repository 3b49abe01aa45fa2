/*
 * Reads BMP pictures into 0x00RRGGBB surfaces and writes surfaces back as 32-bit BMP data. Reading
 * a file loads it whole and continues as a read from memory. There the headers are checked against
 * the data's length first, and only data that passes goes to SDL's decoder, whose result is copied
 * into a surface of our own. Writing builds the complete file in memory before any of it is
 * stored. Read failures come back as an error code beside a null image.
 */
#include "platform/bmpfile.h"

#include "platform/files.h"

#include <SDL.h>

#include <cstdint>

namespace platform {

namespace {

constexpr std::size_t file_header_size = 14;
constexpr std::size_t core_header_size = 12;  // the oldest info header: 16-bit sides, no compression
constexpr std::size_t info_header_size = 40;
constexpr std::size_t largest_info_header_size = 124;
// 14 bytes of file header, 40 of info header and 4 for one colour entry.
constexpr std::uint32_t written_pixel_offset = 58;
// About 76 dots per inch.
constexpr std::uint32_t pixels_per_metre = 3000;

// Pixel data of the largest surface, with generous room for headers and palette.
constexpr long long max_file_size = max_surface_pixels * 4 + (1 << 20);

enum compression : std::uint32_t { plain = 0, rle8 = 1, rle4 = 2, bitfields = 3 };

// The cast binds before the shift and the shift before the or: bytes 3A 00 give 58. Callers must
// have checked that both bytes exist.
std::uint32_t get_le16(const unsigned char* at) { return at[0] | static_cast<std::uint32_t>(at[1]) << 8; }

std::uint32_t get_le32(const unsigned char* at) {
    return get_le16(at) | get_le16(at + 2) << 16;
}

void put_le16(std::vector<unsigned char>& out, std::uint32_t value) {
    out.push_back(static_cast<unsigned char>(value));
    out.push_back(static_cast<unsigned char>(value >> 8));
}

void put_le32(std::vector<unsigned char>& out, std::uint32_t value) {
    put_le16(out, value & 0xFFFFu);
    put_le16(out, value >> 16);
}

// The header fields that decide whether the data can be handed to the decoder.
struct bmp_header {
    std::uint32_t pixel_offset;
    std::uint32_t info_size;
    // Wide enough that turning the lowest 32-bit height positive, or multiplying two 32-bit sides,
    // cannot overflow.
    long long width;
    long long height;  // negative: rows stored top row first
    std::uint32_t bits;
    std::uint32_t compression;
    std::uint32_t colours_used;
};

// Needs the file header and the whole info header to be present, since it checks no length itself.
bmp_header parse_header(const unsigned char* data) {
    bmp_header header{};
    header.pixel_offset = get_le32(data + 10);
    header.info_size = get_le32(data + 14);
    const unsigned char* info = data + file_header_size;
    if (header.info_size == core_header_size) {
        // The old header's sides are unsigned, so its height is never negative. Its colours_used
        // stays 0 from the initialisation, which later counts as a full palette.
        header.width = get_le16(info + 4);
        header.height = get_le16(info + 6);
        header.bits = get_le16(info + 10);
        header.compression = plain;
    } else {
        // The cast to a signed type brings back the sign, without which a top-down height would
        // look like a huge positive one.
        header.width = static_cast<std::int32_t>(get_le32(info + 4));
        header.height = static_cast<std::int32_t>(get_le32(info + 8));
        header.bits = get_le16(info + 14);
        header.compression = get_le32(info + 16);
        header.colours_used = get_le32(info + 32);
    }
    return header;
}

bool supported_format(const bmp_header& header) {
    switch (header.compression) {
    case plain:
        return header.bits == 1 || header.bits == 4 || header.bits == 8 || header.bits == 16 || header.bits == 24 ||
               header.bits == 32;
    case rle8:
        // Run-length data is accepted only with the bottom row first.
        return header.bits == 8 && header.height > 0;
    case rle4:
        return header.bits == 4 && header.height > 0;
    case bitfields:
        return header.bits == 16 || header.bits == 32;
    default:
        return false;
    }
}

// Bytes between the file header and the pixels that the decoder reads: the info header, the
// colour masks and the palette.
long long header_bytes(const bmp_header& header) {
    // Only the 40-byte header is followed by separate masks, three of 4 bytes; for a longer one
    // info_size is taken to cover them.
    const long long masks = header.compression == bitfields && header.info_size == info_header_size ? 12 : 0;
    long long colours = 0;
    // Zero colours used means all of them: at 8 bits that is 256 entries, so a 40-byte header
    // comes to 40 + 256 * 4 = 1064 bytes, and the 12-byte one to 12 + 256 * 3 = 780.
    if (header.bits <= 8)
        colours = header.colours_used != 0 ? header.colours_used : 1LL << header.bits;
    const long long entry_size = header.info_size == core_header_size ? 3 : 4;
    return header.info_size + masks + colours * entry_size;
}

// Everything the decoder would otherwise take on trust: sizes, offsets and lengths are
// checked against the data so that no hostile header reaches it.
bmp_error check_header(const unsigned char* data, std::size_t size) {
    if (size < 2 || data[0] != 'B' || data[1] != 'M')
        return bmp_error::not_bmp;
    // 18 bytes reach just past the info header's size field, which has to be read before the rest
    // can be measured.
    if (size < file_header_size + 4)
        return bmp_error::truncated;
    const std::uint32_t info_size = get_le32(data + 14);
    if (info_size != core_header_size && (info_size < info_header_size || info_size > largest_info_header_size))
        return bmp_error::bad_header;
    // Must come before parse_header, which reads fields throughout the info header.
    if (size < file_header_size + info_size)
        return bmp_error::truncated;

    const bmp_header header = parse_header(data);
    const long long rows = header.height < 0 ? -header.height : header.height;
    if (header.width < 1 || rows < 1 || !supported_format(header))
        return bmp_error::bad_header;
    // A palette cannot hold more entries than the pixels can name, for example 16 at 4 bits.
    if (header.bits <= 8 && header.colours_used > (1u << header.bits))
        return bmp_error::bad_header;
    if (header.width > max_surface_side || rows > max_surface_side || header.width * rows > max_surface_pixels)
        return bmp_error::too_large;
    if (static_cast<long long>(file_header_size) + header_bytes(header) > static_cast<long long>(size))
        return bmp_error::truncated;
    // The pixels must start behind the headers and no later than the end of the data. An offset
    // equal to the size passes here, but an uncompressed picture then fails the row check below.
    if (header.pixel_offset < file_header_size + info_size || header.pixel_offset > size)
        return bmp_error::bad_header;
    // Packed rows have no fixed length, so the picture's area is instead held to what the
    // remaining bytes may yield.
    if (header.compression == rle8 || header.compression == rle4)
        return header.width * rows > max_bmp_pixels(size - header.pixel_offset) ? bmp_error::too_large
                                                                                 : bmp_error::none;
    // Rows are padded to whole 4-byte units: 3 pixels of 24 bits are 72 bits, (72 + 31) / 32 = 3
    // units, so 12 bytes.
    const long long row_bytes = (header.width * header.bits + 31) / 32 * 4;
    if (header.pixel_offset + row_bytes * rows > static_cast<long long>(size))
        return bmp_error::truncated;
    return bmp_error::none;
}

// Our pixels from a decoded image of any format: converted to 0x00RRGGBB with the unused
// top byte cleared, whatever the decoder left in it.
surface_ptr to_surface(SDL_Surface* decoded) {
    // Despite its name this format has 32 bits per pixel, which is why the rows can be read as
    // 32-bit values below.
    SDL_Surface* converted = SDL_ConvertSurfaceFormat(decoded, SDL_PIXELFORMAT_RGB888, 0);
    if (converted == nullptr)
        return nullptr;
    surface_ptr image = make_surface(converted->w, converted->h);
    if (image && SDL_LockSurface(converted) == 0) {
        for (int y = 0; y < image->height(); ++y) {
            // Rows are found through the pitch, since SDL may pad them beyond the width.
            const unsigned char* bytes =
                static_cast<const unsigned char*>(converted->pixels) + static_cast<std::ptrdiff_t>(y) * converted->pitch;
            const auto* in = reinterpret_cast<const std::uint32_t*>(bytes);
            std::uint32_t* out = image->row(y);
            for (int x = 0; x < image->width(); ++x)
                out[x] = in[x] & 0x00FFFFFFu;
        }
        SDL_UnlockSurface(converted);
    } else {
        // Reached when no surface could be made or the lock failed; the converted copy is freed
        // either way.
        image = nullptr;
    }
    SDL_FreeSurface(converted);
    return image;
}

} // namespace

const char* describe_bmp_error(bmp_error error) {
    switch (error) {
    case bmp_error::none: return "";
    case bmp_error::cannot_open: return "missing or unreadable";
    case bmp_error::not_bmp: return "not a BMP picture";
    case bmp_error::truncated: return "cut short";
    case bmp_error::bad_header: return "damaged header";
    case bmp_error::too_large: return "too large";
    case bmp_error::decode_failed: return "damaged pixels";
    }
    // Reached only for a value that is none of the listed errors.
    return "damaged";
}

bmp_image read_bmp_memory(const unsigned char* data, std::size_t size) {
    if (data == nullptr)
        return {nullptr, bmp_error::not_bmp};
    if (static_cast<long long>(size) > max_file_size)
        return {nullptr, bmp_error::too_large};
    const bmp_error error = check_header(data, size);
    if (error != bmp_error::none)
        return {nullptr, error};

    // The source refers to the caller's data without copying it, so the data must last until
    // decoding ends. The 1 in the load call closes the source on success and failure alike.
    SDL_RWops* source = SDL_RWFromConstMem(data, static_cast<int>(size));
    SDL_Surface* decoded = source != nullptr ? SDL_LoadBMP_RW(source, 1) : nullptr;
    if (decoded == nullptr)
        return {nullptr, bmp_error::decode_failed};
    surface_ptr image = to_surface(decoded);
    // The pixels have been copied by now, so the decoder's surface can go whether or not the copy
    // succeeded.
    SDL_FreeSurface(decoded);
    if (!image)
        return {nullptr, bmp_error::decode_failed};
    return {image, bmp_error::none};
}

bmp_image read_bmp(const std::string& path) {
    std::FILE* file = open_file(path, "rb");
    if (file == nullptr)
        return {nullptr, bmp_error::cannot_open};
    // Stays -1 when the seek fails, so that case and a failed ftell share the error exit below.
    long size = -1;
    if (std::fseek(file, 0, SEEK_END) == 0)
        size = std::ftell(file);
    if (size < 0 || std::fseek(file, 0, SEEK_SET) != 0) {
        std::fclose(file);
        return {nullptr, bmp_error::cannot_open};
    }
    // Checked before the buffer is allocated, so an oversized file costs no memory.
    if (size > max_file_size) {
        std::fclose(file);
        return {nullptr, bmp_error::too_large};
    }
    // An empty file counts as completely read, 0 of 0 bytes, and is then reported as not a BMP.
    std::vector<unsigned char> data(static_cast<std::size_t>(size));
    const bool complete = std::fread(data.data(), 1, data.size(), file) == data.size();
    std::fclose(file);
    if (!complete)
        return {nullptr, bmp_error::cannot_open};
    return read_bmp_memory(data.data(), data.size());
}

std::vector<unsigned char> encode_bmp(const surface& image) {
    const std::uint32_t width = static_cast<std::uint32_t>(image.width());
    const std::uint32_t height = static_cast<std::uint32_t>(image.height());
    // Four bytes per pixel already fill whole 4-byte units, so rows need no padding. A 2 by 2
    // image has 16 pixel bytes and a file size of 58 + 16 = 74.
    const std::uint32_t pixel_bytes = width * height * 4;

    std::vector<unsigned char> out;
    out.reserve(written_pixel_offset + pixel_bytes);
    out.push_back('B');
    out.push_back('M');
    put_le32(out, written_pixel_offset + pixel_bytes);
    put_le16(out, 0);
    put_le16(out, 0);
    put_le32(out, written_pixel_offset);

    put_le32(out, info_header_size);
    put_le32(out, width);
    put_le32(out, height);  // positive: the bottom row comes first
    put_le16(out, 1);       // planes
    put_le16(out, 32);      // bits per pixel
    put_le32(out, plain);
    put_le32(out, 0);  // image size, not needed uncompressed
    put_le32(out, pixels_per_metre);
    put_le32(out, pixels_per_metre);
    put_le32(out, 0);  // colours used
    put_le32(out, 0);  // colours important
    put_le32(out, 0);  // the one colour entry

    // Runs from the last row up to match the positive height. Each pixel is stored as blue, green,
    // red and a zero byte.
    for (int y = image.height() - 1; y >= 0; --y) {
        const std::uint32_t* row = image.row(y);
        for (int x = 0; x < image.width(); ++x)
            put_le32(out, row[x] & 0x00FFFFFFu);
    }
    return out;
}

// True means the stream accepted every byte, which may still be sitting in its buffer. The file
// stays open for the caller to close.
bool write_bmp(std::FILE* file, const surface& image) {
    const std::vector<unsigned char> bytes = encode_bmp(image);
    return std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
}

} // namespace platform
