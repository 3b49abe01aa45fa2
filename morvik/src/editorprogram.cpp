/*
 * Brings the editor up step by step, then feeds window messages to the accelerator table or the
 * window procedure and draws a frame once the queue is empty. The window procedure hands keys and
 * mouse points to the menu while it is open or under the pointer, and to the editor otherwise, in
 * view pixels. Modal dialogs run a nested loop on the same queue, sharing the table of held keys,
 * the accelerator flag and the render step with the main loop. Shutdown follows a failed start as
 * well as a finished run, and the globals go last.
 */
#include "editorprogram.h"

#include "editormenu.h"

#include "foundation/globals.h"
#include "foundation/log.h"
#include "foundation/resourcebin.h"
#include "foundation/settings.h"
#include "graphics/ddrawwrapper.h"
#include "platform/messagebox.h"
#include "platform/video.h"

namespace {

constexpr const char* PORTRAIT_BIN_PATH = "morvik/settings/portraitbin.ini";
constexpr const char* DOODAD_BIN_PATH = "morvik/settings/doodadbin.ini";
constexpr int START_FAILED = 1;

void show_error(const char* text) { platform::show_message_box(EDITOR_TITLE, text, platform::message_icon::error); }

// Each picture of the bin is see-through wherever it has the colour of its top left pixel.
void key_by_corner(resourcebin<bitmap>& bin) {
    // Entries without a surface are skipped, since they have no corner pixel to read.
    for (int i = 0; i < bin.size(); ++i)
        if (bin[i].has_surface())
            bin[i].set_trans_color(bin[i].get_pixel(0, 0));
}

// Empty when the setting cannot be read. It needs the settings store that create_all makes, so it
// must not be called before that.
std::optional<std::int32_t> setting_int(const char* section, const char* key) {
    return theGlobals.theSettings->get_int(EDITOR_SETTINGS_PATH, section, key);
}

} // namespace

// Terrain is checked first because it is also the layer the editor picks whenever a mission is
// made or opened. The editor is kept by reference and must outlive this object.
editorprogram::editorprogram(editor& edit)
    : m_editor(edit), m_menu(editor_menu()), m_checkedLayer(EDITOR_MENU_TERRAIN) {}

int editorprogram::run() {
    if (!start()) {
        shutdown();
        return START_FAILED;
    }
    const int code = message_loop();
    shutdown();
    return code;
}

// The order matters: the window takes its size from the settings, DirectDraw is given the window,
// and the chain stops at the first step that fails, leaving the later ones undone.
bool editorprogram::start() {
    theGlobals.create_all(buildmode::editor);
    if (!load_editor_settings() || !start_main_window() || !start_directdraw() || !load_unit_graphics_bin())
        return false;
    if (!m_editor.init())
        return false;
    ddraw.get_back_buffer(m_view);
    // The editor's questions run as modal dialogs inside the call that asks them. OK and Yes count
    // as consent, any other result as refusal. Both callbacks hold this object, so they may be
    // used only while it lives.
    m_editor.set_prompts({[this](const std::string& question, bool yesNo) {
                              const int answer = message_box(question, yesNo ? boxbuttons::yes_no : boxbuttons::ok_cancel);
                              return answer == IDOK || answer == IDYES;
                          },
                          [this](const std::string& notice) { message_box(notice, boxbuttons::ok); }});
    // Without its layout the Open dialog has no list; its name field still works.
    theGlobals.theSettings->load(EDITOR_FILE_LIST_LAYOUT);
    set_title(EDITOR_TITLE);
    m_editor.close_mission();
    mission_closed();
    return true;
}

// Tests that width, height and default tileset are present, because start_main_window dereferences
// all three without looking again.
bool editorprogram::load_editor_settings() {
    if (!theGlobals.theSettings->load(EDITOR_SETTINGS_PATH)) {
        write_log("Error: Failed to load main settings file (%s).\n", EDITOR_SETTINGS_PATH);
        show_error("Error: Failed to load main settings (settings.ini)");
        return false;
    }
    if (!setting_int("graphics", "width") || !setting_int("graphics", "height") ||
        !theGlobals.theSettings->get_string(EDITOR_SETTINGS_PATH, "default", "tileset")) {
        write_log("Error: All necessary settings were not specified in main settings file (settings.ini).\n");
        show_error("Error: Necessary settings not specified.");
        return false;
    }
    return true;
}

