/*
 * Keeps a picture on a reference-counted surface and loads, copies and draws it. set_surface is
 * where a bitmap takes on a new surface: it resets size, key, lock and file name, so load and
 * reload put the name back afterwards. Size and key flag are held per bitmap, while pixels and key
 * colour sit on the surface and are seen by every bitmap sharing it. Pixel drawing goes through a
 * drawing_lock, whose lock call brings back a lost surface first; clear and blit call restore
 * themselves.
 */
#include "graphics/bitmap.h"

#include "foundation/badfiles.h"

#include "foundation/log.h"
#include "graphics/circlepoints.h"
#include "platform/bmpfile.h"
#include "platform/files.h"

#include <algorithm>
#include <cstdio>

namespace {

// The "Error code" the log lines give: what was wrong with the surface.
enum error_code : unsigned { surface_lost = 1, no_surface = 2 };

// Locks a bitmap for one drawing operation. A lock the caller already holds stays held, so
// that reading a pixel inside the caller's own lock does not end it.
class drawing_lock {
public:
    // m_held_before has to be read before lock runs, because lock sets that same flag. Read
    // afterwards, it would be true after every successful lock and the destructor would never
    // unlock.
    explicit drawing_lock(bitmap& target) : m_target(target), m_held_before(target.is_locked()) {
        m_ok = m_target.lock(m_view);
    }
    ~drawing_lock() {
        if (m_ok && !m_held_before)
            m_target.unlock();
    }
    // A copy's destructor would end the lock while the first object still draws under it.
    drawing_lock(const drawing_lock&) = delete;
    drawing_lock& operator=(const drawing_lock&) = delete;

    bool ok() const { return m_ok; }
    const bitmap::lockedview& view() const { return m_view; }

private:
    bitmap& m_target;
    bool m_held_before;
    bool m_ok = false;
    bitmap::lockedview m_view;
};

// Coordinates are 64-bit so that points computed from extreme arguments cannot wrap back
// onto the bitmap.
void plot(const bitmap::lockedview& view, long long x, long long y, std::uint32_t pixel) {
    // The x test matters as much as the y test: an x at or beyond the width could land in a later
    // row.
    if (x >= 0 && y >= 0 && x < view.width && y < view.height)
        view.pixels[y * view.pitch + x] = pixel;
}

// 0x00FF00FF is marked, with red and blue 255 and green 0; greys and white are not, since their
// green equals the blue.
bool is_player_colour(std::uint32_t pixel) {
    const std::uint32_t red = pixel >> 16 & 0xFF;
    const std::uint32_t green = pixel >> 8 & 0xFF;
    const std::uint32_t blue = pixel & 0xFF;
    return blue == red && blue != green;
}

// The tint scaled by the marked pixel's intensity: component x blue / 256.
std::uint32_t tinted(std::uint32_t pixel, rgb tint) {
    // Pixel 0x00800080 has intensity 128, so tint (255, 128, 0) gives 255 * 128 / 256 = 127, then
    // 64 and 0: 0x007F4000. Dividing by 256 keeps even the brightest result at 254.
    const std::uint32_t intensity = pixel & 0xFF;
    return rgb_to_pixel(make_rgb(static_cast<std::uint8_t>(tint.r * intensity / 256),
                                 static_cast<std::uint8_t>(tint.g * intensity / 256),
                                 static_cast<std::uint8_t>(tint.b * intensity / 256)));
}

// Logs and reports a failure here and returns null, so load and reload need only return false.
platform::surface_ptr read_picture(const std::string& file) {
    platform::bmp_image image = platform::read_bmp(file);
    if (!image.pixels) {
        write_log("ddrawwrapper::load_to_surface - failed to load bitmap %s.  Windows error code: %i\n", file.c_str(),
                  static_cast<int>(image.error));
        report_bad_file(file.empty() ? "(a picture without a name)" : file, platform::describe_bmp_error(image.error));
    }
    return image.pixels;
}

} // namespace

bitmap::bitmap(const bitmap& other) { *this = other; }

// The tint is not taken over; this bitmap keeps its own.
bitmap& bitmap::operator=(const bitmap& other) {
    if (this == &other)
        return *this;
    set_surface(other.m_surface);
    // Must follow set_surface, which turns keying off. The key colour needs no copying, as it
    // belongs to the shared surface.
    m_keyed = other.m_keyed;
    return *this;
}

