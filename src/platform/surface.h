#pragma once
// Our own drawing surface in memory: 32-bit pixels 0x00RRGGBB, row after row, `pitch`
// pixels apart. Bitmaps, the back buffer and text all draw into these.

#include <cstdint>
#include <memory>
#include <vector>

namespace platform {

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

private:
    int m_width;
    int m_height;
    std::vector<std::uint32_t> m_pixels;
};

using surface_ptr = std::shared_ptr<surface>;

} // namespace platform
