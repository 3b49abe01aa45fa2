#pragma once
// The client's whole user interface in one object (theGlobals.theInterface): the menus, the
// in-game heads-up display (panel, command buttons, cursors, minimap, selection window,
// resource meter, chat) and the input devices, and the player's view of the world (view
// position, selection, control groups). init runs once at start-up with the layout file
// settings/buttons.ini; load prepares the display for each game; update runs every frame
// and tells the main loop which game state it wants; draw paints the interface's part of
// the frame. Everything runs on the main thread.

#include "foundation/thingptrlist.h"
#include "graphics/bitmap.h"
#include "graphics/sprite.h"
#include "input/dinput.h"
#include "interface/actionbutton.h"
#include "interface/chatfield.h"
#include "interface/gamestate.h"
#include "interface/interfacemodes.h"
#include "interface/resourcemeter.h"
#include "menus/menu.h"
#include "network/netinterface.h"
#include "platform/surface.h"
#include "world/frameinterface.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class map;
class player;
class unit;

namespace platform {
class window;
}

// True when the unit is not in the list.
bool not_in_list(thingptrlist<unit>& units, const unit* wanted);

class gameinterface : public frameinterface, public netinterface {
public:
    static constexpr int drag_none = -1111111;  // every corner of the drag box when none is drawn
    static constexpr int capture_size = 49;     // typed characters held for one frame
    static constexpr int group_width = 64;      // a cell of the selection window's groups
    static constexpr int group_height = 42;

    gameinterface();
    ~gameinterface() override;
    gameinterface(const gameinterface&) = delete;
    gameinterface& operator=(const gameinterface&) = delete;

    // Start-up: the layout, menus, cursors, panel, minimap, resource meter, chat and input
    // devices. False when a required layout key is missing or the input cannot start.
    bool init(platform::window& target, int screen_width, int screen_height, bool exclusive_mouse, int button_size,
              int button_background_size, int button_padding, int scroll_rate, int minimap_size);
    // Before each game, after the mission is loaded: empties the selection, the groups and
    // the chat lines, loads the command buttons and the other cursors. Never fails; missing
    // images only log.
    bool load();

    // One frame. In the game it polls the input and runs the input processor, and switches
    // to the lose or win menu when the local player has lost or won.
    gamestate update(int elapsed_ms);
    // The input processor: scrolling, selection and orders from the frame's input event.
    void process_input(int elapsed_ms, const input_event& event);
    void set_state(gamestate state);
    gamestate get_requested_state() const { return m_requestedState; }
    ifmode get_mode() const { return m_mode; }
    void set_mode(ifmode mode) { m_mode = mode; }
    void set_net_event(std::uint16_t id) override { m_lastNetEvent = id; }
    std::int16_t get_net_event() const { return static_cast<std::int16_t>(m_lastNetEvent); }
    // The reason the server gave with its last kick, shown when the game is left.
    void set_kick_reason(std::string reason) override { m_kickReason = std::move(reason); }
    const std::string& get_kick_reason() const { return m_kickReason; }
    // Tells the player that the server has closed the connection, or kicked them (the net
    // event says which) with its reason; the event and the reason are then forgotten.
    void tell_connection_end();
    // A copy is kept; null forgets the name.
    void set_mission_file(const char* name) override;
    const char* get_mission_file() const { return m_missionFile.empty() ? nullptr : m_missionFile.c_str(); }
    void release_menu_surfaces();
    bool restore_menu_surfaces();

    // The view: top-left corner of the viewport in world pixels, kept on the map.
    void setup_view(const map& world);
    void set_view(int x, int y, bool centred);
    platform::rect get_view_rect() const override;
    float get_view_x() const { return m_viewX; }
    float get_view_y() const { return m_viewY; }
    // The pointing pixel: the cursor image's corner plus its hotspot.
    int get_mouse_x() const;
    int get_mouse_y() const;
    // SELECT pressed in this frame's poll, or a building place clicked.
    bool clicked() const;
    platform::rect get_drag_rect() const override { return m_dragRect; }
    void set_drag_rect(const platform::rect& box) { m_dragRect = box; }
    void request_box_select() { m_boxSelect = true; }
    // The box-selection request, cleared by taking it.
    bool take_box_select() override;
    bool rebind_key(int command) { return m_input.request_rebind(command); }
    std::string get_key_name(int command) const { return m_input.get_key_name(command); }
    dinput& get_input() { return m_input; }

