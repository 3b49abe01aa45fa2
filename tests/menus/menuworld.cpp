/*
 * Builds a small working front end on disk and in memory for the menu tests, then drives it frame
 * by frame with scripted input. The constructor creates the globals first, writes the layouts,
 * pictures, missions and keymap, and last sets up a hidden window for the input. One table of ini
 * contents feeds both the layout files and the button pictures, so their sizes agree. Tests then
 * load a menu and act through helpers that feed mouse, keys or characters to the interface and run
 * frames. Each frame redraws the shared back buffer, which the text and pixel checks read
 * afterwards.
 */
#include "menuworld.h"

#include "foundation/globals.h"
#include "foundation/settings.h"
#include "input/keymap_files.h"
#include "interface/gameinterface.h"
#include "menus/menuscreen.h"
#include "platform/text.h"
#include "world/datafiles.h"
#include "world/missionfile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace {

// Any other colour used in a fixture picture must differ from this one, or parts of that picture
// would vanish when drawn.
constexpr std::uint32_t see_through = 0xFF00FF;
// Menu time advances by this step per frame whatever the real clock says, so a test can reach a
// long timeout quickly: 2000 frames count as 40 seconds.
constexpr int frame_ms = 20;

struct buttonspec {
    const char* caption;  // empty: a see-through picture, the area of a list or preview
    area place;
    // The id of the screen the button leads to, as numbered in its menu file. Left at -1, the
    // layout gets no next key at all.
    int next = -1;
};

// The buttons of one screen: [prefix + i] name = the button's own section, which holds
// the picture, place and next. The caption is for the fixture's pictures only.
void add_buttons(inifile& file, const std::string& prefix, const std::vector<buttonspec>& buttons) {
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        const buttonspec& spec = buttons[i];
        // For prefix "loginbutton" and i = 0 the section is "theloginbutton0" and the picture
        // gfx/theloginbutton0.bmp. All screens share the gfx folder, so each screen needs a prefix
        // of its own to keep its pictures from overwriting another's.
        const std::string section = "the" + prefix + std::to_string(i);
        file[prefix + std::to_string(i)]["name"] = section;
        auto& keys = file[section];
        // This assignment replaces the whole section, so next has to be added after it. The
        // caption is stored in quotes, which write_images takes off again.
        keys = {{"name", "gfx/" + section + ".bmp"},
                {"positionx", std::to_string(spec.place.x)},
                {"positiony", std::to_string(spec.place.y)},
                {"width", std::to_string(spec.place.width)},
                {"height", std::to_string(spec.place.height)},
                {"directions", spec.caption[0] != '\0' ? "2" : "1"},
                {"caption", std::string("\"") + spec.caption + "\""}};
        if (spec.next >= 0)
            keys["next"] = std::to_string(spec.next);
    }
}

// A text field: letters 0 makes a digit field with a number for its default.
void add_field(inifile& file, int index, const area& place, int length, bool letters, const std::string& text) {
    const std::string section = "thefield" + std::to_string(index);
    file["textfield" + std::to_string(index)]["name"] = section;
    // The default is quoted only for a letter field: "player" is written with its quotes, the port
    // as plain 5000.
    file[section] = {{"positionx", std::to_string(place.x)}, {"positiony", std::to_string(place.y)},
                     {"width", std::to_string(place.width)}, {"height", std::to_string(place.height)},
                     {"length", std::to_string(length)},     {"letters", letters ? "1" : "0"},
                     {"default", letters ? "\"" + text + "\"" : text}};
}

void add_file_window(inifile& file) {
    file["filewin"] = {{"x", std::to_string(layout::list.x)},
                       {"y", std::to_string(layout::list.y)},
                       {"width", std::to_string(layout::list.width)},
                       {"height", std::to_string(layout::list.height)},
                       {"dir", "missions/"},
                       {"pattern", "*.crp"},
                       {"settings", "client/settings/filewindow.ini"}};
}

area shifted(const area& first, int dx, int dy) { return {first.x + dx, first.y + dy, first.width, first.height}; }

