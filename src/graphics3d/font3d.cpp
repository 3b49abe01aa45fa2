/*
 * Turns text into an RGBA picture whose colour is the same everywhere and whose alpha holds the
 * shape of the glyphs. create stores the style and tests it; render measures the text, draws it on
 * a scratch surface and converts that pixel by pixel.
 */
#include "graphics3d/font3d.h"

#include "platform/surface.h"

bool font3d::create(const std::string& face, int height, bool bold, bool italic, bool underline) {
    m_style = platform::text_style{};
    m_style.face = face;
    m_style.height = height;
    m_style.weight = bold ? 700 : 400;
    m_style.italic = italic;
    m_style.underline = underline;
    // Measuring a letter shows whether the font opens: no height means no font, and render then
    // refuses.
    m_created = platform::text_extent("A", m_style).height > 0;
    return m_created;
}

bool font3d::render(const char* text, rgb colour, platform::rgba_image& out) const {
    // Cleared first, so a failed call leaves an empty picture and not the previous text.
    out = platform::rgba_image{};
    if (!m_created || text == nullptr || *text == 0)
        return false;
    const platform::text_size size = platform::text_extent(text, m_style);
    platform::surface_ptr glyphs = platform::make_surface(size.width, size.height);
    if (!glyphs)
        return false;
    // White on black: each pixel's brightness is how much of it the glyphs cover.
    platform::text_style white = m_style;
    white.colour = 0x00FFFFFF;
    if (!platform::draw_text(*glyphs, 0, 0, text, white))
        return false;
    out.width = size.width;
    out.height = size.height;
    out.pixels.reserve(static_cast<std::size_t>(size.width) * static_cast<std::size_t>(size.height) * 4);
    for (int y = 0; y < size.height; ++y)
        for (int x = 0; x < size.width; ++x) {
            // White glyphs have equal channels, so green alone gives the coverage. Coverage 128
            // with alpha 200 gives 128 * 200 / 255 = 100.
            const unsigned coverage = glyphs->row(y)[x] >> 8 & 0xFF;
            out.pixels.insert(out.pixels.end(),
                              {colour.r, colour.g, colour.b, static_cast<std::uint8_t>(coverage * colour.alpha / 255)});
        }
    return true;
}