    // Selection and control groups. The lists refer to units of the unit list and own none.
    thingptrlist<unit>& get_selection() override { return m_selection; }
    // Deselects and removes every unit of the list.
    void clear_selection(thingptrlist<unit>& units) override;
    void set_selection_count(int count) override { m_selectionCount = count; }
    int get_selection_count() const { return m_selectionCount; }
    // Adds and selects the unit at the end of the selection.
    void add_to_selection(unit& member);
    // Heroes first, then higher rank first.
    void sort_selection(thingptrlist<unit>& units);
    void sort_selection() override;
    void assign_group(int group);
    void recall_group(int group);
    thingptrlist<unit>& get_group(int group) { return m_groups[static_cast<std::size_t>(group)]; }
    void play_selection_sound();
    void play_confirmation_sound();
    // A click on the selection window from the press point (x0, y0) to the release point.
    void click_selection_window(int x1, int y1, int x0, int y0);

    // Whether the building template fits at (x, y), world pixels: inside the viewport, on
    // free ground, and clear of every living unit in view but the builder (the unit at that
    // position of the selection).
    bool can_place_building(int x, int y, int builder);

    // Building placement, set by the input processor.
    void set_build_state(int state) { m_buildState = state; }
    int get_build_state() const { return m_buildState; }
    void set_build_template(unit* building) { m_buildTemplate = building; }
    unit* get_build_template() const { return m_buildTemplate; }

    // The text capture: typed characters gather for the one text field that owns it.
    void set_capture(bool on, int owner);
    void add_char(char c);
    // A key pressed: the editing keys of a text field go into the capture with the characters.
    void add_key(std::uintptr_t key);
    // The frame's characters for their owner, which ends the capture; null for anyone else.
    const char* take_text(int owner);
    // A received chat text of length bytes (not terminated).
    void add_chat_line(std::uint32_t length, const std::uint8_t* text) override;
    chatfield& get_chat_input() { return m_chatInput; }
    thingptrlist<chatfield>& get_chat_lines() { return m_chatLines; }
    // The received lines, each until its life has run out: in the game, and in the lobby,
    // where the server speaks before a game starts.
    void draw_chat_lines(bitmap& surface, int elapsed_ms);

    // Drawing. draw paints the interface's part of the frame by mode and acts on the menus'
    // choices; the game frame calls draw_selection_circles between the ground and the units.
    bool draw(bitmap& surface, int elapsed_ms) override;
    void draw_selection_circles(bitmap& surface) override;
    // Plays the order confirmation once, centred on the world point.
    void place_confirm(int world_x, int world_y);
    bitmap& get_minimap_surface() { return m_minimap; }

    // The colour of a health bar: green when full, red when empty.
    static rgb health_colour(int health, int max_health);

    // The panel's layout, for the input processor's hit tests.
    int get_minimap_x() const { return m_minimapX; }
    int get_minimap_y() const { return m_minimapY; }
    int get_minimap_size() const { return m_minimapSize; }
    platform::rect get_selection_window() const;
    platform::rect get_viewport() const;

private:
    struct cursorimage {
        sprite image;
        int hotspot_x = 0;
        int hotspot_y = 0;
    };

    // The unit entries of the panel are drawn from this copy of the selection, taken under
    // its lock, so a selection changed meanwhile never shows half.
    using unitsnapshot = std::vector<unit*>;
    // The selection window's entry for many units of one kind.
    struct unitgroup {
        unit* shown;
        int count;
    };
    static std::vector<unitgroup> group_selection(const unitsnapshot& units);

