#pragma once
// A modal dialog of the editor, drawn over the window: a captioned panel of labels, group
// boxes, edit fields, radio buttons, push buttons and drop-down lists, laid out in dialog
// units (a unit is 3/2 pixel across, 7/4 pixel down). Its procedure fills the controls when
// the dialog opens and acts on the commands its controls send; the program runs the dialog
// until the procedure ends it.
//
// Keys: Tab and Shift+Tab move the focus, Enter presses the focused push button or else
// sends OK (id 1) (a multi-line field takes Enter as a line break), Escape closes an open
// drop-down list or else sends Cancel (id 2), Space presses the focused button, Up and Down
// step the focused list. In an edit field Left, Right, Home, End (and Up and Down across
// lines) move the caret, with Shift they select; Ctrl+A selects all; Delete and Backspace
// erase at the caret; the mouse places the caret and drags a selection. A one-line field
// whose text is wider than its box shows the part around the caret; a multi-line field wraps
// its lines between words inside its box and shows the rows around the caret.

#include "interface/editfield.h"

#include "platform/surface.h"

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

class bitmap;

inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;

enum class dialognotice { clicked, lost_focus, selection_changed };

// x, y, width, height in dialog units.
struct dialogrect {
    int x;
    int y;
    int width;
    int height;
};

class dialog {
public:
    using initproc = std::function<void(dialog&)>;
    using commandproc = std::function<void(dialog&, int id, dialognotice notice)>;

    static constexpr int CAPTION_HEIGHT = 20;

    dialog(std::string caption, int width, int height);

    void add_label(int id, const std::string& text, dialogrect box);
    void add_group(int id, const std::string& text, dialogrect box);
    void add_edit(int id, dialogrect box, std::size_t limit, bool digits = false, bool multiline = false);
    // A radio button starting a group unchecks only the buttons up to the next group start.
    void add_radio(int id, const std::string& text, dialogrect box, bool groupStart, bool enabled = true);
    void add_button(int id, const std::string& text, dialogrect box, bool isDefault = false);
    void add_list(int id, dialogrect box);

    void set_procedures(initproc onInit, commandproc onCommand);
    // For a dialog with a part of its own (the Open dialog's file list): drawn after the
    // controls; a press the controls do not take goes to it.
    void set_extra(std::function<void(bitmap&)> draw, std::function<void(int x, int y)> press);

    // Centres the dialog in an area of the frame and calls the init procedure.
    void open(const platform::rect& area);
    void end(int result);
    bool has_ended() const { return m_ended; }
    int result() const { return m_result; }
    const std::string& caption() const { return m_caption; }
    // The panel in frame pixels, and a box of dialog units in frame pixels.
    platform::rect bounds() const;
    platform::rect to_frame(dialogrect box) const;

    // The controls, by id.
    std::string get_text(int id) const;
    void set_text(int id, const std::string& text);
    bool is_checked(int id) const;
    void check(int id, bool checked);
    void clear_entries(int id);
    void add_entry(int id, const std::string& entry);
    void select_entry(int id, int index);
    int get_selection(int id) const;
    int focused_id() const;
    // Every label's text with its box in frame pixels.
    std::vector<std::pair<std::string, platform::rect>> labels() const;
    void focus(int id);

    void draw(bitmap& frame);
    // A left press; shift stretches an edit field's selection to the point.
    void press(int x, int y, bool shift = false);
    // The pointer moved with the left button held, and the button let go.
    void drag(int x, int y);
    void release();
    void key_down(std::uintptr_t code, bool shift, bool ctrl = false);
    // A typed character; Backspace (8) erases.
    void character(std::uint32_t code);

private:
    enum class kind { label, group, edit, radio, button, list };

    struct control {
        control(int controlId, kind controlType, std::string caption, dialogrect place)
            : id(controlId), type(controlType), text(std::move(caption)), box(place) {}

        int id;
        kind type;
        std::string text;
        dialogrect box;
        bool enabled = true;
        bool checked = false;
        bool isDefault = false;
        bool groupStart = false;
        editfield field;
        std::vector<std::string> entries;
        int selected = -1;
        // The first character a one-line field shows, the first row a multi-line field
        // shows, or the first entry a list shows.
        std::size_t first = 0;
    };

    control* find(int id);
    const control* find(int id) const;
    bool takes_focus(const control& c) const;
    // Moves the focus; an edit field that loses it tells the procedure.
    void set_focus(int index);
    void step_focus(int step);
    void activate(int index);
    void command(int id, dialognotice notice);
    void check_in_group(std::size_t index);
    void draw_control(bitmap& frame, control& c, bool focused);
    void draw_list_drop(bitmap& frame, const control& c);
    void draw_line_field(bitmap& frame, control& c, bool focused);
    void draw_text_field(bitmap& frame, control& c, bool focused);
    // A drop-down list's entries open below its field, one a row, as many rows as its box
    // holds; the rest scroll with the selection or with the bar at the right.
    platform::rect drop_box(const control& c) const;
    int drop_rows(const control& c) const;
    void show_selection(control& list);
    void fit_labels();
    // The text position of an edit field nearest to a point of the frame.
    std::size_t caret_at(const control& c, int x, int y) const;

    std::string m_caption;
    int m_width;
    int m_height;
    int m_x = 0;
    int m_y = 0;
    std::vector<control> m_controls;
    int m_focus = -1;
    int m_dropped = -1;  // the list whose entries are shown
    int m_dragging = -1; // the edit field a press went into while the button is held
    initproc m_onInit;
    commandproc m_onCommand;
    std::function<void(bitmap&)> m_drawExtra;
    std::function<void(int, int)> m_pressExtra;
    bool m_ended = false;
    int m_result = 0;
    // Every label is drawn at one height: the largest at which all of them fit their boxes.
    int m_labelHeight = 0;
};