bool editorprogram::start_main_window() {
    m_width = *setting_int("graphics", "width");
    m_height = *setting_int("graphics", "height");
    // Without a scroll speed the editor keeps its own step.
    if (const std::optional<std::int32_t> speed = setting_int("graphics", "scroll speed"))
        m_editor.set_scroll_speed(*speed);
    m_defaultTileset = *theGlobals.theSettings->get_string(EDITOR_SETTINGS_PATH, "default", "tileset");
    const bool created =
        m_window.create(EDITOR_TITLE, m_width, m_height + menubar::HEIGHT, false,
                        [this](platform::window&, const platform::window_message& message) { return window_procedure(message); });
    if (!created) {
        write_log("Error: Failed to create main window.\n");
        show_error("Error: Failed to create main window.");
        return false;
    }
    return true;
}

// The display gets the size of the view alone, while m_screen is taller by the menu strip: render
// puts the view and the menu together there.
bool editorprogram::start_directdraw() {
    if (!ddraw.init(&m_window, m_width, m_height, 32, false) || !m_screen.create(m_width, m_height + menubar::HEIGHT)) {
        // The window already exists here, so it is hidden before the error box appears.
        m_window.show(false);
        write_log("Error: Failed to start DirectDraw.\n");
        show_error("Error: Failed to start DirectDraw.");
        return false;
    }
    return true;
}

bool editorprogram::load_unit_graphics_bin() {
    if (!theGlobals.theGraphicsBin->initialize(EDITOR_SETTINGS_PATH)) {
        write_log("load_unit_graphics_bin_morvik() Failed to initialize bitmap bin\n");
        return false;
    }
    key_by_corner(*theGlobals.theGraphicsBin);
    // Portraits are not keyed, unlike the other two bins: their corner colour stays as loaded.
    if (!theGlobals.thePortraitBin->initialize(PORTRAIT_BIN_PATH)) {
        write_log("load_unit_graphics_bin() Failed to initialize portrait bin\n");
        return false;
    }
    if (!theGlobals.theDoodadBin->initialize(DOODAD_BIN_PATH)) {
        write_log("load_unit_graphics_bin() Failed to initialize doodad bin\n");
        return false;
    }
    key_by_corner(*theGlobals.theDoodadBin);
    return true;
}

// Runs after a failed start too, so it can be reached with the window or the display never made.
// The bitmaps are emptied before the window goes, as m_view came from the display's back buffer.
void editorprogram::shutdown() {
    m_editor.shutdown();
    m_view = bitmap();
    m_screen = bitmap();
    m_window.destroy();
}

int editorprogram::message_loop() {
    for (;;) {
        const platform::window_message message = m_window.get_message();
        if (message.id == platform::MSG_QUIT)
            return static_cast<int>(message.wparam);
        // Comes before translate_accelerator: run after it, the same key-down message would clear
        // the flag that step had just set. A dropped character also skips the turn count and the
        // frame.
        if (typed_by_accelerator(message))
            continue;
        if (!translate_accelerator(message))
            m_window.dispatch(message);
        // The minimap catches up with the painting every sixth turn.
        if (m_turns > 5) {
            m_editor.update_minimap();
            ++m_minimapRefreshes;
            // The increment below makes this 1 at once, so counting from 0 the refreshes fall on
            // turns 7, 13, 19 and so on.
            m_turns = 0;
        }
        if (!message_waiting())
            render();
        ++m_turns;
    }
}

// An open menu gets its keys through key_down instead. A key used up here never reaches key_down,
// so it is not marked in m_keys and the editor does not see it.
bool editorprogram::translate_accelerator(const platform::window_message& message) {
    if (message.id != platform::MSG_KEY_DOWN || m_menu.is_open())
        return false;
    const int command = find_accelerator(message.wparam, held(platform::KEY_CONTROL), held(platform::KEY_SHIFT),
                                         held(platform::KEY_ALT));
    if (command == 0)
        return false;
    // Set even when the item is greyed: the key is used up all the same, and its character has to
    // be dropped.
    m_acceleratorTyped = true;
    if (m_menu.is_enabled(command))
        m_window.dispatch({MSG_EDITOR_COMMAND, static_cast<std::uintptr_t>(command), 0});
    return true;
}

bool editorprogram::typed_by_accelerator(const platform::window_message& message) {
    if (message.id == platform::MSG_CHAR && m_acceleratorTyped) {
        m_acceleratorTyped = false;
        return true;
    }
    // The next key event ends the wait, so an accelerator that types no character cannot swallow a
    // letter typed later.
    if (message.id == platform::MSG_KEY_DOWN || message.id == platform::MSG_KEY_UP)
        m_acceleratorTyped = false;
    return false;
}