    // Start-up and load steps.
    bool check_layout() const;
    void load_menus(platform::window& target);
    bool load_cursor(cursorimage& cursor, const char* section);
    void load_sprites();
    void load_panel();
    void load_chat();
    void load_action_button(actionbutton& target, const char* section, int command, const char* failure);
    void load_build_buttons();
    void load_hero_buttons();
    void load_menu_button();
    void load_button_background();
    void place_button(actionbutton& target, const char* section);
    void set_tooltip(actionbutton& target, const char* section, const std::string& suffix = "");
    void show_recruit_terms();
    // The hero category offered by each recruit-hero button; from the fourth on, category 1.
    static int hero_category(int button_index) { return button_index < 3 ? button_index + 2 : 1; }
    player* local_player() const;

    // Frame steps.
    void take_game_end();
    // Deselects and removes the units that the test picks from the selection.
    void drop_from_selection(const std::function<bool(const unit&)>& drop);
    // The dead leave the selection and every control group, in the frame they die.
    void drop_dead_units();
    void make_view_box();
    void keep_group(int type, bool hero);
    void select_only(unit* member);
    unitsnapshot snapshot_selection();

    // Display pieces.
    void draw_game(bitmap& surface, int elapsed_ms, bool hud);
    void draw_drag_rect(bitmap& surface);
    void draw_build_preview(bitmap& surface, int elapsed_ms);
    void draw_confirm(bitmap& surface, int elapsed_ms);
    void draw_selection_window(bitmap& surface, int elapsed_ms);
    // Each unit's part of the selection window is width pixels wide from x.
    void draw_unit_details(bitmap& surface, unit& shown, int x, int y, int width, int selected);
    void draw_unit_entry(bitmap& surface, unit& shown, int x, int y, int width, int selected);
    void write_labels(bitmap& surface, const unit& shown, int x, int y, int room, const char* face, int count);
    void draw_unit_group(bitmap& surface, unit& shown, int x, int y, int count);
    int group_columns() const;
    void draw_building_status(bitmap& surface, unit& shown, int x, int y);
    void draw_button_panel(bitmap& surface);
    void draw_order_buttons(bitmap& surface, unit& first, int selected);
    void draw_build_grid(bitmap& surface, unit& first);
    void draw_button(bitmap& surface, actionbutton& shown);
    void draw_minimap(bitmap& surface);
    void draw_resource_meter(bitmap& surface);
    void draw_chat(bitmap& surface, int elapsed_ms);
    void draw_cursor(bitmap& surface, int elapsed_ms);
    void draw_health_bar(bitmap& surface, const unit& shown, int x, int y, int width, int height);
    void draw_progress_bar(bitmap& surface, int percent, int x, int y, int width, int height);

    int m_screenWidth = 0;
    int m_screenHeight = 0;
    float m_viewX = 0.0f;
    float m_viewY = 0.0f;
    int m_maxViewX = 0;
    int m_maxViewY = 0;
    int m_buttonSize = 32;
    int m_buttonBackgroundSize = 208;
    int m_buttonPadding = 4;
    int m_scrollRate = 800;
    int m_minimapSize = 0;

    actionbutton m_menuButton;
    actionbutton m_moveButton;
    actionbutton m_attackButton;
    actionbutton m_guardButton;
    actionbutton m_holdButton;
    actionbutton m_stopButton;
    actionbutton m_buildButton;
    actionbutton m_buyButton;
    actionbutton m_sellButton;
    actionbutton m_recruitButton;
    std::unique_ptr<actionbutton[]> m_recruitHeroButtons;
    actionbutton m_harvestButton;
    actionbutton m_depositButton;
    actionbutton m_upgradeButton;
    std::array<actionbutton, 8> m_buildSlotButtons;
    actionbutton m_cancelButton;
    int m_recruitHeroButtonCount = 0;

    bitmap m_buttonBackground;
    sprite m_unitIcon;
    platform::rect m_dragRect{drag_none, drag_none, drag_none, drag_none};
    bool m_boxSelect = false;
    bitmap m_panel;
    bitmap m_minimap;
    std::unique_ptr<bitmap> m_viewBox;

    cursorimage m_normalCursor;
    cursorimage m_harvestCursor;
    cursorimage m_moveCursor;
    cursorimage m_attackCursor;
    cursorimage m_guardCursor;
    cursorimage* m_cursor = &m_normalCursor;

    thingptrlist<unit> m_selection;
    std::array<thingptrlist<unit>, 10> m_groups;

