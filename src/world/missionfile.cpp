/*
 * Turns the bytes of a mission file into values and back, and handles the file's front part and
 * its preview picture. Reading works on a byte span in memory: the reader checks each request
 * against what is left and moves its position only on success. Writing goes to a temporary file
 * beside the target. A failed write is remembered, so callers may write on and learn the outcome
 * from commit, which renames the temporary over the target or removes it. The front functions sit
 * on top of both and keep to one field order: tag, five integers, two texts, preview.
 */
#include "world/missionfile.h"

#include "foundation/log.h"
#include "graphics/bitmap.h"
#include "platform/files.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>
#include <utility>

namespace {

constexpr auto TEXT_MAX = static_cast<std::size_t>(MISSION_TEXT_MAX);
constexpr std::size_t PREVIEW_PIXELS = static_cast<std::size_t>(MISSION_PREVIEW_SIDE) * MISSION_PREVIEW_SIDE;
// Tag, five header integers, the longest name and description, the preview.
constexpr std::size_t FRONT_MAX_BYTES = 8 + 20 + 2 * static_cast<std::size_t>(MISSION_TEXT_MAX) + MISSION_PREVIEW_BYTES;

// Lowest byte first, whatever the machine's own order. Each byte is widened to unsigned before the
// shift, since a byte of 128 or more shifted by 24 would not fit a signed int. FE FF FF FF gives
// -2.
std::int32_t int_from_bytes(const std::uint8_t* bytes) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
                                     static_cast<std::uint32_t>(bytes[2]) << 16 |
                                     static_cast<std::uint32_t>(bytes[3]) << 24);
}

// The inverse of int_from_bytes: 300 is 0x12C and becomes 2C 01 00 00.
void int_to_bytes(std::int32_t value, std::uint8_t* bytes) {
    const auto bits = static_cast<std::uint32_t>(value);
    for (int i = 0; i < 4; ++i)
        bytes[i] = static_cast<std::uint8_t>(bits >> (8 * i));
}

// The length must already be range checked: a negative one would turn into a huge size here. The
// field is consumed whole even when the text ends early, so the next read starts at the right
// place.
bool read_text(missionreader& in, std::int32_t length, std::string& out) {
    out.assign(static_cast<std::size_t>(length), '\0');
    if (!in.read_bytes(out.data(), out.size()))
        return false;
    // A text without its NUL ends with the field; one with an early NUL ends there.
    out.resize(std::strlen(out.c_str()));
    return true;
}

// Three bytes per pixel in the file, the first landing in bits 16 to 23: 10 20 30 (hex) becomes
// 0x102030, with the top byte zero.
bool read_preview(missionreader& in, std::vector<std::uint32_t>& out) {
    std::vector<std::uint8_t> bytes(MISSION_PREVIEW_BYTES);
    if (!in.read_bytes(bytes.data(), bytes.size()))
        return false;
    out.resize(PREVIEW_PIXELS);
    for (std::size_t i = 0; i < PREVIEW_PIXELS; ++i)
        out[i] = static_cast<std::uint32_t>(bytes[3 * i]) << 16 | static_cast<std::uint32_t>(bytes[3 * i + 1]) << 8 |
                 bytes[3 * i + 2];
    return true;
}

// Cuts a text that does not fit and always ends it with a NUL: "abcdef" in a field of 4 becomes
// "abc". The size must be at least 1, or size - 1 wraps around.
void copy_cut(const std::string& text, char* field, std::size_t size) {
    const std::size_t length = std::min(text.size(), size - 1);
    std::memcpy(field, text.data(), length);
    field[length] = '\0';
}

bool clear_preview(bitmap& preview) {
    return preview.create(MISSION_PREVIEW_SIDE, MISSION_PREVIEW_SIDE) && preview.clear(make_rgb(0, 0, 0));
}

} // namespace

