#pragma once
// A client engine for the interface tests, thrown away afterwards: the globals, a layout
// file and its images written into a fresh working folder, an 800 x 600 back buffer, a
// hidden window for the input devices, and a mission of two players over a flat map with
// the local player numbered 1. The interface is initialised and loaded; tests change the
// layout and start again where they need to.
//
// Every image is one flat colour (its pixel (0, 0) magenta, the sheet's see-through
// colour), so a probe of the back buffer tells which image lies there.

#include "graphics/bitmap.h"
#include "platform/text.h"
#include "platform/window.h"
#include "support/working_dir.h"

#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

class gameinterface;
class mission;
class unit;

using layoutfile = std::map<std::string, std::map<std::string, std::string>>;

// Where the fixture's layout puts things on the 800 x 600 screen.
namespace layout {
inline constexpr int screen_width = 800;
inline constexpr int screen_height = 600;
inline constexpr int button_size = 32;
inline constexpr int background_size = 208;
inline constexpr int padding = 4;
inline constexpr int minimap_size = 128;
inline constexpr int step = button_size + padding;
// The selection window.
inline constexpr int window_x = 140;
inline constexpr int window_y = 460;
inline constexpr int window_width = 440;
inline constexpr int window_height = 130;
inline constexpr int minimap_x = 8;
inline constexpr int minimap_y = screen_height - minimap_size - 8;
inline constexpr int chat_x = 10;
inline constexpr int chat_y = 400;
inline constexpr int chat_height = 16;
inline constexpr int chat_life = 100;
// The food gauge and its tile.
inline constexpr int meter_x = 702;
inline constexpr int meter_y = 12;
inline constexpr int meter_height = 96;
inline constexpr int tile_height = 16;

// The top-left corner of the grid cell (column, row) of the command buttons.
constexpr int cell_x(int column) { return screen_width - (3 - column) * step; }
constexpr int cell_y(int row) { return screen_height - (3 - row) * step; }
} // namespace layout

// Image colours (0x00RRGGBB).
namespace colours {
inline constexpr std::uint32_t panel = 0x303030;
inline constexpr std::uint32_t background = 0x202020;
inline constexpr std::uint32_t tile = 0x00AA00;
inline constexpr std::uint32_t border = 0x505050;
inline constexpr std::uint32_t icon = 0x8080FF;
inline constexpr std::uint32_t cursor = 0xFFFFFF;
inline constexpr std::uint32_t confirm = 0xFF00FF - 1;
inline constexpr std::uint32_t menu = 0x111111;
// Command button n's colour; its highlighted column is this with the low byte set.
constexpr std::uint32_t button(int n) { return 0x080000u * static_cast<std::uint32_t>(n + 1) + 0x0040u; }
} // namespace colours

// The command buttons of the layout, with their cells and colours.
struct buttonplace {
    const char* section;
    int column;
    int row;
    int colour_index;
};
const std::vector<buttonplace>& button_places();
std::uint32_t button_colour(const std::string& section);

class interfaceworld {
public:
    interfaceworld();
    ~interfaceworld();
    interfaceworld(const interfaceworld&) = delete;
    interfaceworld& operator=(const interfaceworld&) = delete;

    // The layout the fixture writes; change it and call start again.
    static layoutfile standard_layout();
    void write_layout(const layoutfile& file) const;
    // init and load of theInterface with the layout on disk; the result of init.
    bool start();
    // A new interface on this layout, every setting read so far forgotten.
    bool restart(const layoutfile& file);

    gameinterface& hud();
    mission& world();
    bitmap& frame() { return m_frame; }
    // The back buffer cleared to black.
    void clear_frame();
    // True when the frame shows exactly this text at (x, y) over a flat background, with a
    // black copy 2 pixels down and right first when shadowed.
    bool shows_text(int x, int y, const std::string& text, const platform::text_style& style, std::uint32_t background,
                    bool shadowed = false);
    // Moves the software cursor near (x, y) and returns where it is now.
    std::pair<int, int> move_cursor_to(int x, int y);
    std::uint32_t pixel(int x, int y) { return rgb_to_pixel(m_frame.get_pixel(x, y)); }

    // A unit of the fixture at (x, y) world pixels, owned by player number owner, with full
    // health 100 and the type's stats.
    unit& make_unit(int type, int owner, float x, float y);
    // Gives the local player count unit templates of cost 10 x (index + 1).
    void give_templates(int count);
    // Gives the unit a standing picture of width x height from the graphics bin, its hotspot
    // the picture's top-left corner.
    void give_picture(unit& target, int width, int height);
    // Gives the unit a portrait of width x height in one colour (its corner pixel the
    // see-through magenta), from the portrait bin.
    void give_portrait(unit& target, int width, int height, std::uint32_t colour);
    // Selects the units, in this order.
    void select(const std::vector<unit*>& units);

    void write_picture(const std::string& name, int width, int height, std::uint32_t colour,
                       std::uint32_t second_column = 0, int columns = 1) const;

private:
    void write_game_settings() const;

    scoped_working_dir m_dir;
    platform::window m_window;
    bitmap m_frame;
    std::deque<unit> m_units;
    std::vector<std::pair<int, int>> m_pictures;  // sizes in the graphics bin, by index
    std::vector<std::pair<std::string, std::uint32_t>> m_portraits;  // file and colour, by index
};