// Views filled by an earlier lock still point into the old surface, so they must not be used after
// this call.
void bitmap::set_surface(platform::surface_ptr surface) {
    m_surface = std::move(surface);
    m_file_name.clear();
    m_width = m_surface ? m_surface->width() : 0;
    m_height = m_surface ? m_surface->height() : 0;
    m_keyed = false;
    m_locked = false;
}

bool bitmap::create(int width, int height) {
    platform::surface_ptr created = platform::make_surface(width, height);
    // Done even when created is null, which is what empties the bitmap on failure.
    set_surface(created);
    if (!created) {
        write_log("ddrawwrapper::create_surface - failed to create offscreen surface.  Size: %ix%i\n", width, height);
        return false;
    }
    return true;
}

bool bitmap::load(const std::string& file) {
    // The file is read before anything is changed, so a failed read keeps the old picture.
    platform::surface_ptr pixels = read_picture(file);
    if (!pixels)
        return false;
    std::string name = file;  // file may be our own name, which set_surface clears
    set_surface(pixels);
    m_file_name = std::move(name);
    return true;
}

bool bitmap::reload() {
    if (m_file_name.empty())
        return false;
    platform::surface_ptr pixels = read_picture(m_file_name);
    if (!pixels)
        return false;
    // A new size needs a new surface: keying is then off until set again, and bitmaps that shared
    // the old surface keep the old picture. With the same size, surface, key and lock all stay.
    if (!m_surface || pixels->width() != m_width || pixels->height() != m_height) {
        std::string name = m_file_name;
        set_surface(pixels);
        m_file_name = std::move(name);
        return true;
    }
    // When restore calls reload the surface is already back; a direct call may still find it lost.
    if (m_surface->is_lost())
        m_surface->restore();
    std::copy_n(pixels->pixels(), static_cast<std::size_t>(m_width) * static_cast<std::size_t>(m_height),
                m_surface->pixels());
    return true;
}

// The key flag stays set, but the next reload finds no surface, goes through set_surface and
// clears it, so the colour key must then be set again.
void bitmap::release_surface() {
    m_surface = nullptr;
    m_width = 0;
    m_height = 0;
    m_locked = false;
}

bool bitmap::restore() {
    if (!m_surface || !m_surface->is_lost())
        return true;
    // From here the surface no longer counts as lost. If reload fails, this call returns false but
    // the next one returns true, with the picture still not read back.
    m_surface->restore();
    return reload();
}

bool bitmap::set_trans_color(rgb colour) {
    if (!m_surface) {
        write_log("bitmap::set_trans_color - Warning: attempting to set color key on NULL surface.\n");
        return false;
    }
    // The colour reaches all bitmaps on this surface, but m_keyed is set for this one alone; a
    // sharer whose flag is off goes on copying every pixel.
    m_surface->set_color_key(rgb_to_pixel(colour));
    m_keyed = true;
    return true;
}

bool bitmap::clear(rgb colour) {
    if (!m_surface) {
        write_log("bitmap::clear - Warning: attempting to blit NULL surface.\n");
        return false;
    }
    if (!restore()) {
        write_log("bitmap::clear - Warning: surface was lost.\n");
        return false;
    }
    if (!m_surface->fill(platform::rect{0, 0, m_width, m_height}, rgb_to_pixel(colour))) {
        write_log("bitmap::clear - failed to perform color fill Blt.  Error code: 0x%08X\n", surface_lost);
        return false;
    }
    return true;
}

bool bitmap::blit(bitmap& dest, int x, int y, const platform::rect* source) {
    if (!m_surface)
        return false;
    // Only the source is restored here, not dest.
    if (!restore()) {
        write_log("bitmap::blit - failed to restore this bitmap's surface.  Error code: 0x%08X\n", surface_lost);
        return false;
    }
    return copy_to(dest, x, y, source != nullptr ? *source : platform::rect{0, 0, m_width, m_height}, m_keyed);
}

bool bitmap::copy_to(bitmap& dest, int x, int y, const platform::rect& area, bool keyed) const {
    if (!m_surface || !dest.m_surface || !platform::blit(*dest.m_surface, x, y, *m_surface, area, keyed)) {
        write_log("bitmap::blit - failed to perform Blt.  Error code: 0x%08X\n",
                  m_surface && dest.m_surface ? surface_lost : no_surface);
        return false;
    }
    return true;
}

