#pragma once
// Our own drawing surface in memory: 32-bit pixels 0x00RRGGBB, row after row, `pitch`
// pixels apart. Bitmaps, the back buffer and text all draw into these.

#include <cstdint>
#include <memory>
#include <vector>

namespace platform {

// A rectangle of pixels: left and top inside, right and bottom just outside.
struct rect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

class surface {
public:
    // A surface of width x height pixels, all black; a side below 1 makes an empty surface.
    surface(int width, int height)
        : m_width(width > 0 && height > 0 ? width : 0), m_height(width > 0 && height > 0 ? height : 0),
          m_pixels(static_cast<std::size_t>(m_width) * static_cast<std::size_t>(m_height), 0u) {}

    int width() const { return m_width; }
    int height() const { return m_height; }
    int pitch() const { return m_width; }
    std::uint32_t* pixels() { return m_pixels.data(); }
    const std::uint32_t* pixels() const { return m_pixels.data(); }
    std::uint32_t* row(int y) { return m_pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(m_width); }
    const std::uint32_t* row(int y) const {
        return m_pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(m_width);
    }

    // The source colour key: keyed blits skip source pixels whose low 24 bits equal it.
    void set_color_key(std::uint32_t key) {
        m_key = key & 0x00FFFFFFu;
        m_has_key = true;
    }
    bool has_color_key() const { return m_has_key; }
    std::uint32_t color_key() const { return m_key; }

    // Fills the part of area that lies on the surface. False while the surface is lost.
    bool fill(const rect& area, std::uint32_t pixel);

    // A display surface can lose its memory (mode change, another program taking the
    // screen). Here memory is never lost, so the state exists for tests to provoke: while
    // lost, fills and blits fail; restore brings it back blank, as the display would, and
    // its owner must redraw or reload it.
    void mark_lost() { m_lost = true; }
    bool is_lost() const { return m_lost; }
    void restore();

private:
    int m_width;
    int m_height;
    std::vector<std::uint32_t> m_pixels;
    std::uint32_t m_key = 0;
    bool m_has_key = false;
    bool m_lost = false;
};

using surface_ptr = std::shared_ptr<surface>;

// Surfaces larger than this are refused: nothing the game draws comes near, and a hostile
// file must not make us allocate gigabytes.
constexpr int max_surface_side = 16384;
constexpr long long max_surface_pixels = 1LL << 24;

// A new black surface, or null when a side is below 1 or the size is beyond the limits.
surface_ptr make_surface(int width, int height);

// Copies the part of source_area of src to dest with its upper left corner at (dx, dy).
// The area is clipped to src and the result to dest; with keyed, source pixels equal to
// src's colour key are skipped. dest and src may be the same surface, even overlapping.
// False when either surface is lost.
bool blit(surface& dest, int dx, int dy, const surface& src, const rect& source_area, bool keyed);

} // namespace platform
