#pragma once
// A client front end for the menu tests, thrown away afterwards: the globals and the
// interface (its input read from a hidden window, scripted by the test), and in a fresh
// working folder every menu file, menuscreens.ini, the screens' layout files, their button
// images (flat colours with a caption) and a missions folder. Frames run as the client's
// menu state runs them: the interface polls the input, then the menu draws and acts.

#include "graphics/bitmap.h"
#include "menus/menu.h"
#include "platform/window.h"
#include "support/working_dir.h"

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class gameinterface;
class menuscreen;
struct missionfront;

using inifile = std::map<std::string, std::map<std::string, std::string>>;

// A rectangle of the fixture's layout.
struct area {
    int x;
    int y;
    int width;
    int height;
    int centre_x() const { return x + width / 2; }
    int centre_y() const { return y + height / 2; }
};

// Where the fixture's layout puts things on the 800 x 600 screen, and the screens' ids.
namespace layout {
inline constexpr int login = 0;
inline constexpr int main = 1;
inline constexpr int campaign = 2;
inline constexpr int key_settings = 3;
inline constexpr int multiplayer = 4;
inline constexpr int lobby = 5;
inline constexpr int credits = 6;
inline constexpr int help = 7;

inline constexpr area name_field{300, 250, 200, 20};
inline constexpr area login_ok{300, 300, 120, 32};
inline constexpr area login_quit{300, 350, 120, 32};
inline constexpr area main_campaign{300, 100, 200, 36};
inline constexpr area main_multiplayer{300, 150, 200, 36};
inline constexpr area main_settings{300, 200, 200, 36};
inline constexpr area main_help{300, 250, 200, 36};
inline constexpr area main_credits{300, 300, 200, 36};
inline constexpr area main_quit{300, 350, 200, 36};
inline constexpr area play{440, 540, 120, 32};
inline constexpr area back{580, 540, 120, 32};
inline constexpr area list{20, 60, 380, 64};  // the campaign's and the lobby's mission list
inline constexpr area preview{541, 80, 128, 128};
inline constexpr area keys_back{20, 540, 120, 32};
inline constexpr area key_row{20, 60, 130, 24};  // the first row; the others follow
inline constexpr std::uint32_t key_row_colour = 0x404040;
inline constexpr int key_columns = 5;
inline constexpr int key_padding = 22;
inline constexpr area join{248, 320, 120, 32};
inline constexpr area port_field{438, 150, 109, 17};
inline constexpr area address_field{248, 150, 28, 17};  // part 1; the others follow 29 pixels apart
inline constexpr area player_field{248, 250, 295, 17};
inline constexpr area ready{300, 520, 120, 32};
inline constexpr area not_ready{440, 520, 120, 32};
inline constexpr area leave{580, 520, 120, 32};
inline constexpr area status_field{20, 480, 600, 20};
inline constexpr area single_button{340, 500, 120, 32};  // help, credits, win and lose go on here
inline constexpr area resume{300, 210, 200, 36};
inline constexpr area end_game{300, 260, 200, 36};
inline constexpr area quit_program{300, 310, 200, 36};
inline constexpr area ingame_help{300, 360, 200, 36};
} // namespace layout

class menuworld {
public:
    menuworld();
    ~menuworld();
    menuworld(const menuworld&) = delete;
    menuworld& operator=(const menuworld&) = delete;

    // Every file of the fixture by path: the menu files, menuscreens.ini and the layouts.
    static std::map<std::string, inifile> standard_files();
    void write_ini(const std::string& path, const inifile& file) const;
    // A mission file with the front part only, which is all the pickers read.
    void write_mission(const std::string& path, const missionfront& front) const;
    static missionfront sample_mission(const std::string& name, std::uint32_t colour);
    // A flat picture with its see-through pixel (0, 0) magenta; two columns when highlight
    // is given, each with the caption.
    void write_picture(const std::string& path, int width, int height, std::uint32_t colour,
                       const std::string& caption = "", std::uint32_t highlight = 0) const;

    // A menu loaded from a menu file of the fixture.
    menu& load(const std::string& file);
    menu& front();

    // One frame of the menu over a cleared back buffer: poll, then draw and act.
    menuresult frame(menu& shown);
    // Puts the pointer near (x, y) and returns where it is.
    std::pair<int, int> point_at(int x, int y);
    // Press and release over (x, y): the click counts in the frame of the release.
    menuresult click(menu& shown, int x, int y);
    menuresult click(menu& shown, const area& target) { return click(shown, target.centre_x(), target.centre_y()); }
    // Characters typed during one frame.
    menuresult type(menu& shown, const std::string& text);
    // A key pressed and released, a frame each.
    void press_key(menu& shown, int code);
    int current_id(const menu& shown) const;
    template <class Screen>
    Screen& current(const menu& shown) const {
        return dynamic_cast<Screen&>(*shown.get_current_screen());
    }

    gameinterface& hud();
    platform::window& window() { return m_window; }
    bitmap& picture() { return m_frame; }
    std::uint32_t pixel(int x, int y) { return rgb_to_pixel(m_frame.get_pixel(x, y)); }
    // True when the back buffer shows exactly this menu text (white, Arial) at (x, y) over a
    // flat background.
    bool shows_text(int x, int y, const std::string& text, int height = 20, std::uint32_t background = 0);
    // Saves the back buffer as name.bmp into the folder that DROSK_MENU_SHOTS names, if any.
    void shot(const std::string& name);

private:
    void write_images() const;
    void write_keymap() const;

    scoped_working_dir m_dir;
    platform::window m_window;
    bitmap m_frame;
    std::deque<menu> m_menus;
    menu* m_front = nullptr;
};