// Derives a steady colour from the caption by an FNV-1a hash, so a button looks the same in each
// run. The mask caps each channel at 127 and the OR lifts it to at least 16; see_through needs 255
// in red and blue, so it cannot come out.
std::uint32_t caption_colour(const std::string& caption) {
    std::uint32_t hash = 2166136261u;
    for (char c : caption)
        hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
    // Dark enough for white captions, never the see-through magenta.
    return (hash & 0x7F7F7F) | 0x101010;
}

} // namespace

// Builds the files afresh on each call and touches no disk; the constructor writes them and
// write_images reads the button sizes from them. References into the map are held while more files
// are added, which std::map allows because inserting does not move its elements.
std::map<std::string, inifile> menuworld::standard_files() {
    using namespace layout;
    std::map<std::string, inifile> files;
    // The section number is the screen's id and must match the constants in layout, since the
    // buttons' next values and the tests use those; type is a separate number. The lobby, for one,
    // is section 5 with type 10.
    files["menus/gamemenu.ini"] = {{"menu", {{"numofscreens", "8"}}}, {"0", {{"type", "0"}}}, {"1", {{"type", "2"}}},
                                   {"2", {{"type", "3"}}}, {"3", {{"type", "1"}}}, {"4", {{"type", "6"}}},
                                   {"5", {{"type", "10"}}}, {"6", {{"type", "7"}}}, {"7", {{"type", "12"}}}};
    files["menus/ingamemenu.ini"] = {{"menu", {{"numofscreens", "2"}}}, {"0", {{"type", "11"}}}, {"1", {{"type", "12"}}}};
    files["menus/winmenu.ini"] = {{"menu", {{"numofscreens", "1"}}}, {"0", {{"type", "8"}}}};
    files["menus/losemenu.ini"] = {{"menu", {{"numofscreens", "1"}}}, {"0", {{"type", "9"}}}};

    inifile& screens = files["client/settings/menuscreens.ini"];
    // Registers a screen in menuscreens.ini and returns the path of its layout file, ready to
    // index files with. The counts are given by hand and must equal the buttons and fields added
    // below, so adding a button means raising its count too.
    const auto screen = [&](const char* section, int buttons, int fields) {
        screens[section] = {{"numbuttons", std::to_string(buttons)}, {"numfields", std::to_string(fields)},
                            {"file", std::string("client/settings/") + section + ".ini"}};
        return std::string("client/settings/") + section + ".ini";
    };

    inifile& login_file = files[screen("login", 3, 1)];
    add_buttons(login_file, "loginbutton", {{"OK", login_ok, main}, {"GUEST", shifted(login_ok, 130, 0), main},
                                            {"QUIT", login_quit}});
    add_field(login_file, 0, name_field, 12, true, "player");

    add_buttons(files[screen("mainmenu", 8, 0)], "mainbutton",
                {{"CAMPAIGN", main_campaign, campaign}, {"DROSK", {250, 20, 300, 50}}, {"v1", {700, 570, 80, 20}},
                 {"SETTINGS", main_settings, key_settings}, {"MULTIPLAYER", main_multiplayer, multiplayer}, {"QUIT", main_quit},
                 {"CREDITS", main_credits, credits}, {"HELP", main_help, help}});

    inifile& campaign_file = files[screen("campaignmenu", 4, 0)];
    // The list and preview are buttons with an empty caption, which gives them a see-through
    // picture. Their place in the order is their index, so new buttons should not be put before
    // them without checking who uses those numbers.
    add_buttons(campaign_file, "campaignbutton", {{"PLAY", play}, {"BACK", back, main}, {"", list}, {"", preview}});
    add_file_window(campaign_file);

    inifile& keys_file = files[screen("settings", 2, 0)];
    add_buttons(keys_file, "settingsbutton", {{"BACK", keys_back, main}, {"OK", shifted(keys_back, 140, 0), main}});
    keys_file["controls"] = {{"textbg", "gfx/keyrow.bmp"},
                             {"width", std::to_string(key_row.width)},
                             {"height", std::to_string(key_row.height)},
                             {"numcolumns", std::to_string(key_columns)},
                             {"x", std::to_string(key_row.x)},
                             {"y", std::to_string(key_row.y)},
                             {"padding", std::to_string(key_padding)},
                             {"directions", "1"}};

    inifile& multiplayer_file = files[screen("multiplayer", 4, 6)];
    add_buttons(multiplayer_file, "multiplayerbutton",
                {{"JOIN", join, lobby}, {"BACK", shifted(join, 132, 0), main}, {"NET", {20, 560, 60, 20}},
                 {"LAN", {248, 400, 120, 32}}});
    add_field(multiplayer_file, 0, port_field, 5, false, "5000");
    const char* octets[] = {"127", "0", "0", "1"};
    // Fields 1 to 4 are the parts of the address, at x = 248, 277, 306 and 335: each is 28 wide,
    // leaving a gap of one pixel. The port is field 0 and the player's name field 5, the index the
    // tests read it by.
    for (int i = 0; i < 4; ++i)
        add_field(multiplayer_file, i + 1, shifted(address_field, 29 * i, 0), 3, false, octets[i]);
    add_field(multiplayer_file, 5, player_field, 20, true, "player");

    inifile& lobby_file = files[screen("lobby", 6, 1)];
    // The tests address READY as button 0, NOT READY as button 1 and the preview as button 5, so
    // this order matters. NOT READY's next is also where the menu stands once a network game has
    // started.
    add_buttons(lobby_file, "lobbybutton",
                {{"READY", ready}, {"NOT READY", not_ready, main}, {"LEAVE", leave, multiplayer},
                 {"LOBBY", {600, 20, 120, 24}}, {"", list}, {"", preview}});
    add_field(lobby_file, 0, status_field, 60, true, "Connecting...");
    add_file_window(lobby_file);

    add_buttons(files[screen("credits", 1, 0)], "creditsbutton", {{"THANKS", single_button, main}});
    add_buttons(files[screen("help", 1, 0)], "helpbutton", {{"GOT IT", single_button, main}});
    // The ids here are those of ingamemenu.ini, where help is screen 1, not layout::help, which
    // holds for the front menu only.
    add_buttons(files[screen("ingame", 5, 0)], "ingamebutton",
                {{"PAUSED", {300, 150, 200, 40}}, {"RESUME", resume}, {"END GAME", end_game},
                 {"QUIT", quit_program}, {"HELP", ingame_help, 1}});
    add_buttons(files[screen("win", 2, 0)], "winbutton", {{"VICTORY", {250, 200, 300, 60}}, {"OK", single_button}});
    add_buttons(files[screen("lose", 2, 0)], "losebutton", {{"DEFEAT", {250, 200, 300, 60}}, {"OK", single_button}});

    // The arrows fit the list exactly: 360 + 20 is its width of 380, and 48 + 16 its height of 64.
    // Changing the list's size or the arrow pictures means changing these too.
    files["client/settings/filewindow.ini"] = {{"uparrow", {{"name", "gfx/up.bmp"}, {"x", "360"}, {"y", "0"}}},
                                               {"downarrow", {{"name", "gfx/down.bmp"}, {"x", "360"}, {"y", "48"}}},
                                               {"slidebackground", {{"name", "gfx/slide.bmp"}}}};
    return files;
}

