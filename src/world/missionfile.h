#pragma once
// The byte layer of mission files (.crp): 32-bit little-endian integers and floats and plain
// bytes, one field after the other, no padding. Mission files travel between players, so the
// readers work on the file's bytes in memory and check every read against the bytes left. The
// writer never loses the file it replaces: it writes a temporary file beside the target and
// renames it over the target only when every write and the close succeeded.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <vector>

class bitmap;

inline constexpr char MISSION_TAG[8] = {'m', 'i', 's', 's', 'i', 'o', 'n', '\0'};
inline constexpr int MISSION_PREVIEW_SIDE = 128;
inline constexpr std::size_t MISSION_PREVIEW_BYTES = 3 * MISSION_PREVIEW_SIDE * MISSION_PREVIEW_SIDE;
// Name and description lengths (NUL included) and player counts a mission may have.
inline constexpr std::int32_t MISSION_TEXT_MAX = 64 * 1024;
inline constexpr std::int32_t MISSION_PLAYERS_MAX = 64;

class missionreader {
public:
    explicit missionreader(std::span<const std::uint8_t> bytes) : m_bytes(bytes) {}

    // Each read takes its bytes only when all of them are left; otherwise it takes nothing and
    // gives false.
    bool read_bytes(void* out, std::size_t count);
    bool read_byte(std::uint8_t& out);
    bool read_int(std::int32_t& out);
    bool read_ints(std::int32_t* out, std::size_t count);
    bool read_float(float& out);

    std::size_t remaining() const { return m_bytes.size() - m_position; }

private:
    std::span<const std::uint8_t> m_bytes;
    std::size_t m_position = 0;
};

// Reads at most limit bytes from the start of the file at path. False when it cannot be opened
// or read; the caller logs with its own words.
bool read_file_bytes(const char* path, std::vector<std::uint8_t>& out, std::size_t limit = SIZE_MAX);

class missionwriter {
public:
    missionwriter() = default;
    // A file never committed is removed; the target stays as it was.
    ~missionwriter();
    missionwriter(const missionwriter&) = delete;
    missionwriter& operator=(const missionwriter&) = delete;

    // Starts the temporary file for path; false when it cannot be created.
    bool open(const char* path);
    bool is_open() const { return m_file != nullptr; }

    // Each write reports its own result; a failed one also makes commit fail.
    bool write_bytes(const void* data, std::size_t count);
    bool write_byte(std::uint8_t value);
    bool write_int(std::int32_t value);
    bool write_ints(const std::int32_t* values, std::size_t count);
    bool write_float(float value);

    // Closes the file and puts it in place of the target. False, with a log line and the target
    // unchanged, when any write, the close or the rename failed.
    bool commit();

private:
    void discard();

    std::FILE* m_file = nullptr;
    std::string m_target;
    std::string m_temporary;
    std::string m_cause;  // why the first failed write failed
    bool m_failed = false;
};

// The front part of a mission file as every reader takes it: tag, header, name, description,
// preview picture.
struct missionfront {
    std::string name;        // the text up to its NUL
    std::string description; // the same; may hold line breaks
    std::int32_t width = 0;  // map size as the header repeats it, for display only
    std::int32_t height = 0;
    std::int32_t players = 0;
    std::vector<std::uint32_t> preview; // 128 x 128 pixels 0x00RRGGBB, rows from the top
};

// Reads the front part and refuses, with a log line naming reader and path, a file that is not
// a mission file, ends early, or has a name or description length outside 1 .. MISSION_TEXT_MAX
// or a player count outside 1 .. MISSION_PLAYERS_MAX.
bool read_mission_front(missionreader& in, missionfront& out, const char* reader, const char* path);
// Writes the front part; the texts are written with their NUL, the preview must hold 128 x 128
// pixels.
bool write_mission_front(missionwriter& out, const missionfront& front);

// The preview picture between a mission file's pixels and a bitmap. make_preview makes
// preview a black 128 x 128 picture with the minimap image at (left, top), as the editor
// saves it; set_preview_pixels makes it show pixels read from a file (black where pixels
// falls short); get_preview_pixels reads 128 x 128 pixels of it, black outside the bitmap.
bool make_preview(bitmap& preview, bitmap& minimap, int left, int top);
bool set_preview_pixels(bitmap& preview, const std::vector<std::uint32_t>& pixels);
std::vector<std::uint32_t> get_preview_pixels(bitmap& preview);

// What the mission pickers show of a mission; the texts are cut to fit their fields.
struct missionheader {
    char name[200] = {};
    char description[500] = {};
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t players = 0;
    std::vector<std::uint32_t> preview; // 128 x 128 pixels 0x00RRGGBB, rows from the top
};

// The header of a mission file held in memory; path only names it in log lines.
bool read_mission_header(std::span<const std::uint8_t> bytes, const char* path, missionheader& out);
// Reads only the front of the file at path.
bool load_mission_header(const char* path, missionheader& out);