    int m_buildState = 0;  // 0 none, 1 the build buttons are offered, 2 a building is placed
    int m_minimapX = 0;
    int m_minimapY = 0;
    int m_panelX = 0;
    int m_panelY = 0;
    int m_selectionWindowX = 0;
    int m_selectionWindowY = 0;
    int m_selectionWindowWidth = 0;
    int m_selectionWindowHeight = 0;
    int m_viewportX = 0;
    int m_viewportY = 0;
    int m_viewportWidth = 0;
    int m_viewportHeight = 0;
    resourcemeter m_meter;
    unit* m_buildTemplate = nullptr;
    ifmode m_mode = IFMODE_MENU;
    gamestate m_requestedState = GAMESTATE_MENU;

    bool m_captureOn = false;
    std::string m_capture;
    int m_captureOwner = -1;

    menu m_gameMenu;
    menu m_winMenu;
    menu m_loseMenu;
    menu m_ingameMenu;
    sprite m_confirm;

    int m_selectionCount = 0;
    std::uint16_t m_lastNetEvent = 0;
    std::string m_kickReason;
    std::string m_missionFile;

    thingptrlist<chatfield> m_chatLines;  // received lines, owned by their nodes
    chatfield m_chatInput;
    int m_chatLife = 0;
    int m_chatX = 0;
    int m_chatY = 0;
    int m_chatHeight = 0;

    dinput m_input;

    // ---- The input processor: scrolling and selection (inputprocessor.cpp,
    // inputselection.cpp), orders and building placement (inputorders.cpp).
    struct worldpoint {
        int x = 0;
        int y = 0;
    };
    // An armed order's target as the poll reports it, whatever the mode's record.
    struct armedpoint {
        int x = 0;
        int y = 0;
        bool given = false;  // the target has been clicked
        bool last = false;   // a patrol's final point
    };

    void scroll_view(int elapsed_ms);
    void show_cursor(cursorimage& image);
    bool is_own(const unit& member) const;
    unit* first_selected();
    // Whether the unit's picture where it is drawn covers the world point, edges included.
    static bool covers(const unit& member, float world_x, float world_y);
    // The first unit of the visible-unit list, in list order, that the match accepts.
    unit* find_visible(const std::function<bool(unit&)>& match);
    // The first live unit of the visible-unit list whose picture covers the world point.
    unit* unit_under(float world_x, float world_y);
    bool on_minimap(int x, int y) const;
    int minimap_world_width() const;
    int minimap_world_height() const;
    // The world point a minimap point stands for, kept on the map.
    worldpoint minimap_to_world(int x, int y) const;
    void reset_drag_rect();
    void open_ingame_menu();
    void cancel_placement();
    void jump_to_selection();

    // The records come by value: an order may change the devices' mode, which frees its record.
    void on_select(select_record press);
    bool press_minimap(const select_record& press);
    bool press_panel(const select_record& press);
    void use_panel(int x, int y, bool released);
    void recruit_hero(unit& recruiter, int button_index);
    bool press_selection_window(const select_record& press);
    void select_in_view(const select_record& press);
    platform::rect drag_box(const select_record& press);
    void click_select(float world_x, float world_y);
    void box_select(const platform::rect& box, float world_x, float world_y, bool add);
    void select_next_hero(bool forward);
    void select_first_hero();

    void on_action(action_record click);
    void order_on_unit(unit& clicked, bool queued);
    bool send_to_upgraders(unit& upgradable, bool queued);
    void order_on_ground(float world_x, float world_y, bool queued);
    void on_armed(int mode, const armedpoint& target);
    void give_armed_order(int mode, const armedpoint& target, bool queued);
    void order_now(std::int32_t order);
    void trade(std::int32_t order);
    void place_building(build_record place);
    void choose_building(unit& builder, int x, int y);
    void order_building(unit& builder, int x, int y);

    float m_dragOffsetX = 0.0f;  // how far the press point has moved on the screen as the view scrolled
    float m_dragOffsetY = 0.0f;
    bool m_minimapPressed = false;  // a press that began there stays there until its release
    bool m_panelPressed = false;
    bool m_selectionWindowPressed = false;
};
