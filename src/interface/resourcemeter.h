#pragma once
// The local player's stores on the in-game display: a vertical food gauge, filled from the
// bottom with a repeated tile in proportion to food over food capacity, inside a border, and
// three text lines for gold, food and fame. The layout is read from settings/buttons.ini.

#include "graphics/bitmap.h"

#include <cstdint>

class player;

class resourcemeter {
public:
    // Reads the layout and loads the tile and border images. False, with everything left as
    // it was, when a key is missing or the tile has no height; false too when the border
    // image cannot be loaded.
    bool init();
    // Draws the local player's meter. False when the partial top tile cannot be blitted or
    // the surface has no pixels.
    bool draw(bitmap& surface);

private:
    // One line of text with its black shadow 2 pixels down and right.
    struct textline {
        int x;
        int y;
        std::uint32_t colour;  // 0x00BBGGRR
    };

    // The gauge's fill height in pixels, within 0 and the meter's height.
    int fill_level(const player& owner) const;
    bool draw_gauge(bitmap& surface, int level);
    static void draw_line(bitmap& surface, const textline& line, const char* text);

    bitmap m_tile;
    bitmap m_border;
    int m_meterX = 0;
    int m_meterY = 0;
    int m_meterWidth = 0;
    int m_meterHeight = 0;
    int m_borderX = 0;
    int m_borderY = 0;
    int m_borderWidth = 0;
    int m_borderHeight = 0;
    int m_tileHeight = 0;
    int m_tileWidth = 0;
    textline m_gold{5, 20, 0x11EDFF};
    textline m_food{5, 20, 0x72D900};
    textline m_fame{5, 40, 0xFF4000};
};
