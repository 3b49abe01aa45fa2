/*
 * Brings up the client's interface from keys in the settings files and prepares the command
 * buttons, cursors and tooltips for a game. At start-up init stores the screen and button sizes,
 * loads the layout file and lets check_layout refuse an incomplete one before the menus, panel,
 * minimap, chat and input devices are built. load then runs once the mission is there, because the
 * build tooltips take their costs from the local player. Both read the layout through the small
 * lookup helpers at the top, which share the world's settings store. Past the layout check, an
 * image that does not load is at most logged and set-up goes on.
 */
#include "interface/gameinterface.h"

#include "foundation/globals.h"
#include "foundation/log.h"
#include "foundation/settings.h"
#include "input/interfacecommands.h"
#include "world/datafiles.h"
#include "world/mission.h"
#include "world/player.h"
#include "world/tables.h"
#include "world/unit.h"
#include "world/unittemplates.h"

#include <initializer_list>
#include <optional>
#include <string>

namespace {

constexpr const char* layout_file = "settings/buttons.ini";
constexpr std::size_t chat_max_length = 200;

// A section of a settings file and the keys it must hold.
struct required {
    const char* file;
    const char* section;
    // An initializer_list is only a view of an array. The arrays behind these rows last as long as
    // the table, because both stand at namespace scope.
    std::initializer_list<const char*> keys;
};

// Defined ahead of the table that copies it, since objects at namespace scope are initialised from
// top to bottom. A copy still views this one array, so a key added here is demanded of all five
// cursor sections.
const std::initializer_list<const char*> cursor_keys{"fps", "num frames", "num directions", "hotspotx", "hotspoty",
                                                     "image"};
const std::initializer_list<const char*> button_keys{"name", "positionx", "positiony", "directions"};

// Checked in this order at start-up; the first missing key stops the check.
const required layout[] = {
    {GAME_SETTINGS_FILE, "interface", {"gamemenu", "ingamemenu", "winmenu", "losemenu"}},
    {layout_file, "normalcursor", cursor_keys},
    {layout_file, "harvestcursor", cursor_keys},
    {layout_file, "movecursor", cursor_keys},
    {layout_file, "attackcursor", cursor_keys},
    {layout_file, "guardcursor", cursor_keys},
    {layout_file, "movebutton", button_keys},
    {layout_file, "guardbutton", button_keys},
    {layout_file, "attackbutton", button_keys},
    {layout_file, "holdbutton", button_keys},
    {layout_file, "stopbutton", button_keys},
    {layout_file, "buildbutton", button_keys},
    {layout_file, "buybutton", button_keys},
    {layout_file, "sellbutton", button_keys},
    {layout_file, "cancelbutton", button_keys},
    {layout_file, "build0", {"name"}},
    {layout_file, "build1", {"name"}},
    {layout_file, "build2", {"name"}},
    {layout_file, "build3", {"name"}},
    {layout_file, "build4", {"name"}},
    {layout_file, "build5", {"name"}},
    {layout_file, "build6", {"name"}},
    {layout_file, "build7", {"name"}},
    {layout_file, "build#", {"directions"}},
    {layout_file, "recruitbutton", button_keys},
    {layout_file, "recruitherobutton", {"string", "num"}},
    {layout_file, "harvestbutton", button_keys},
    {layout_file, "depositbutton", button_keys},
    {layout_file, "upgradebutton", button_keys},
    {layout_file, "menubutton", {"name", "directions"}},
    {layout_file, "buttonbackground", {"name"}},
    {layout_file, "panel",
     {"width", "height", "name", "positionx", "positiony", "unit selection window x", "unit selection window y",
      "unit selection window width", "unit selection window height", "unit selection window padding"}},
    {layout_file, "viewport", {"positionx", "positiony", "width", "height"}},
    {layout_file, "confirm", {"name", "numframes", "fps", "height", "width"}},
    {layout_file, "uniticon", {"name", "width", "height", "numframes", "directions", "fps"}},
};

// Dereferences without a test, so the settings must exist before any helper below is called. init
// sees to that by returning early when world_settings() is null.
const settings& store() { return *world_settings(); }

bool has_setting(const char* file, const char* section, const char* name) {
    // A value counts as present whether it is stored as a number or as text, and a stored 0 counts
    // too, because only has_value is asked. The type is not checked.
    return store().get_int(file, section, name).has_value() || store().get_string(file, section, name).has_value();
}

// Keeps "absent" apart from a stored 0. Code that must tell the two apart, such as load_chat and
// load_hero_buttons, asks here and not through layout_value.
std::optional<std::int32_t> layout_int(const std::string& section, const char* name) {
    return store().get_int(layout_file, section.c_str(), name);
}

// An absent number reads as 0. That suits keys check_layout has already demanded; for an optional
// key the caller has to test first.
int layout_value(const std::string& section, const char* name) { return layout_int(section, name).value_or(0); }

// A name written as digits alone is stored as a number; it is still a name.
std::string layout_name(const char* file, const std::string& section, const char* name) {
    // Text is tried first and the number only after it, so a name stored as the number 12 comes
    // back as "12". With neither, the result is an empty string.
    if (std::optional<std::string> text = store().get_string(file, section.c_str(), name))
        return *text;
    if (std::optional<std::int32_t> number = store().get_int(file, section.c_str(), name))
        return std::to_string(*number);
    return {};
}

std::string layout_name(const std::string& section, const char* name) { return layout_name(layout_file, section, name); }

// Only empties the list. clear_selection also deselects the units, so load uses that for the
// selection and this for the control groups.
void clear_list(thingptrlist<unit>& units) { units.clear(); }

} // namespace

