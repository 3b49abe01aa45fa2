#pragma once
// A picture being drawn: our own surface with filled shapes, thick lines and text. Shapes
// take local coordinates that the current placement (origin and scale) maps to pixels and are
// clipped to the placement's cell, so one drawing routine serves a sprite frame, a portrait
// and an icon alike. Pixels are filled where their centre lies inside a shape: no blending,
// so every colour drawn is a colour chosen.

#include "datagen/artrule.h"
#include "graphics/rgb.h"
#include "platform/surface.h"
#include "platform/text.h"

#include <algorithm>
#include <string>
#include <vector>

namespace datagen {

struct point {
    float x = 0.0f;
    float y = 0.0f;
};

class canvas {
public:
    canvas(int width, int height, rgb background);

    int width() const { return m_surface->width(); }
    int height() const { return m_surface->height(); }

    // Local (0, 0) lands on pixel (x, y) and one local unit spans scale pixels; drawing stays
    // inside clip.
    void place(float x, float y, float scale, platform::rect clip) { place(x, y, scale, scale, clip); }
    // The same with the two axes scaled apart (a figure squashed as it falls).
    void place(float x, float y, float scaleX, float scaleY, platform::rect clip);
    // Local coordinates are pixels of the whole picture again.
    void place_whole();

    void fill_rect(float x, float y, float w, float h, rgb colour);
    void fill_ellipse(float cx, float cy, float rx, float ry, rgb colour);
    void fill_polygon(const std::vector<point>& corners, rgb colour);
    // A line of the given width with round ends.
    void line(point from, point to, float width, rgb colour);
    // An outline ellipse thickness wide.
    void ring(float cx, float cy, float rx, float ry, float thickness, rgb colour);

    // Gives the team colour pixels (shades of magenta) the hue of colour, for pictures the
    // game shows untinted; the background the canvas was made with stays as it is.
    void tint_team(rgb colour);

    // Raw pixels, not placed (still clipped to the picture).
    void plot(int x, int y, rgb colour);
    rgb pixel(int x, int y) const;
    // Text in pixel coordinates; the art rule afterwards straightens any blended edge.
    void text(int x, int y, const std::string& line, const platform::text_style& style);
    // The width and height the text would take.
    static platform::text_size measure(const std::string& line, const platform::text_style& style);

    // Applies the art rule and writes a 32-bit BMP, making the folders on the way.
    bool save(const std::string& path, artrule rule);

private:
    float to_x(float x) const { return m_originX + x * m_scaleX; }
    float to_y(float y) const { return m_originY + y * m_scaleY; }
    float to_length(float length) const { return length * std::min(m_scaleX, m_scaleY); }
    // Fills every pixel of the clip within the box whose centre inside(x, y) accepts.
    template <class Inside>
    void fill_where(float left, float top, float right, float bottom, rgb colour, Inside inside);

    platform::surface_ptr m_surface;
    std::uint32_t m_background = 0;
    float m_originX = 0.0f;
    float m_originY = 0.0f;
    float m_scaleX = 1.0f;
    float m_scaleY = 1.0f;
    platform::rect m_clip;
};

} // namespace datagen