bool bitmap::copy_from(const bitmap& other) {
    if (&other == this)
        return true;
    if (!other.m_surface) {
        // set_surface also drops the file name, so a later reload cannot bring the former picture
        // back.
        set_surface(nullptr);  // a copy of nothing is nothing, as for a bin's empty elements
        return true;
    }
    if (!create(other.m_width, other.m_height))
        return false;
    if (other.m_keyed)
        set_trans_color(rgb_from_pixel(other.m_surface->color_key()));
    // Copied with keying off so that key-coloured pixels arrive too; a keyed copy would skip them
    // and leave the new surface's black in their place.
    return other.copy_to(*this, 0, 0, platform::rect{0, 0, m_width, m_height}, false);
}

// The lock is a flag of this bitmap, not of the surface, so it does not keep out other bitmaps
// sharing the pixels. A failed restore is only logged, and drawing goes ahead on the surface.
bool bitmap::lock(lockedview& view) {
    if (!m_locked) {
        if (!m_surface) {
            write_log("bitmap::lock - Failed to lock surface.  Error code: 0x%08X\n", no_surface);
            return false;
        }
        if (!restore())
            write_log("bitmap::lock - Warning: surface was lost.\n");
        m_locked = true;
    }
    // m_surface cannot be null here even when the lock was already held, because set_surface and
    // release_surface both clear m_locked.
    view = lockedview{m_surface->pixels(), m_surface->pitch(), m_width, m_height};
    return true;
}

// Returns true in every case, even when nothing was locked or the restore failed.
bool bitmap::unlock() {
    if (!m_locked)
        return true;
    m_locked = false;
    if (!restore())
        write_log("bitmap::unlock - Warning: surface was lost.\n");
    return true;
}

rgb bitmap::get_pixel(int x, int y) {
    // An empty bitmap has size 0 x 0, so every point on it ends here. The black returned cannot be
    // told from a real black pixel.
    if (x < 0 || y < 0 || x >= m_width || y >= m_height) {
        write_log("bitmap::get_pixel - Error.  Attempting to get pixel outside of bitmap.  Point (%i,%i) on %ix%i\n", x,
                  y, m_width, m_height);
        return make_rgb(0, 0, 0);
    }
    drawing_lock locked(*this);
    if (!locked.ok()) {
        write_log("bitmap::get_pixel - Failed to lock.\n");
        return make_rgb(0, 0, 0);
    }
    const lockedview& view = locked.view();
    return rgb_from_pixel(view.pixels[static_cast<std::ptrdiff_t>(y) * view.pitch + x]);
}

void bitmap::set_pixel(int x, int y, rgb colour) {
    if (x < 0 || y < 0 || x >= m_width || y >= m_height) {
        write_log("bitmap::set_pixel - Error.  Attempting to put pixel outside of bitmap.  Point (%i,%i) on %ix%i\n", x,
                  y, m_width, m_height);
        return;
    }
    drawing_lock locked(*this);
    if (!locked.ok()) {
        write_log("bitmap::set_pixel - Failed to lock.");
        return;
    }
    plot(locked.view(), x, y, rgb_to_pixel(colour));
}

// view must come from the current lock of this bitmap: the checks cover the flag and a null
// pointer, not which surface the view belongs to.
void bitmap::set_pixel_locked(int x, int y, rgb colour, const lockedview& view) {
    if (m_locked && view.pixels != nullptr)
        plot(view, x, y, rgb_to_pixel(colour));
}

// Right and bottom are exclusive. Clamping comes before narrowing to int, so on a width of 100 the
// span -5 to 3 becomes 0 to 3, and 150 to 160 becomes the empty 100 to 100. The caller holds a
// lock, which guarantees a surface.
void bitmap::fill_area(long long left, long long top, long long right, long long bottom, rgb colour) {
    const auto across = [this](long long value) { return static_cast<int>(std::clamp(value, 0LL, 0LL + m_width)); };
    const auto down = [this](long long value) { return static_cast<int>(std::clamp(value, 0LL, 0LL + m_height)); };
    m_surface->fill(platform::rect{across(left), down(top), across(right), down(bottom)}, rgb_to_pixel(colour));
}