bool not_in_list(thingptrlist<unit>& units, const unit* wanted) {
    // Compares addresses, so two units with equal contents are still different ones. An empty list
    // or a null pointer gives true, as no element has a null address.
    for (const unit& u : units.locked())
        if (&u == wanted)
            return false;
    return true;
}

// The world's frame and the network handler sit below the interface: each finds the interface
// shown through the globals, the one place that knows this class.
gameinterface::gameinterface() {
    // The finders read the global at every call and keep no pointer to this object. They can
    // therefore be set before theInterface is assigned, and they give null while it is null. Each
    // lambda converts to its own base class, since the two bases are separate parts of the object.
    set_shown_interface_finder([]() -> frameinterface* { return theGlobals.theInterface; });
    set_net_interface_finder([]() -> netinterface* { return theGlobals.theInterface; });
}

gameinterface::~gameinterface() {
    m_chatLines.clear();
    clear_list(m_selection);
    for (thingptrlist<unit>& group : m_groups)
        clear_list(group);
}

bool gameinterface::check_layout() const {
    for (const required& section : layout) {
        for (const char* key : section.keys) {
            if (!has_setting(section.file, section.section, key)) {
                // One message serves every missing key and does not say which it was; the order of
                // the table is the order of the search.
                write_log("Settings error in gameinterface.  Check the buttons.ini and settings.ini files for errors.");
                return false;
            }
        }
    }
    return true;
}

bool gameinterface::init(platform::window& target, int screen_width, int screen_height, bool exclusive_mouse,
                         int button_size, int button_background_size, int button_padding, int scroll_rate,
                         int minimap_size) {
    // The sizes are stored before anything is loaded because later steps calculate with them:
    // load_panel needs the screen height and minimap size, and the button placement in load needs
    // the rest.
    m_screenWidth = screen_width;
    m_screenHeight = screen_height;
    m_buttonSize = button_size;
    m_buttonBackgroundSize = button_background_size;
    m_buttonPadding = button_padding;
    m_scrollRate = scroll_rate;
    m_minimapSize = minimap_size;
    if (world_settings() == nullptr)
        return false;
    // Has to come before check_layout, which looks the keys up in the store. Only the layout file
    // is read here.
    world_settings()->load(layout_file);
    if (!check_layout())
        return false;
    load_menus(target);
    if (!load_cursor(m_normalCursor, "normalcursor"))
        write_log("normal cursor failed to load properly\n");
    load_sprites();
    load_panel();
    if (!m_meter.init())
        write_log("failed to initialize the food meter\n");
    load_chat();
    // The result is held back so that the normal cursor is shown before returning, even when the
    // input devices did not start.
    const bool started = m_input.init(target, screen_width, screen_height, exclusive_mouse);
    show_cursor(m_normalCursor);
    return started;
}

void gameinterface::load_menus(platform::window& target) {
    // The menu names come from the game settings file, hence the three-argument layout_name; the
    // shorter form looks in the layout file.
    m_gameMenu.load(layout_name(GAME_SETTINGS_FILE, "interface", "gamemenu").c_str(), target);
    m_ingameMenu.load(layout_name(GAME_SETTINGS_FILE, "interface", "ingamemenu").c_str(), target);
    m_winMenu.load(layout_name(GAME_SETTINGS_FILE, "interface", "winmenu").c_str(), target);
    m_loseMenu.load(layout_name(GAME_SETTINGS_FILE, "interface", "losemenu").c_str(), target);
}