// All or nothing: a request beyond the end copies nothing and leaves the position where it was.
// Comparing with what remains, rather than adding count to the position, keeps a huge count from
// overflowing.
bool missionreader::read_bytes(void* out, std::size_t count) {
    if (count > remaining())
        return false;
    if (count > 0)
        std::memcpy(out, m_bytes.data() + m_position, count);
    m_position += count;
    return true;
}

bool missionreader::read_byte(std::uint8_t& out) { return read_bytes(&out, 1); }

bool missionreader::read_int(std::int32_t& out) { return read_ints(&out, 1); }

bool missionreader::read_ints(std::int32_t* out, std::size_t count) {
    // Divided rather than multiplied, as 4 * count could wrap for a large count. With 7 bytes left
    // one integer can be read and two are refused.
    if (count > remaining() / 4)
        return false;
    const std::uint8_t* bytes = m_bytes.data() + m_position;
    for (std::size_t i = 0; i < count; ++i)
        out[i] = int_from_bytes(bytes + 4 * i);
    m_position += 4 * count;
    return true;
}

bool missionreader::read_float(float& out) {
    std::int32_t bits;
    if (!read_int(bits))
        return false;
    // The bits are taken as they are, so a file can deliver a NaN or an infinity; range checks are
    // up to the caller.
    out = std::bit_cast<float>(bits);
    return true;
}

// Reads at most limit bytes. A longer file is no error: the call succeeds with its first part.
// After a read error out still holds what arrived before it, so the result must be checked.
bool read_file_bytes(const char* path, std::vector<std::uint8_t>& out, std::size_t limit) {
    out.clear();
    if (path == nullptr)
        return false;
    std::FILE* file = platform::open_file(path, "rb");
    if (file == nullptr)
        return false;
    std::uint8_t chunk[64 * 1024];
    bool ok = true;
    while (out.size() < limit) {
        // The last chunk is trimmed to the limit: with a limit of 100000 the requests are 65536
        // and then 34464 bytes.
        const std::size_t wanted = std::min(sizeof chunk, limit - out.size());
        const std::size_t got = std::fread(chunk, 1, wanted, file);
        out.insert(out.end(), chunk, chunk + got);
        // A short read means either the end of the file or an error, and ferror tells which.
        if (got < wanted) {
            ok = std::ferror(file) == 0;
            break;
        }
    }
    std::fclose(file);
    return ok;
}

missionwriter::~missionwriter() { discard(); }

// Drops an unfinished write; the target is not touched. After a commit m_file is null, so the
// destructor does nothing.
void missionwriter::discard() {
    if (m_file == nullptr)
        return;
    std::fclose(m_file);
    m_file = nullptr;
    std::remove(m_temporary.c_str());
}

bool missionwriter::open(const char* path) {
    // A write still open on this object is given up first, with its temporary file.
    discard();
    if (path == nullptr)
        return false;
    m_target = platform::resolve_path(path);
    // In the target's own directory, so that the rename in commit stays within one file system.
    m_temporary = m_target + ".tmp";
    m_failed = false;
    m_cause.clear();
    m_file = std::fopen(m_temporary.c_str(), "wb");
    if (m_file == nullptr)
        write_log("Error: (missionwriter::open) - cannot create %s: %s\n", m_temporary.c_str(), std::strerror(errno));
    return m_file != nullptr;
}

bool missionwriter::write_bytes(const void* data, std::size_t count) {
    const bool ok = m_file != nullptr && std::fwrite(data, 1, count, m_file) == count;
    // The first failure's cause is the one worth telling.
    if (!ok && !m_failed && m_file != nullptr)
        m_cause = std::strerror(errno);
    // Stays set until the next open. The return value speaks for this write alone, while commit
    // refuses if any write failed.
    m_failed = m_failed || !ok;
    return ok;
}

bool missionwriter::write_byte(std::uint8_t value) { return write_bytes(&value, 1); }

bool missionwriter::write_int(std::int32_t value) {
    std::uint8_t bytes[4];
    int_to_bytes(value, bytes);
    return write_bytes(bytes, sizeof bytes);
}

