// The menus: each menu file's screens, their layouts in menuscreens.ini and the layout files,
// whose buttons must load, stay on the screen and lead only to screens of every menu that
// shows them; and the interface file of the game's head-up display.

#include "gamedata_root.h"
#include "graphics/bitmap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>

namespace {

constexpr int screen_width = 800;
constexpr int screen_height = 600;

// What each kind of screen reads: its section of menuscreens.ini, the prefix of its button
// sections, how many buttons its roles need, and the buttons that go to their "next".
struct screenclass {
    const char* section;
    const char* prefix;
    // The least number of buttons the layout must have; a layout may have more.
    int buttons;
    // Indices of buttons that must have a "next" key. Other buttons may have one too, and its
    // range is then checked in the same way.
    std::vector<int> goNext;
};

// Keyed by the "type" number in the menu files. Types 4 and 5 have no entry, so a menu that uses
// one fails the test. The win and lose screens require no button to have a "next".
const std::map<int, screenclass> classes = {
    {0, {"login", "loginbutton", 3, {0, 1}}},
    {1, {"settings", "settingsbutton", 2, {0, 1}}},
    {2, {"mainmenu", "mainbutton", 8, {0, 3, 4, 6, 7}}},
    {3, {"campaignmenu", "campaignbutton", 4, {1}}},
    {6, {"multiplayer", "multiplayerbutton", 4, {0, 1}}},
    {7, {"credits", "creditsbutton", 1, {0}}},
    {8, {"win", "winbutton", 2, {}}},
    {9, {"lose", "losebutton", 2, {}}},
    {10, {"lobby", "lobbybutton", 6, {1, 2}}},
    {11, {"ingame", "ingamebutton", 5, {4}}},
    {12, {"help", "helpbutton", 1, {0}}},
};

// Loads by the relative path in the settings, so the file must have been generated first. A failed
// load is reported and the bitmap is still returned, so the caller's size checks run as well.
bitmap picture(const std::string& path) {
    in_gamedata_root here;
    bitmap loaded;
    EXPECT_TRUE(loaded.load(path)) << path;
    return loaded;
}

// A rectangle in screen pixels: the top left corner, then the size.
struct box {
    int x, y, w, h;
};

// A button's picture, loaded as the screen loads it, and where it stands.
box check_button(const datafile_store& layout, const std::string& section) {
    SCOPED_TRACE(layout.file() + " [" + section + "]");
    const int directions = layout.number(section, "directions");
    // The results of these two calls are dropped: number() itself fails the test when the key is
    // missing or no whole number. The size used below comes from the picture.
    layout.number(section, "width");
    layout.number(section, "height");
    bitmap image = picture(layout.text(section, "name"));
    EXPECT_TRUE(directions == 1 || directions == 2);
    // The directions stand side by side, so the width must divide evenly: a picture 240 wide with
    // 2 directions gives a button 120 wide. A missing count reads as 0, and max keeps that from
    // dividing by zero.
    EXPECT_EQ(image.get_width() % std::max(directions, 1), 0);
    const box at{layout.number(section, "positionx"), layout.number(section, "positiony"),
                 image.get_width() / std::max(directions, 1), image.get_height()};
    // On the screen, or parked wholly beyond it until the screen moves it in.
    const bool inside = at.x >= 0 && at.y >= 0 && at.x + at.w <= screen_width && at.y + at.h <= screen_height;
    // A button across the edge fails: at x 780 and 40 wide it ends at 820, yet it starts before
    // 800. One at x 800 passes as parked.
    EXPECT_TRUE(inside || at.x >= screen_width || at.y >= screen_height);
    return at;
}

void check_field(const datafile_store& layout, const std::string& section) {
    SCOPED_TRACE(layout.file() + " [" + section + "]");
    for (const char* key : {"positionx", "positiony", "width", "height", "length"})
        layout.number(section, key);
    // A field that takes letters has a text default no longer than its length; any other field
    // must have a whole number as default.
    if (layout.number(section, "letters") != 0)
        EXPECT_LE(static_cast<int>(layout.text(section, "default").size()), layout.number(section, "length"));
    else
        layout.number(section, "default");
}

// The campaign's and the lobby's mission list: its button covers the list and its arrows and
// shows nothing itself.
void check_file_window(const datafile_store& layout, box list) {
    const std::string section = "filewin";
    const int x = layout.number(section, "x"), y = layout.number(section, "y");
    const int w = layout.number(section, "width"), h = layout.number(section, "height");
    EXPECT_EQ(layout.text(section, "dir"), "missions/");
    EXPECT_EQ(layout.text(section, "pattern"), "*.crp");
    // The list's look is kept in a further settings file, named by the layout.
    const datafile_store window(layout.text(section, "settings"));
    bitmap up = picture(window.text("uparrow", "name"));
    bitmap down = picture(window.text("downarrow", "name"));
    picture(window.text("slidebackground", "name"));
    // Arrow positions count from the list's corner, so x is added to get screen pixels. With x 100
    // and an up arrow at 205 that is 16 wide, the right edge is 321 if the down arrow reaches no
    // further.
    const int arrowRight = x + std::max(window.number("uparrow", "x") + up.get_width(),
                                        window.number("downarrow", "x") + down.get_width());
    EXPECT_EQ(window.number("downarrow", "y") + down.get_height(), h) << "the down arrow ends the track";
    // The button must reach the further of the list's edge and the arrows' edge, or clicks on the
    // arrows would fall outside it.
    EXPECT_TRUE(list.x <= x && list.y <= y && list.x + list.w >= std::max(x + w, arrowRight) && list.y + list.h >= y + h);
}

TEST(menus, every_screen_loads_its_controls_and_leads_only_to_screens_of_its_menus) {
    ASSERT_TRUE(generate({"gfx/menu/"}));
    const datafile_store game("settings/gamesettings.ini");
    // Each menu file is paired with the type its screen 0 must have.
    const std::vector<std::pair<std::string, int>> menus = {
        {game.text("interface", "gamemenu"), 0},
        {game.text("interface", "ingamemenu"), 11},
        {game.text("interface", "winmenu"), 8},
        {game.text("interface", "losemenu"), 9},
    };
    // Which screens each menu shows, and the menus a kind of screen appears in.
    std::map<int, std::vector<int>> screenCounts;
    for (const auto& [file, first] : menus) {
        const datafile_store menu(file);
        const int count = menu.number("menu", "numofscreens");
        ASSERT_GE(count, 1) << file;
        for (int id = 0; id < count; ++id) {
            const int type = menu.number(std::to_string(id), "type");
            // Stops the test here, because the lookup of this type in classes further down would
            // throw.
            ASSERT_TRUE(classes.contains(type)) << file << " screen " << id << " has type " << type;
            // Keeps the size of each menu that shows this type, because the layout is shared
            // between them. A type found in menus of 9 and 3 screens gets both numbers, and a
            // "next" of 5 then fails for the second.
            screenCounts[type].push_back(count);
        }
        EXPECT_EQ(menu.number("0", "type"), first) << file << " opens on the wrong screen";
    }

    // The client and the server have their own list of layouts, and both must serve the same
    // menus. Types that no menu shows are not looked up.
    for (const char* screensFile : {"client/settings/menuscreens.ini", "server/settings/menuscreens.ini"}) {
        const datafile_store screens(screensFile);
        for (const auto& [type, counts] : screenCounts) {
            const screenclass& kind = classes.at(type);
            SCOPED_TRACE(std::string(screensFile) + " [" + kind.section + "]");
            const int buttons = screens.number(kind.section, "numbuttons");
            const int fields = screens.number(kind.section, "numfields");
            EXPECT_TRUE(buttons >= kind.buttons && buttons <= 10);
            EXPECT_TRUE(fields >= 0 && fields <= 6);
            const datafile_store layout(screens.text(kind.section, "file"));
            std::vector<box> placed;
            for (int i = 0; i < buttons; ++i) {
                // Two steps: a section such as loginbutton0 gives only a name, and that name is
                // the section with the button's values.
                const std::string section = layout.text(kind.prefix + std::to_string(i), "name");
                // Added in button order, so placed can be indexed by button number below.
                placed.push_back(check_button(layout, section));
                const bool follows = std::ranges::count(kind.goNext, i) > 0;
                // Only the buttons listed in goNext must have the key; for the others this passes.
                EXPECT_TRUE(!follows || layout.has(section, "next")) << section << " has nowhere to go";
                if (layout.has(section, "next")) {
                    // Screen ids run from 0 to count - 1, so a "next" equal to count is already
                    // outside.
                    for (int count : counts)
                        EXPECT_TRUE(layout.number(section, "next") >= 0 && layout.number(section, "next") < count)
                            << section << " leads outside a menu of " << count << " screens";
                }
            }
            for (int i = 0; i < fields; ++i)
                check_field(layout, layout.text("textfield" + std::to_string(i), "name"));
            // The button laid over the mission list is number 2 on the campaign screen and number
            // 4 in the lobby.
            if (type == 3 || type == 10)
                check_file_window(layout, placed.at(type == 3 ? 2 : 4));
            if (type == 1) {
                const int columns = layout.number("controls", "numcolumns");
                const int w = layout.number("controls", "width"), h = layout.number("controls", "height");
                const int pad = layout.number("controls", "padding");
                // Rounds up, so a part-filled last row counts: 31 entries in 2 columns need 16
                // rows, in 3 columns 11.
                const int rows = (31 + columns - 1) / columns;
                // Each column is counted with its padding, the last one included, so the padding
                // too must fit on the screen.
                EXPECT_LE(layout.number("controls", "x") + columns * (w + pad), screen_width);
                EXPECT_LE(layout.number("controls", "y") + rows * (h + pad), screen_height);
                EXPECT_GE(layout.number("controls", "y"), 20) << "each row's name is written above it";
                bitmap row = picture(layout.text("controls", "textbg"));
                // The background holds its directions side by side, each as wide as one column.
                EXPECT_EQ(row.get_width(), w * layout.number("controls", "directions"));
            }
            if (type == 6) {
                // Text fields 1 to 4 hold the parts of a numeric address, which go up to 255;
                // field 0 is left out.
                for (int octet = 1; octet <= 4; ++octet)
                    EXPECT_LE(layout.number(layout.text("textfield" + std::to_string(octet), "name"), "default"), 255);
            }
        }
    }
}

TEST(menus, the_list_area_shows_nothing_but_takes_the_clicks) {
    // Asks for its own picture so that the test also works when run alone; if the menu pictures
    // are already written, this does nothing.
    ASSERT_TRUE(generate({"gfx/menu/listarea"}));
    const datafile_store layout(datafile_store("client/settings/menuscreens.ini").text("campaignmenu", "file"));
    // The same two steps as for any button: campaignbutton2 names the section, and that section
    // names the picture.
    bitmap list = picture(layout.text(layout.text("campaignbutton2", "name"), "name"));
    // The top left pixel gives the colour taken as see-through, so the picture passes only when it
    // has one colour throughout.
    const rgb key = list.get_pixel(0, 0);
    // Pixels are counted rather than stopping at the first, so a failure tells how many differ.
    int shown = 0;
    for (int y = 0; y < list.get_height(); ++y)
        for (int x = 0; x < list.get_width(); ++x)
            shown += list.get_pixel(x, y) == key ? 0 : 1;
    EXPECT_EQ(shown, 0);
}

TEST(head_up_display, the_interface_file_holds_every_key_the_interface_checks_and_its_pictures_fit) {
    ASSERT_TRUE(generate({"gfx/interface/"}));
    const datafile_store game("settings/gamesettings.ini");
    const datafile_store buttons("settings/buttons.ini");
    // The side of a square command button, against which each command picture is measured below.
    const int size = game.number("interface", "button size");
    for (const char* cursor : {"normalcursor", "harvestcursor", "movecursor", "attackcursor", "guardcursor"}) {
        SCOPED_TRACE(cursor);
        bitmap sheet = picture(buttons.text(cursor, "image"));
        // A cursor sheet has its directions across and its frames down, so each side must divide
        // evenly by its count.
        EXPECT_EQ(sheet.get_width() % buttons.number(cursor, "num directions"), 0);
        EXPECT_EQ(sheet.get_height() % buttons.number(cursor, "num frames"), 0);
        buttons.number(cursor, "fps");
        EXPECT_TRUE(buttons.number(cursor, "hotspotx") < sheet.get_width() &&
                    buttons.number(cursor, "hotspoty") < sheet.get_height());
    }
    // The plain pointer must act at its top left corner; the other cursors may have their hotspot
    // elsewhere on the sheet.
    EXPECT_EQ(buttons.number("normalcursor", "hotspotx"), 0);
    EXPECT_EQ(buttons.number("normalcursor", "hotspoty"), 0);

    // Command buttons: two columns of button size, in the 3 x 3 grid.
    auto check_command = [&](const std::string& section, bool placed) {
        SCOPED_TRACE(section);
        // The build slots share one direction count, kept in "build#", and have no position of
        // their own to check.
        const int directions = placed ? buttons.number(section, "directions") : buttons.number("build#", "directions");
        bitmap image = picture(buttons.text(section, "name"));
        // The directions lie side by side: a size of 40 with 2 directions needs a picture of 80 by
        // 40.
        EXPECT_EQ(image.get_width(), size * directions);
        EXPECT_EQ(image.get_height(), size);
        if (placed) {
            for (const char* key : {"positionx", "positiony"})
                EXPECT_TRUE(buttons.number(section, key) >= 0 && buttons.number(section, key) <= 2);
        }
    };
    for (const char* section : {"movebutton", "guardbutton", "attackbutton", "holdbutton", "stopbutton", "buildbutton",
                                "buybutton", "sellbutton", "cancelbutton", "recruitbutton", "harvestbutton",
                                "depositbutton", "upgradebutton"})
        check_command(section, true);
    // Sections build0 to build7, checked for their pictures only.
    for (int slot = 0; slot < 8; ++slot)
        check_command("build" + std::to_string(slot), false);
    const int heroes = buttons.number("recruitherobutton", "num");
    EXPECT_GE(heroes, 1);
    // The hero buttons' sections are numbered from 0 behind a shared prefix, which the settings
    // give as "string".
    for (int i = 0; i < heroes; ++i)
        check_command(buttons.text("recruitherobutton", "string") + std::to_string(i), true);
    bitmap menuButton = picture(buttons.text("menubutton", "name"));
    EXPECT_EQ(menuButton.get_width() % buttons.number("menubutton", "directions"), 0);

    const int background = game.number("interface", "button background size");
    bitmap square = picture(buttons.text("buttonbackground", "name"));
    EXPECT_EQ(square.get_width(), background);
    EXPECT_EQ(square.get_height(), background);
    // Three buttons, each with its padding, must fit on the square: a size of 40 and padding of 4
    // need at least 132.
    EXPECT_GE(background, 3 * (size + game.number("interface", "button padding")));

    bitmap panel = picture(buttons.text("panel", "name"));
    EXPECT_EQ(panel.get_width(), buttons.number("panel", "width"));
    EXPECT_EQ(panel.get_height(), buttons.number("panel", "height"));
    // The panel must end exactly at the bottom of the screen, and the viewport exactly where the
    // panel begins, so there is neither a gap nor an overlap between them.
    EXPECT_EQ(buttons.number("panel", "positiony") + panel.get_height(), screen_height);
    EXPECT_EQ(buttons.number("viewport", "positiony") + buttons.number("viewport", "height"),
              buttons.number("panel", "positiony"));
    EXPECT_EQ(buttons.number("viewport", "width"), screen_width);
    // These keys are read only to prove that they are there as whole numbers; the same goes for
    // the similar loops below.
    for (const char* key : {"unit selection window x", "unit selection window y", "unit selection window width",
                            "unit selection window height", "unit selection window padding", "positionx"})
        buttons.number("panel", key);

    bitmap confirm = picture(buttons.text("confirm", "name"));
    // The frames are stacked from top to bottom, so the height must divide by their number.
    EXPECT_EQ(confirm.get_height() % buttons.number("confirm", "numframes"), 0);
    for (const char* key : {"fps", "height", "width"})
        buttons.number("confirm", key);
    bitmap icon = picture(buttons.text("uniticon", "name"));
    // Here the width in the settings is that of one direction, while the picture holds them all in
    // a row.
    EXPECT_EQ(icon.get_width(), buttons.number("uniticon", "width") * buttons.number("uniticon", "directions"));
    for (const char* key : {"height", "numframes", "fps"})
        buttons.number("uniticon", key);
    for (const char* key : {"x", "y", "height", "life"})
        buttons.number("chat", key);

    // The food meter: all 21 keys; the border holds the gauge, the fill tile is as wide.
    for (const char* key : {"positionx", "positiony", "width", "height"}) {
        buttons.number("resource meter", key);
        buttons.number("resource border", key);
    }
    EXPECT_GT(buttons.number("meter sprites", "height"), 0);
    // The fill tile must match the meter's width exactly; its height need only be above zero.
    EXPECT_EQ(buttons.number("meter sprites", "width"), buttons.number("resource meter", "width"));
    bitmap border = picture(buttons.text("resource border", "name"));
    EXPECT_EQ(border.get_width(), buttons.number("resource border", "width"));
    EXPECT_EQ(border.get_height(), buttons.number("resource border", "height"));
    picture(buttons.text("meter sprites", "name"));
    for (const auto& [section, prefix] : std::vector<std::pair<std::string, std::string>>{
             {"goldtext", "gold"}, {"foodtext", "food"}, {"fametext", "fame"}}) {
        // The key is built from the prefix, so goldtext must have goldx and goldy.
        buttons.number(section, prefix + "x");
        buttons.number(section, prefix + "y");
        buttons.number(section, "color");
    }
    picture(game.text("loading screen", "background image"));
    bitmap animation = picture(game.text("loading screen", "loading animation"));
    // The animation's frames are stacked downwards, and their count comes from the game's settings
    // rather than from buttons.ini.
    EXPECT_EQ(animation.get_height() % game.number("loading screen", "LA num frames"), 0);
}

} // namespace