bool gameinterface::load_cursor(cursorimage& cursor, const char* section) {
    cursor.hotspot_x = layout_value(section, "hotspotx");
    cursor.hotspot_y = layout_value(section, "hotspoty");
    // The result is kept and not returned at once, so a cursor whose image is missing still gets
    // its hotspot and animation values. load passes the current cursor's hotspot on to the input.
    const bool loaded = cursor.image.load(layout_name(section, "image"));
    cursor.image.set_fps(layout_value(section, "fps"));
    cursor.image.set_num_directions(layout_value(section, "num directions"));
    cursor.image.set_num_frames(layout_value(section, "num frames"));
    return loaded;
}

void gameinterface::load_sprites() {
    m_unitIcon.load(layout_name("uniticon", "name"));
    m_unitIcon.set_num_directions(layout_value("uniticon", "directions"));
    m_unitIcon.set_num_frames(layout_value("uniticon", "numframes"));
    m_unitIcon.set_fps(layout_value("uniticon", "fps"));

    m_confirm.load(layout_name("confirm", "name"));
    // Fixed in code: the "confirm" section has no directions among its required keys.
    m_confirm.set_num_directions(1);
    m_confirm.set_num_frames(layout_value("confirm", "numframes"));
    m_confirm.set_fps(layout_value("confirm", "fps"));
    m_confirm.set_loops(0);
}

void gameinterface::load_panel() {
    if (!m_panel.load(layout_name("panel", "name")))
        write_log("panel failed to load properly\n");
    // Magenta is the transparent colour of the panel, as it is of the button background.
    m_panel.set_trans_color(make_rgb(255, 0, 255));
    m_panelX = layout_value("panel", "positionx");
    m_panelY = layout_value("panel", "positiony");
    m_selectionWindowX = layout_value("panel", "unit selection window x");
    m_selectionWindowY = layout_value("panel", "unit selection window y");
    m_selectionWindowWidth = layout_value("panel", "unit selection window width");
    m_selectionWindowHeight = layout_value("panel", "unit selection window height");
    m_viewportX = layout_value("viewport", "positionx");
    m_viewportY = layout_value("viewport", "positiony");
    m_viewportWidth = layout_value("viewport", "width");
    m_viewportHeight = layout_value("viewport", "height");

    m_minimap.create(m_minimapSize, m_minimapSize);
    const int padding = layout_value("panel", "unit selection window padding");
    m_minimapX = padding;
    // The minimap sits in the bottom-left corner, the same padding away from both edges. With a
    // screen 600 high, a minimap of 150 and a padding of 10, its top is at 600 - 150 - 10 = 440.
    m_minimapY = m_screenHeight - m_minimapSize - padding;
}

// A layout without chat still plays: the input line then stands at (0, 0) and takes
// nothing until it has a length.
void gameinterface::load_chat() {
    // All four keys are tested before any field is written, so an incomplete section leaves the
    // chat fields as they were and not half set.
    for (const char* key : {"x", "y", "height", "life"}) {
        if (!layout_int("chat", key)) {
            write_log("Error loading chat settings in (client) gameinterface::init ( %s )\n", key);
            return;
        }
    }
    m_chatX = layout_value("chat", "x");
    m_chatY = layout_value("chat", "y");
    m_chatHeight = layout_value("chat", "height");
    m_chatLife = layout_value("chat", "life");
    m_chatInput.set_max_length(static_cast<int>(chat_max_length));
    // The input line takes its place before m_chatY is moved up for the received lines. With y 500
    // and height 16, the input stands at 500 and m_chatY ends at 484; in the other order the input
    // line would be one line too high.
    m_chatInput.set_position(m_chatX, m_chatY);
    // Received lines stand above the input line.
    m_chatY -= m_chatHeight;
}

player* gameinterface::local_player() const {
    // The local player is number 0 of the mission. Without a mission the result is null, so
    // callers test it before use.
    return theGlobals.theMission != nullptr ? theGlobals.theMission->get_player(0) : nullptr;
}