void menuworld::write_ini(const std::string& path, const inifile& file) const {
    std::string text;
    for (const auto& [section, keys] : file) {
        text += "[" + section + "]\n";
        for (const auto& [key, value] : keys)
            text += key + " = " + value + "\n";
    }
    m_dir.dir().write(path, text);
}

void menuworld::write_picture(const std::string& path, int width, int height, std::uint32_t colour,
                              const std::string& caption, std::uint32_t highlight) const {
    // A highlight of 0 stands for none, so a black highlight column cannot be asked for.
    const int columns = highlight != 0 ? 2 : 1;
    bitmap image;
    ASSERT_TRUE(image.create(width * columns, height));
    image.clear(rgb_from_pixel(colour));
    for (int column = 1; column < columns; ++column)
        image.draw_rect_filled(width * column, 0, width, height, rgb_from_pixel(highlight));
    platform::text_style style;
    style.face = "Arial";
    style.height = 14;
    const platform::text_size size = platform::text_extent(caption.c_str(), style);
    // The caption is centred in each column by itself: in a 120 wide button a 40 wide caption
    // starts at 40 in the first column and at 160 in the second.
    for (int column = 0; column < columns; ++column)
        platform::draw_text(*image.get_surface(), column * width + (width - size.width) / 2, (height - size.height) / 2,
                            caption.c_str(), style);
    // Set after the fill and the captions, so that nothing drawn can cover the pixel that gives
    // the see-through colour.
    image.set_pixel(0, 0, rgb_from_pixel(see_through));
    const std::filesystem::path file = m_dir.dir().file(path);
    std::filesystem::create_directories(file.parent_path());
    ASSERT_TRUE(image.save(file.string())) << path;
}