std::intptr_t editorprogram::window_procedure(const platform::window_message& message) {
    switch (message.id) {
    // This posted message is what ends message_loop, with exit code 0.
    case platform::MSG_DESTROY: m_window.post_quit(0); return 0;
    case platform::MSG_CLOSE:
        // Leaving loses the open mission's changes, as Close and Open would: ask first.
        if (m_editor.get_mission() != nullptr &&
            message_box("Are you sure you want to exit?\nYou will lose changes to the current mission.",
                        boxbuttons::ok_cancel) != IDOK)
            return 0;
        return platform::window::default_procedure(m_window, message);
    case platform::MSG_KEY_DOWN: key_down(message.wparam); return 0;
    case platform::MSG_KEY_UP: key_up(message.wparam); return 0;
    case platform::MSG_FOCUS_LOST:
        // Keys let go elsewhere never come back as releases.
        m_keys.fill(0);
        // An Alt pressed before the switch, as in Alt+Tab, must not open the menu when a release
        // arrives later.
        m_altAlone = false;
        return 0;
    case platform::MSG_MOUSE_MOVE:
    case platform::MSG_LBUTTON_DOWN:
    case platform::MSG_RBUTTON_DOWN: pointer(message); return 0;
    case MSG_EDITOR_COMMAND: on_command(static_cast<int>(message.wparam)); return 0;
    default: return platform::window::default_procedure(m_window, message);
    }
}

void editorprogram::key_down(std::uintptr_t code) {
    // held and m_keys index the table unchecked, so codes beyond its end are dropped first.
    if (code >= m_keys.size())
        return;
    if (m_menu.is_open()) {
        if (const int command = m_menu.key(code)) {
            // An item's letter types itself too: not into the dialog the item opens.
            m_acceleratorTyped = true;
            // The flag is set before this call because a command may run a dialog's whole loop
            // before it returns, and the letter's character is read in that loop.
            on_command(command);
        }
        return;
    }
    if (code == platform::KEY_F1 + 9) {
        m_menu.open(0);
        return;
    }
    // Alt is only noted here: whether it was meant for the menu is known when it is released.
    if (code == platform::KEY_ALT) {
        m_keys[code] = 1;
        m_altAlone = true;
        return;
    }
    // Another key turns a held Alt into a combination, so releasing it in key_up leaves the menu
    // opened by Alt and a letter alone.
    m_altAlone = false;
    if (held(platform::KEY_ALT) && code >= 'A' && code <= 'Z') {
        m_menu.open_by_mnemonic(static_cast<char>(code));
        return;
    }
    m_keys[code] = 1;
    m_editor.key(m_keys);
}

void editorprogram::key_up(std::uintptr_t code) {
    if (code >= m_keys.size())
        return;
    m_keys[code] = 0;
    if (code == platform::KEY_ALT && m_altAlone) {
        // An Alt pressed while the menu is open goes to the menu and does not set m_altAlone, so
        // closing happens here only when the menu opened after Alt went down.
        if (m_menu.is_open())
            m_menu.close();
        else
            m_menu.open(0);
    }
    m_altAlone = false;
}

// A button held together with Shift or Ctrl is a combination, as is a pair of buttons.
int editorprogram::button_of(std::uintptr_t buttons) const {
    if (held(platform::KEY_SHIFT) || held(platform::KEY_CONTROL))
        return 2;
    if (buttons == platform::MOUSE_LEFT)
        return 0;
    if (buttons == platform::MOUSE_RIGHT)
        return 1;
    // The tests above are exact, so left and right together match neither and end here, as does a
    // move with no button down.
    return 2;
}

void editorprogram::pointer(const platform::window_message& message) {
    const int x = platform::point_x(message.lparam);
    const int y = platform::point_y(message.lparam);
    // An open menu takes points below the strip as well, so a click there does not also reach the
    // editor.
    if (m_menu.is_open() || y < menubar::HEIGHT) {
        if (message.id == platform::MSG_MOUSE_MOVE)
            m_menu.hover(x, y);
        else if (message.id == platform::MSG_LBUTTON_DOWN) {
            if (const int command = m_menu.press(x, y))
                on_command(command);
        } else {
            m_menu.close();
        }
        return;
    }
    const int viewY = y - menubar::HEIGHT;
    switch (message.id) {
    // Only a move looks at held buttons and modifiers. A press passes its own button, 0 for left
    // and 1 for right, even with Shift or Ctrl down.
    case platform::MSG_MOUSE_MOVE: m_editor.mouse(x, viewY, button_of(message.wparam), true); break;
    case platform::MSG_LBUTTON_DOWN: m_editor.mouse(x, viewY, 0, false); break;
    default: m_editor.mouse(x, viewY, 1, false); break;
    }
}