bool gameinterface::load() {
    // Goes through clear_selection so that the units are deselected as well as removed.
    clear_selection(m_selection);
    for (thingptrlist<unit>& group : m_groups)
        clear_list(group);
    // What the last game left armed must not reach into this one.
    m_buildState = 0;
    m_buildTemplate = nullptr;
    // drag_none in every corner means that no box is being drawn.
    m_dragRect = {drag_none, drag_none, drag_none, drag_none};
    m_boxSelect = false;
    // Disarms any order left over in the input devices; a change of mode also frees the record
    // that belonged to the old one.
    m_input.set_mode(icmd::NOTHING);
    // m_cursor points at whichever cursor is current, at first the normal one, and the devices
    // need that cursor's hotspot.
    m_input.set_hotspot(m_cursor->hotspot_x, m_cursor->hotspot_y);
    // What was said before the game, in the lobby or an earlier game, was heard there.
    m_chatLines.clear();

    if (!load_cursor(m_moveCursor, "movecursor"))
        write_log("move cursor failed to load properly\n");
    if (!load_cursor(m_harvestCursor, "harvestcursor"))
        write_log("harvest cursor failed to load properly\n");
    if (!load_cursor(m_attackCursor, "attackcursor"))
        write_log("attack cursor failed to load properly\n");
    if (!load_cursor(m_guardCursor, "guardcursor"))
        write_log("guard cursor failed to load properly\n");

    load_action_button(m_moveButton, "movebutton", icmd::MOVE, "move button failed to load properly\n");
    load_action_button(m_attackButton, "attackbutton", icmd::ATTACK, "attack button failed to load properly\n");
    load_action_button(m_guardButton, "guardbutton", icmd::GUARD, "guard button failed to load properly\n");
    load_action_button(m_holdButton, "holdbutton", icmd::HOLD, "hold button failed to load properly\n");
    load_action_button(m_buildButton, "buildbutton", icmd::BUILD, "build button failed to load properly\n");
    load_action_button(m_stopButton, "stopbutton", icmd::STOP, "stop button failed to load properly\n");
    load_action_button(m_buyButton, "buybutton", icmd::BUY, "buy button failed to load properly\n");
    load_action_button(m_sellButton, "sellbutton", icmd::SELL, "sell button failed to load properly\n");
    load_build_buttons();
    load_action_button(m_cancelButton, "cancelbutton", icmd::NOTHING, "cancel button failed to load properly\n");
    load_action_button(m_recruitButton, "recruitbutton", icmd::NOTHING, "recruit button failed to load properly\n");
    load_hero_buttons();
    load_action_button(m_harvestButton, "harvestbutton", icmd::NOTHING, "harvest button failed to load properly\n");
    load_action_button(m_depositButton, "depositbutton", icmd::NOTHING, "deposit button failed to load properly\n");
    load_action_button(m_upgradeButton, "upgradebutton", icmd::NOTHING, "upgrade button failed to load properly\n");
    load_menu_button();
    load_button_background();
    return true;
}

// Grid cell (positionx, positiony) of the 3 x 3 command grid; (3, 3) is the screen's
// bottom-right corner.
void gameinterface::place_button(actionbutton& target, const char* section) {
    // One step is a button and its gap. With size 32 and padding 4 the step is 36, so on an 800 x
    // 600 screen cell (0, 2) lies at x = 800 - 3 * 36 = 692 and y = 600 - 1 * 36 = 564.
    const int step = m_buttonSize + m_buttonPadding;
    target.set_position(m_screenWidth - (3 - layout_value(section, "positionx")) * step,
                        m_screenHeight - (3 - layout_value(section, "positiony")) * step);
}

void gameinterface::set_tooltip(actionbutton& target, const char* section, const std::string& suffix) {
    // The tooltip key is optional; without it the button's text is left alone, suffix included.
    // The text is built afresh from the layout on every call, so repeated calls with new prices do
    // not pile up suffixes.
    if (has_setting(layout_file, section, "tooltip"))
        target.get_tooltip().set_text((layout_name(section, "tooltip") + suffix).c_str());
}

void gameinterface::load_action_button(actionbutton& target, const char* section, int command, const char* failure) {
    // A failed image is only logged; the button is still placed and given its tooltip. The message
    // goes through "%s" so that it is not itself read as a format.
    if (!target.init(layout_name(section, "name").c_str(), command, layout_value(section, "directions"), 1, 0))
        write_log("%s", failure);
    place_button(target, section);
    set_tooltip(target, section);
}