void bitmap::draw_rect(int x, int y, int w, int h, rgb colour) {
    if (x > m_width || y > m_height || w < 1 || h < 1)
        return;
    drawing_lock locked(*this);
    if (!locked.ok()) {
        write_log("bitmap::set_pixel - Failed to lock.");
        return;
    }
    // The far edges lie on x + w and y + h themselves: x = 10 and w = 5 draw columns 10 to 15, so
    // the exclusive end is 16.
    const long long right = 0LL + x + w;
    const long long bottom = 0LL + y + h;
    fill_area(x, y, right + 1, y + 1LL, colour);
    fill_area(x, bottom, right + 1, bottom + 1, colour);
    fill_area(x, y, x + 1LL, bottom + 1, colour);
    fill_area(right, y, right + 1, bottom + 1, colour);
}

void bitmap::draw_rect_filled(int x, int y, int w, int h, rgb colour) {
    if (x > m_width || y > m_height || w < 1 || h < 1)
        return;
    drawing_lock locked(*this);
    if (!locked.ok()) {
        write_log("bitmap::draw_rect_filled - Failed to lock.");
        return;
    }
    // One pixel less each way than draw_rect's outline: x = 10 and w = 5 fill columns 10 to 14.
    fill_area(x, y, 0LL + x + w, 0LL + y + h, colour);
}

bool bitmap::draw_flat_circle(int centre_x, int centre_y, int radius, rgb colour) {
    drawing_lock locked(*this);
    if (!locked.ok())
        return false;
    const lockedview& view = locked.view();
    const std::uint32_t pixel = rgb_to_pixel(colour);
    // Radius 0 still marks the centre and its right and lower neighbours; a negative radius draws
    // nothing, yet the result is true.
    for_each_flat_circle_point(radius, [&](long long x, long long y) { plot(view, centre_x + x, centre_y + y, pixel); });
    return true;
}

void bitmap::draw_circle(int centre_x, int centre_y, int radius, rgb colour) {
    drawing_lock locked(*this);
    if (!locked.ok()) {
        write_log("bitmap::set_pixel - Failed to lock.");
        return;
    }
    const lockedview& view = locked.view();
    const std::uint32_t pixel = rgb_to_pixel(colour);
    // Radius 2 steps through (0, 2) and (1, 2), which mirror into 12 different pixels. Some points
    // are plotted twice, harmless for a plain overwrite.
    for_each_circle_point(radius, [&](long long x, long long y) { plot(view, centre_x + x, centre_y + y, pixel); });
}

// Changes the pixels for every bitmap on the surface. A tinted pixel stays marked only if its new
// red and blue are equal and differ from green, so a second tint generally needs the original
// pixels again. Reloading brings those back without applying m_tint.
void bitmap::colorize(rgb tint) {
    m_tint = tint;
    if (!m_surface) {
        write_log("Error: (bitmap::colorize) - invalid surface\n");
        return;
    }
    drawing_lock locked(*this);
    if (!locked.ok())
        return;
    const lockedview& view = locked.view();
    for (int y = 0; y < view.height; ++y) {
        std::uint32_t* row = view.pixels + static_cast<std::ptrdiff_t>(y) * view.pitch;
        for (int x = 0; x < view.width; ++x)
            if (is_player_colour(row[x]))
                row[x] = tinted(row[x], tint);
    }
}

bool bitmap::save(const std::string& path) {
    if (!m_surface) {
        write_log("bitmap::save - Failed to get surface description when trying to save '%s'.  Error code 0x%08X\n",
                  path.c_str(), no_surface);
        return false;
    }
    // A lost surface is refused rather than restored, so saving never changes the picture.
    if (m_surface->is_lost()) {
        write_log("bitmap::save - Failed to get DC for surface for saving '%s'.\n", path.c_str());
        return false;
    }
    std::FILE* file = platform::open_file(path, "wb");
    if (file == nullptr) {
        write_log("bitmap::save - Failed to open file '%s' for writing.\n", path.c_str());
        return false;
    }
    const bool written = platform::write_bmp(file, *m_surface);
    // fclose stands first so that the file is closed even after a failed write; its own result
    // counts because buffered data may reach the disk only then.
    return std::fclose(file) == 0 && written;
}