bool missionwriter::write_ints(const std::int32_t* values, std::size_t count) {
    std::vector<std::uint8_t> bytes(4 * count);
    for (std::size_t i = 0; i < count; ++i)
        int_to_bytes(values[i], bytes.data() + 4 * i);
    return write_bytes(bytes.data(), bytes.size());
}

bool missionwriter::write_float(float value) { return write_int(std::bit_cast<std::int32_t>(value)); }

bool missionwriter::commit() {
    if (m_file == nullptr)
        return false;
    // fclose flushes the buffered tail, so its result counts as much as any write's.
    const bool closed = std::fclose(m_file) == 0;
    if (!closed && !m_failed)
        m_cause = std::strerror(errno);
    // The stream is gone even when fclose reports an error, so it must not be closed again by
    // discard.
    m_file = nullptr;
    if (m_failed || !closed) {
        write_log("Error: (missionwriter::commit) - failed to write mission file: %s: %s\n", m_target.c_str(),
                  m_cause.c_str());
        std::remove(m_temporary.c_str());
        return false;
    }
    // Until this rename the target still has its old contents.
    if (std::rename(m_temporary.c_str(), m_target.c_str()) != 0) {
        write_log("Error: (missionwriter::commit) - failed to replace mission file: %s: %s\n", m_target.c_str(),
                  std::strerror(errno));
        std::remove(m_temporary.c_str());
        return false;
    }
    return true;
}

// The reader argument names the calling function in the log lines. Width and height are passed on
// unchecked, so a caller that sizes anything by them must check them. On failure out may be partly
// filled.
bool read_mission_front(missionreader& in, missionfront& out, const char* reader, const char* path) {
    char tag[sizeof MISSION_TAG];
    if (!in.read_bytes(tag, sizeof tag) || std::memcmp(tag, MISSION_TAG, sizeof tag) != 0) {
        write_log("Error: (%s) - file: %s is not a mission file\n", reader, path);
        return false;
    }
    std::int32_t nameLength = 0;
    std::int32_t descriptionLength = 0;
    if (!in.read_int(nameLength) || !in.read_int(descriptionLength) || !in.read_int(out.width) ||
        !in.read_int(out.height) || !in.read_int(out.players)) {
        write_log("Error: (%s) - file: %s ends early\n", reader, path);
        return false;
    }
    // Stored lengths count the closing NUL, so an empty name has length 1. The check comes before
    // read_text, which allocates by this length.
    if (nameLength < 1 || nameLength > MISSION_TEXT_MAX) {
        write_log("Error: (%s) - file: %s has an invalid name length (%i)\n", reader, path, nameLength);
        return false;
    }
    if (descriptionLength < 1 || descriptionLength > MISSION_TEXT_MAX) {
        write_log("Error: (%s) - file: %s has an invalid description length (%i)\n", reader, path, descriptionLength);
        return false;
    }
    if (out.players < 1 || out.players > MISSION_PLAYERS_MAX) {
        write_log("Error: (%s) - file: %s has an invalid player count (%i)\n", reader, path, out.players);
        return false;
    }
    if (!read_text(in, nameLength, out.name) || !read_text(in, descriptionLength, out.description) ||
        !read_preview(in, out.preview)) {
        write_log("Error: (%s) - file: %s ends early\n", reader, path);
        return false;
    }
    return true;
}