void editorprogram::render() {
    // A modal dialog holds the editor still: the view drawn when it opened stays true under it.
    if (!m_viewUnderDialog)
        m_editor.render();
    // Set after the drawing, so a dialog's first frame draws the view and later ones reuse m_view.
    // run_dialog clears it on entry and on exit.
    m_viewUnderDialog = !m_dialogs.empty();
    if (!m_window.is_open() || !m_screen.has_surface())
        return;
    m_view.blit(m_screen, 0, menubar::HEIGHT);
    m_menu.draw(m_screen, m_width);
    // Drawn in opening order, so the innermost dialog lies on top.
    for (dialog* open : m_dialogs)
        open->draw(m_screen);
    platform::present(&m_window, *m_screen.get_surface());
    ++m_framesShown;
}

// The dialog's own loop: the window's other input waits until it ends. A quit ends every
// dialog (as Cancel) and goes on to the main loop.
int editorprogram::run_dialog(dialog& box) {
    box.open({0, menubar::HEIGHT, m_width, m_height + menubar::HEIGHT});
    // A dialog's procedure may open another box, so this is a stack. It holds plain pointers: each
    // box must live until its own pop below.
    m_dialogs.push_back(&box);
    m_viewUnderDialog = false;
    render();
    bool undrawn = false;  // a message has changed what the dialog shows since the last frame
    while (!box.has_ended()) {
        const platform::window_message message = m_window.get_message();
        if (typed_by_accelerator(message))
            continue;
        bool shown = true;  // whether the message can change what the dialog shows
        switch (message.id) {
        case platform::MSG_QUIT:
            box.end(IDCANCEL);
            // get_message has taken the quit off the queue, so it is posted again, exit code
            // included, for the next loop outwards.
            m_window.post_quit(static_cast<int>(message.wparam));
            break;
        case platform::MSG_KEY_DOWN:
            if (message.wparam < m_keys.size())
                m_keys[message.wparam] = 1;
            box.key_down(message.wparam, held(platform::KEY_SHIFT), held(platform::KEY_CONTROL));
            break;
        case platform::MSG_KEY_UP:
            // The window procedure does not see this release. Without clearing it here, a key held
            // when the dialog opened would still count as held after it closed.
            if (message.wparam < m_keys.size())
                m_keys[message.wparam] = 0;
            shown = false;
            break;
        case platform::MSG_FOCUS_LOST: m_keys.fill(0); break;
        case platform::MSG_CHAR: box.character(static_cast<std::uint32_t>(message.wparam)); break;
        case platform::MSG_LBUTTON_DOWN:
            box.press(platform::point_x(message.lparam), platform::point_y(message.lparam), held(platform::KEY_SHIFT));
            break;
        case platform::MSG_MOUSE_MOVE:
            shown = (message.wparam & platform::MOUSE_LEFT) != 0;
            if (shown)
                box.drag(platform::point_x(message.lparam), platform::point_y(message.lparam));
            break;
        case platform::MSG_LBUTTON_UP:
            box.release();
            shown = false;
            break;
        default: break;
        }
        // A frame put off because messages were waiting stays owed, even if the last of them
        // changes nothing itself.
        undrawn = undrawn || shown;
        if (undrawn && !box.has_ended() && !message_waiting()) {
            render();
            undrawn = false;
        }
    }
    m_dialogs.pop_back();
    // The dialog may have changed the mission, so the next frame, under an outer dialog or in the
    // main loop, draws the view afresh.
    m_viewUnderDialog = false;
    return box.result();
}

// A frame waits for the display's refresh: one drawn for every message falls behind fast
// typing or a drag, so the messages already waiting are taken first and then one frame
// shows them all.
bool editorprogram::message_waiting() {
    platform::window_message next{};
    return m_window.peek_message(next, false);
}

int editorprogram::message_box(const std::string& text, boxbuttons buttons) {
    dialog box = message_box_dialog(EDITOR_TITLE, text, buttons);
    box.set_procedures(nullptr, [buttons](dialog& self, int id, dialognotice) {
        // Escape sends Cancel: a box without one takes it as its safe answer, No or OK.
        if (id != IDCANCEL)
            self.end(id);
        else if (buttons == boxbuttons::ok_cancel)
            self.end(IDCANCEL);
        else if (buttons == boxbuttons::yes_no)
            self.end(IDNO);
        else
            self.end(IDOK);
    });
    // A quit ends the box with IDCANCEL without passing through the procedure above, even a Yes/No
    // box. Callers that test for IDOK or IDYES take that as a refusal.
    return run_dialog(box);
}

int run_editor_program(editor& edit) {
    editorprogram program(edit);
    const int code = program.run();
    // Pairs with the create_all in start and waits until run has shut the editor down.
    theGlobals.destroy_all();
    return code;
}