// Each button section of the layouts gets its picture: a captioned two-column sheet, or a
// see-through one for the list and preview areas.
void menuworld::write_images() const {
    for (const auto& [path, file] : standard_files()) {
        for (const auto& [section, keys] : file) {
            // Only button sections have a caption; fields, file windows and the key table are
            // passed over, and the pictures those need are written by name below.
            if (!keys.contains("caption"))
                continue;
            // Takes off the quotes that add_buttons put round it: a stored text of four
            // characters, "OK" with its quotes, gives the two between them, and a bare pair of
            // quotes gives an empty caption.
            const std::string caption = keys.at("caption").substr(1, keys.at("caption").size() - 2);
            const int width = std::stoi(keys.at("width"));
            const int height = std::stoi(keys.at("height"));
            if (caption.empty())
                write_picture(keys.at("name"), width, height, see_through);
            else
                write_picture(keys.at("name"), width, height, caption_colour(caption), caption, 0x3060A0);
        }
    }
    write_picture("gfx/keyrow.bmp", layout::key_row.width, layout::key_row.height, layout::key_row_colour);
    write_picture("gfx/up.bmp", 20, 16, 0x8080C0);
    write_picture("gfx/down.bmp", 20, 16, 0x80C080);
    write_picture("gfx/slide.bmp", 20, 8, 0x606060);
}

// Writes the standard keys as a file and points the settings at it, so the tests do not depend on
// a keymap of the machine. It needs theSettings, hence create_all before it.
void menuworld::write_keymap() const {
    std::string text = "[keymap]\n";
    for (const auto& [key, code] : keymap_files::standard())
        text += key + " = " + std::to_string(code) + "\n";
    theGlobals.theSettings->set_string(GAME_SETTINGS_FILE, "keymap", "name",
                                       m_dir.dir().write("settings/keymap.ini", text).c_str());
}

missionfront menuworld::sample_mission(const std::string& name, std::uint32_t colour) {
    missionfront front;
    front.name = name;
    front.description = "Hold the ford at " + name + ".";
    front.width = 64;
    front.height = 48;
    front.players = 2;
    // The preview holds one entry per pixel while the constant counts three bytes for each, hence
    // the division. A single flat colour lets a test recognise the mission by any one pixel of its
    // preview.
    front.preview.assign(MISSION_PREVIEW_BYTES / 3, colour);
    return front;
}

void menuworld::write_mission(const std::string& path, const missionfront& front) const {
    std::filesystem::create_directories(std::filesystem::path(m_dir.dir().file(path)).parent_path());
    missionwriter out;
    // Each ASSERT leaves this function on failure, so a mission whose front could not be written
    // is not committed.
    ASSERT_TRUE(out.open(m_dir.dir().file(path).c_str()));
    ASSERT_TRUE(write_mission_front(out, front));
    ASSERT_TRUE(out.commit());
}

menuworld::menuworld() {
    // EXPECT is used because an ASSERT returns from its function, which GoogleTest does not allow
    // in a constructor. The working folder is a member, so it already exists here.
    EXPECT_TRUE(theGlobals.create_all(buildmode::client));
    EXPECT_TRUE(m_frame.create(800, 600));
    for (const auto& [path, file] : standard_files())
        write_ini(path, file);
    write_images();
    write_mission("missions/alpha.crp", sample_mission("Alpha Ford", 0x3366CC));
    // The upper-case ending, the broken mission and the text file below give the file list more to
    // deal with than plain *.crp names.
    write_mission("missions/beta.CRP", sample_mission("Beta Hills", 0x33CC66));
    write_mission("missions/gamma.crp", sample_mission("Gamma Pass", 0xCC6633));
    m_dir.dir().write("missions/broken.crp", "not a mission at all");
    m_dir.dir().write("missions/notes.txt", "not listed");
    write_keymap();
    EXPECT_TRUE(m_window.create_hidden("DROSK", nullptr));
    // The input is attached to the window, so the window must have been created first.
    EXPECT_TRUE(hud().get_input().init(m_window, 800, 600, false));
}