bool write_mission_front(missionwriter& out, const missionfront& front) {
    // Texts and previews that no reader would take back are refused rather than written.
    if (front.name.size() >= TEXT_MAX || front.description.size() >= TEXT_MAX) {
        write_log("Error: (write_mission_front) - name or description longer than %i characters\n", MISSION_TEXT_MAX - 1);
        return false;
    }
    if (front.preview.size() != PREVIEW_PIXELS) {
        write_log("Error: (write_mission_front) - preview is not %ix%i pixels\n", MISSION_PREVIEW_SIDE, MISSION_PREVIEW_SIDE);
        return false;
    }
    std::vector<std::uint8_t> preview(MISSION_PREVIEW_BYTES);
    for (std::size_t i = 0; i < PREVIEW_PIXELS; ++i) {
        // The casts keep the low 8 bits, so whatever a pixel has in its top byte is dropped.
        preview[3 * i] = static_cast<std::uint8_t>(front.preview[i] >> 16);
        preview[3 * i + 1] = static_cast<std::uint8_t>(front.preview[i] >> 8);
        preview[3 * i + 2] = static_cast<std::uint8_t>(front.preview[i]);
    }
    bool ok = out.write_bytes(MISSION_TAG, sizeof MISSION_TAG);
    ok = out.write_int(static_cast<std::int32_t>(front.name.size() + 1)) && ok;
    ok = out.write_int(static_cast<std::int32_t>(front.description.size() + 1)) && ok;
    ok = out.write_int(front.width) && ok;
    ok = out.write_int(front.height) && ok;
    ok = out.write_int(front.players) && ok;
    ok = out.write_bytes(front.name.c_str(), front.name.size() + 1) && ok;
    ok = out.write_bytes(front.description.c_str(), front.description.size() + 1) && ok;
    return out.write_bytes(preview.data(), preview.size()) && ok;
}

bool make_preview(bitmap& preview, bitmap& minimap, int left, int top) {
    return clear_preview(preview) && minimap.blit(preview, left, top);
}

// Missing pixels stay black and surplus ones are ignored.
bool set_preview_pixels(bitmap& preview, const std::vector<std::uint32_t>& pixels) {
    bitmap::lockedview view;
    if (!clear_preview(preview) || !preview.lock(view))
        return false;
    const std::size_t count = std::min(pixels.size(), PREVIEW_PIXELS);
    // Pitch is the step between rows in pixels and may differ from the picture's width. With a
    // side of 128, pixel 130 goes to row 1, column 2.
    for (std::size_t i = 0; i < count; ++i)
        view.pixels[static_cast<int>(i) / MISSION_PREVIEW_SIDE * view.pitch + static_cast<int>(i) % MISSION_PREVIEW_SIDE] =
            pixels[i] & 0xFFFFFFu;
    return preview.unlock();
}

// The result has the full preview size in every case, as write_mission_front demands. A bitmap
// that cannot be locked gives a black picture, and a smaller one fills the top left corner.
std::vector<std::uint32_t> get_preview_pixels(bitmap& preview) {
    std::vector<std::uint32_t> pixels(PREVIEW_PIXELS, 0u);
    bitmap::lockedview view;
    if (!preview.lock(view))
        return pixels;
    const int width = std::min(view.width, MISSION_PREVIEW_SIDE);
    const int height = std::min(view.height, MISSION_PREVIEW_SIDE);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels[static_cast<std::size_t>(y * MISSION_PREVIEW_SIDE + x)] = view.pixels[y * view.pitch + x] & 0xFFFFFFu;
    preview.unlock();
    return pixels;
}

bool read_mission_header(std::span<const std::uint8_t> bytes, const char* path, missionheader& out) {
    missionreader in(bytes);
    // Read into a local first, so a refused file leaves the caller's header unchanged.
    missionfront front;
    if (!read_mission_front(in, front, "load_mission_header", path))
        return false;
    copy_cut(front.name, out.name, sizeof out.name);
    copy_cut(front.description, out.description, sizeof out.description);
    out.width = front.width;
    out.height = front.height;
    out.players = front.players;
    out.preview = std::move(front.preview);
    return true;
}

bool load_mission_header(const char* path, missionheader& out) {
    std::vector<std::uint8_t> bytes;
    // Only as much as the longest possible front is read, not the whole map. With shorter texts
    // some bytes of what follows come along and are ignored. A null path also fails here, so the
    // call below gets a real one.
    if (!read_file_bytes(path, bytes, FRONT_MAX_BYTES)) {
        write_log("Error: (mission::load_header) - failed to open mission file: %s\n", path != nullptr ? path : "(null)");
        return false;
    }
    return read_mission_header(bytes, path, out);
}