// The display places these where they are offered. A slot naming a template the player
// does not have gets no cost in its tooltip.
void gameinterface::load_build_buttons() {
    // Needs the mission to be loaded. Without a local player the buttons still load, only without
    // costs.
    const player* local = local_player();
    for (int i = 0; i < static_cast<int>(m_buildSlotButtons.size()); ++i) {
        // Each slot has its own section for name and tooltip, "build0" to "build7", while the
        // number of directions is shared in "build#". More slots in the array would need matching
        // rows in the required keys.
        const std::string section = "build" + std::to_string(i);
        if (!m_buildSlotButtons[static_cast<std::size_t>(i)].init(layout_name(section, "name").c_str(), icmd::BUILD,
                                                                   layout_value("build#", "directions"), 1, 0))
            write_log("button %d failed to load properly\n", i);
        // The slot gives a template, and the template the cost: at a cost of 150 the tooltip ends
        // in ": 150 gold".
        const unit* building = local != nullptr ? local->get_unit_template(local->get_build_slot(i)) : nullptr;
        set_tooltip(m_buildSlotButtons[static_cast<std::size_t>(i)], section.c_str(),
                    building != nullptr ? ": " + std::to_string(building->get_cost()) + " gold" : "");
    }
}

void gameinterface::load_hero_buttons() {
    // A negative number would become a huge size in the cast below, so it is raised to 0, which
    // gives an empty array.
    const int count = std::max(layout_value("recruitherobutton", "num"), 0);
    const std::string prefix = layout_name("recruitherobutton", "string");
    m_recruitHeroButtonCount = count;
    // Replaces the buttons of the previous game and frees them, so no reference to an old button
    // may be kept across load. The count is set along with it, as loops over the array rely on it.
    m_recruitHeroButtons = std::make_unique<actionbutton[]>(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        const std::string section = prefix + std::to_string(i);
        // These section names are made from a prefix in the layout, so the fixed table cannot list
        // them and their keys are checked here. The first incomplete section ends the loading; the
        // buttons from there on stay as constructed, but they exist and remain part of the count.
        if (!has_setting(layout_file, section.c_str(), "name") || !layout_int(section, "positionx") ||
            !layout_int(section, "positiony") || !layout_int(section, "directions")) {
            write_log("settings error for recruit hero button %d\n", i);
            return;
        }
        actionbutton& hero = m_recruitHeroButtons[static_cast<std::size_t>(i)];
        if (!hero.init(layout_name(section, "name").c_str(), icmd::NOTHING, layout_value(section, "directions"), 1, 0))
            write_log("recruit hero button %d failed to load properly\n", i);
        place_button(hero, section.c_str());
        set_tooltip(hero, section.c_str());
    }
}

// What recruiting costs, and the fame and building a hero needs, change as the game goes:
// the tooltips are written again whenever the buttons show.
void gameinterface::show_recruit_terms() {
    player* local = local_player();
    if (local == nullptr)
        return;
    set_tooltip(m_recruitButton, "recruitbutton", ": " + std::to_string(unit::recruit_price(*local)) + " gold");
    // Price and fame are the same for every hero button, so this part is built once; the fame
    // depends on how many heroes the player already has.
    const std::string price = ": " + std::to_string(unit::hero_price(*local)) + " gold, " +
                              std::to_string(hero_fame_needed(local->count_heroes())) + " fame";
    const std::string prefix = layout_name("recruitherobutton", "string");
    for (int i = 0; i < m_recruitHeroButtonCount; ++i) {
        const int category = hero_category(i);
        // Buttons 0, 1 and 2 offer categories 2, 3 and 4, later ones category 1, which asks for no
        // building. When no template is found the ", needs" part is left out.
        const unit* needed = category != 1 ? unit::upgrader_template_of_category(*local, category) : nullptr;
        set_tooltip(m_recruitHeroButtons[static_cast<std::size_t>(i)], (prefix + std::to_string(i)).c_str(),
                    price + (needed != nullptr ? ", needs " + unit_type_name(needed->get_type()) : ""));
    }
}

void gameinterface::load_menu_button() {
    if (!m_menuButton.init(layout_name("menubutton", "name").c_str(), icmd::MENU,
                           layout_value("menubutton", "directions"), 1, 0))
        write_log("menu button failed to load properly\n");
    // The width is known only after init, so the position comes last. The button stands directly
    // left of the button background, level with its top: on 800 x 600 with a background of 208 and
    // a width of 64, at (528, 392).
    m_menuButton.set_position(m_screenWidth - m_buttonBackgroundSize - m_menuButton.get_width(),
                              m_screenHeight - m_buttonBackgroundSize);
}

void gameinterface::load_button_background() {
    m_buttonBackground.create(m_buttonBackgroundSize, m_buttonBackgroundSize);
    if (!m_buttonBackground.load(layout_name("buttonbackground", "name"))) {
        // Without its image the background becomes a plain black square of the same size. Black is
        // not the transparent colour, so the square still shows.
        m_buttonBackground.clear(make_rgb(0, 0, 0));
        write_log("button background failed to load properly\n");
    }
    m_buttonBackground.set_trans_color(make_rgb(255, 0, 255));
}
