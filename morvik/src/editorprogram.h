#pragma once
// The editor program: its one window with the menu bar above the editor's view, the start-up
// steps, the message loop that redraws after every message, the window procedure that turns
// mouse and keys into calls of the editor and menu commands into dialogs and mission
// operations, and the modal dialogs and message boxes.
//
// The window's client area is the view (width x height of the settings) with the menu bar's
// strip above it; mouse points reach the editor in view pixels.

#include "dialogresources.h"
#include "editor.h"
#include "menubar.h"

#include "graphics/bitmap.h"
#include "menus/filewindow.h"
#include "platform/window.h"

#include <cstdint>
#include <string>
#include <vector>

// A menu command (or an accelerator) for the window procedure: wparam = command id.
inline constexpr std::uint32_t MSG_EDITOR_COMMAND = platform::MSG_USER + 16;
inline constexpr const char* EDITOR_TITLE = "Morvik";
inline constexpr const char* EDITOR_FILE_LIST_LAYOUT = "morvik/settings/filelist.ini";

class editorprogram {
public:
    explicit editorprogram(editor& edit);
    editorprogram(const editorprogram&) = delete;
    editorprogram& operator=(const editorprogram&) = delete;

    // Start-up, the loop, shutdown: the quit message's exit code, or 1 when start-up failed.
    int run();
    // The start-up steps in order; false after a step has logged and shown its failure.
    bool start();
    // Takes messages until the quit message and gives its exit code.
    int message_loop();
    // Shuts the editor down (its mission, pictures and the display) and closes the window.
    void shutdown();

    std::intptr_t window_procedure(const platform::window_message& message);
    // The loop's accelerator step: true when the message was a key of the table, which is
    // then used up (sending its command only while the command's item is enabled).
    bool translate_accelerator(const platform::window_message& message);
    // True for the character a key used up by an accelerator types (the window posts it right
    // after the key): it is dropped, so M does not also type "m" into the dialog it opens.
    bool typed_by_accelerator(const platform::window_message& message);
    // Draws the editor's view, the menu bar and the open dialogs, and shows the frame.
    void render();
    // Whether another message is queued: the frame waits until none is.
    bool message_waiting();

    // Runs a dialog until its procedure ends it; its result.
    int run_dialog(dialog& box);
    int message_box(const std::string& text, boxbuttons buttons);

    platform::window& window() { return m_window; }
    menubar& menu() { return m_menu; }
    const std::string& mission_name() const { return m_missionName; }
    int minimap_refreshes() const { return m_minimapRefreshes; }
    int frames_shown() const { return m_framesShown; }
    // The dialog in front, null when none is open.
    dialog* top_dialog() { return m_dialogs.empty() ? nullptr : m_dialogs.back(); }

private:
    bool load_editor_settings();
    bool start_main_window();
    bool start_directdraw();
    bool load_unit_graphics_bin();

    void on_command(int id);
    void key_down(std::uintptr_t code);
    void key_up(std::uintptr_t code);
    void pointer(const platform::window_message& message);
    int button_of(std::uintptr_t held) const;
    bool held(std::uintptr_t code) const { return m_keys[code] != 0; }

    // Mission state shown in the title and the menu.
    void set_title(const std::string& title);
    void mission_opened(const std::string& name);
    void mission_closed();
    void select_layer(int id);
    std::string mission_path() const;

    // The dialogs' procedures.
    void new_mission_dialog();
    void open_mission_dialog();
    void save_as_dialog();
    void players_dialog_box();
    void mission_settings_dialog();
    void about_box();
    // Whether a dialog names a file that is there (Open) or one it makes (New, Save As).
    enum class namedfile { existing, made };
    // The name is the file name without folder and extension: refused (with a message) when
    // empty or when it would lead out of the missions folder, and for a file to be made, when
    // it has blanks at either end.
    bool valid_mission_name(const std::string& name, namedfile file);
    // Cancel ends the dialog; OK gives the name field's text, less a ".crp" it ends in, when it
    // is a valid name.
    bool named_ok(dialog& box, int id, dialognotice notice, std::string& name, namedfile file);

    editor& m_editor;
    platform::window m_window;
    menubar m_menu;
    editorkeys m_keys{};
    std::string m_missionName;
    std::string m_defaultTileset;
    int m_checkedLayer;
    int m_width = 0;
    int m_height = 0;
    bitmap m_screen;  // the whole client area: menu bar and view
    bitmap m_view;    // the display's back buffer, which the editor draws
    std::vector<dialog*> m_dialogs;
    filewindow m_missionList;
    int m_turns = 0;
    int m_minimapRefreshes = 0;
    int m_framesShown = 0;
    bool m_viewUnderDialog = false;  // the view under the open dialogs is drawn and still true
    bool m_altAlone = false;          // Alt went down and nothing else yet: its release opens the menu
    bool m_acceleratorTyped = false;  // the last key went to an accelerator or a menu item
};

// The program: the editor's globals around a run of the one editor.
int run_editor_program(editor& edit);
