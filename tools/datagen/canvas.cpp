#include "datagen/canvas.h"

#include "datagen/colour.h"
#include "graphics/bitmap.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace datagen {

canvas::canvas(int width, int height, rgb background)
    : m_surface(platform::make_surface(width, height)), m_background(rgb_to_pixel(background)) {
    if (!m_surface)
        m_surface = platform::make_surface(1, 1);
    m_surface->fill({0, 0, this->width(), this->height()}, rgb_to_pixel(background));
    place_whole();
}

void canvas::place(float x, float y, float scaleX, float scaleY, platform::rect clip) {
    m_originX = x;
    m_originY = y;
    m_scaleX = scaleX;
    m_scaleY = scaleY;
    m_clip = {std::max(clip.left, 0), std::max(clip.top, 0), std::min(clip.right, width()),
              std::min(clip.bottom, height())};
}

void canvas::place_whole() { place(0.0f, 0.0f, 1.0f, {0, 0, width(), height()}); }

template <class Inside>
void canvas::fill_where(float left, float top, float right, float bottom, rgb colour, Inside inside) {
    const int x0 = std::max(m_clip.left, static_cast<int>(std::floor(left)));
    const int y0 = std::max(m_clip.top, static_cast<int>(std::floor(top)));
    const int x1 = std::min(m_clip.right, static_cast<int>(std::ceil(right)) + 1);
    const int y1 = std::min(m_clip.bottom, static_cast<int>(std::ceil(bottom)) + 1);
    const std::uint32_t value = rgb_to_pixel(colour);
    for (int py = y0; py < y1; ++py) {
        std::uint32_t* row = m_surface->row(py);
        for (int px = x0; px < x1; ++px)
            if (inside(static_cast<float>(px) + 0.5f, static_cast<float>(py) + 0.5f))
                row[px] = value;
    }
}

void canvas::fill_rect(float x, float y, float w, float h, rgb colour) {
    const float left = to_x(x), top = to_y(y), right = to_x(x + w), bottom = to_y(y + h);
    fill_where(left, top, right, bottom, colour,
               [&](float px, float py) { return px >= left && px < right && py >= top && py < bottom; });
}

void canvas::fill_ellipse(float cx, float cy, float rx, float ry, rgb colour) {
    const float x = to_x(cx), y = to_y(cy), a = std::max(rx * m_scaleX, 0.5f), b = std::max(ry * m_scaleY, 0.5f);
    fill_where(x - a, y - b, x + a, y + b, colour, [&](float px, float py) {
        const float dx = (px - x) / a, dy = (py - y) / b;
        return dx * dx + dy * dy <= 1.0f;
    });
}

void canvas::fill_polygon(const std::vector<point>& corners, rgb colour) {
    if (corners.size() < 3)
        return;
    std::vector<point> placed;
    float top = 1e9f, bottom = -1e9f;
    for (const point& corner : corners) {
        placed.push_back({to_x(corner.x), to_y(corner.y)});
        top = std::min(top, placed.back().y);
        bottom = std::max(bottom, placed.back().y);
    }
    // Even-odd rule on the pixel centres, one row at a time.
    const std::uint32_t value = rgb_to_pixel(colour);
    const int y0 = std::max(m_clip.top, static_cast<int>(std::floor(top)));
    const int y1 = std::min(m_clip.bottom, static_cast<int>(std::ceil(bottom)) + 1);
    std::vector<float> crossings;
    for (int py = y0; py < y1; ++py) {
        const float cy = static_cast<float>(py) + 0.5f;
        crossings.clear();
        for (std::size_t i = 0, j = placed.size() - 1; i < placed.size(); j = i++) {
            const point& a = placed[i];
            const point& b = placed[j];
            if ((a.y > cy) != (b.y > cy))
                crossings.push_back((b.x - a.x) * (cy - a.y) / (b.y - a.y) + a.x);
        }
        std::sort(crossings.begin(), crossings.end());
        std::uint32_t* row = m_surface->row(py);
        for (std::size_t k = 0; k + 1 < crossings.size(); k += 2) {
            // Pixels whose centre lies between the two crossings.
            const int from = std::max(m_clip.left, static_cast<int>(std::ceil(crossings[k] - 0.5f)));
            const int to = std::min(m_clip.right, static_cast<int>(std::ceil(crossings[k + 1] - 0.5f)));
            for (int px = from; px < to; ++px)
                row[px] = value;
        }
    }
}

void canvas::line(point from, point to, float width, rgb colour) {
    const float ax = to_x(from.x), ay = to_y(from.y), bx = to_x(to.x), by = to_y(to.y);
    const float half = std::max(to_length(width) * 0.5f, 0.5f);
    const float dx = bx - ax, dy = by - ay, length2 = dx * dx + dy * dy;
    fill_where(std::min(ax, bx) - half, std::min(ay, by) - half, std::max(ax, bx) + half, std::max(ay, by) + half,
               colour, [&](float px, float py) {
                   float t = length2 > 0.0f ? ((px - ax) * dx + (py - ay) * dy) / length2 : 0.0f;
                   t = std::clamp(t, 0.0f, 1.0f);
                   const float ex = ax + t * dx - px, ey = ay + t * dy - py;
                   return ex * ex + ey * ey <= half * half;
               });
}

void canvas::ring(float cx, float cy, float rx, float ry, float thickness, rgb colour) {
    const float x = to_x(cx), y = to_y(cy), a = std::max(rx * m_scaleX, 0.5f), b = std::max(ry * m_scaleY, 0.5f);
    const float inner = std::max(1.0f - to_length(thickness) / std::min(a, b), 0.0f);
    fill_where(x - a, y - b, x + a, y + b, colour, [&](float px, float py) {
        const float dx = (px - x) / a, dy = (py - y) / b;
        const float d = dx * dx + dy * dy;
        return d <= 1.0f && d >= inner * inner;
    });
}

void canvas::tint_team(rgb colour) {
    for (int y = 0; y < height(); ++y) {
        std::uint32_t* row = m_surface->row(y);
        for (int x = 0; x < width(); ++x) {
            const rgb c = rgb_from_pixel(row[x]);
            // A magenta background is the see-through key, not the team's colour.
            if (row[x] != m_background && c.g == 0 && c.r == c.b && c.r != 0)
                row[x] = rgb_to_pixel(shade(colour, static_cast<float>(c.r) / 255.0f));
        }
    }
}

void canvas::plot(int x, int y, rgb colour) {
    if (x >= 0 && y >= 0 && x < width() && y < height())
        m_surface->row(y)[x] = rgb_to_pixel(colour);
}

rgb canvas::pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width() || y >= height())
        return {};
    return rgb_from_pixel(m_surface->row(y)[x]);
}

void canvas::text(int x, int y, const std::string& line, const platform::text_style& style) {
    platform::draw_text(*m_surface, x, y, line.c_str(), style);
}

platform::text_size canvas::measure(const std::string& line, const platform::text_style& style) {
    return platform::text_extent(line.c_str(), style);
}

bool canvas::save(const std::string& path, artrule rule) {
    apply_art_rule(*m_surface, rule);
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), error);
    bitmap picture;
    picture.set_surface(m_surface);
    return picture.save(path);
}

} // namespace datagen