menuworld::~menuworld() {
    // Members are destroyed only after this body, so without the clear the menus would outlive the
    // globals.
    m_menus.clear();
    theGlobals.destroy_all();
}

gameinterface& menuworld::hud() { return *theGlobals.theInterface; }

menu& menuworld::load(const std::string& file) {
    // A deque keeps references to its elements valid when more are added at the end, so a menu
    // returned earlier, and m_front, survive later loads. The reference comes back even when
    // loading fails; the test is then marked as failed.
    menu& loaded = m_menus.emplace_back();
    EXPECT_TRUE(loaded.load(file.c_str(), m_window)) << file;
    return loaded;
}

// Loads the game menu on the first call and returns that same menu from then on, so the screen
// reached by one click is still current for the next.
menu& menuworld::front() {
    if (m_front == nullptr)
        m_front = &load("menus/gamemenu.ini");
    return *m_front;
}

menuresult menuworld::frame(menu& shown) {
    hud().update(frame_ms);
    // Black here is what shows_text assumes as its default background.
    m_frame.clear(make_rgb(0, 0, 0));
    return shown.update(frame_ms, m_frame);
}

std::pair<int, int> menuworld::point_at(int x, int y) {
    dinput& input = hud().get_input();
    // The cursor moves 1.8 pixels per count of the mouse.
    input.devices().mouse_move(static_cast<int>((x - hud().get_mouse_x()) / 1.8 + 0.5),
                               static_cast<int>((y - hud().get_mouse_y()) / 1.8 + 0.5));
    // Without this poll the position returned below would still be the old one.
    input.poll();
    return {hud().get_mouse_x(), hud().get_mouse_y()};
}

menuresult menuworld::click(menu& shown, int x, int y) {
    point_at(x, y);
    hud().get_input().devices().mouse_button(0, true);
    // The press needs a frame of its own, as the button's state is read once per frame and a press
    // and release between two polls would not be seen. Its result is dropped; the caller gets that
    // of the release.
    frame(shown);
    hud().get_input().devices().mouse_button(0, false);
    return frame(shown);
}

// Characters go straight to the interface rather than through the key device, and all of them are
// waiting when the one frame runs. A "\r" in the text is passed on like any other character.
menuresult menuworld::type(menu& shown, const std::string& text) {
    for (char c : text)
        hud().add_char(c);
    return frame(shown);
}

void menuworld::press_key(menu& shown, int code) {
    hud().get_input().devices().key(code, true);
    frame(shown);
    hud().get_input().devices().key(code, false);
    frame(shown);
}

// Gives -1 when no screen is current, which cannot be mistaken for a screen since the ids start at
// 0.
int menuworld::current_id(const menu& shown) const {
    const menuscreen* screen = shown.get_current_screen();
    return screen != nullptr ? screen->get_id() : -1;
}

// Draws the text into a bitmap of its own with the same style and compares the whole rectangle
// with the last frame. The background pixels count too, so a shift of one pixel or anything drawn
// behind the text makes it false.
bool menuworld::shows_text(int x, int y, const std::string& text, int height, std::uint32_t background) {
    bitmap expected;
    platform::text_style style;
    style.face = "Arial";
    style.height = height;
    style.weight = 500;
    style.colour = 0xFFFFFF;
    const platform::text_size size = platform::text_extent(text.c_str(), style);
    // A text without width would leave nothing to compare and pass as shown, so it is reported as
    // not shown.
    if (size.width <= 0 || !expected.create(size.width, size.height))
        return false;
    expected.clear(rgb_from_pixel(background));
    platform::draw_text(*expected.get_surface(), 0, 0, text.c_str(), style);
    for (int j = 0; j < size.height; ++j)
        for (int i = 0; i < size.width; ++i)
            if (expected.get_pixel(i, j) != m_frame.get_pixel(x + i, y + j))
                return false;
    return true;
}

void menuworld::shot(const std::string& name) {
    // Without the variable nothing is saved, so ordinary runs leave no pictures behind.
    const char* folder = std::getenv("DROSK_MENU_SHOTS");
    if (folder != nullptr)
        m_frame.save(std::string(folder) + "/" + name + ".bmp");
}
