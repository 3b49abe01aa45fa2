#pragma once
// The base of every menu screen: up to 10 image buttons and 6 text fields, laid out by the
// screen class's section of menuscreens.ini (numbuttons, numfields, file) and the layout
// file it names. The base draws the buttons (highlighted under the mouse) and updates the
// fields; each screen class adds its own texts and what its clicks do.

#include "interface/textfield.h"
#include "menus/menubutton.h"
#include "menus/menuresult.h"

#include <array>
#include <string>
#include <vector>

class bitmap;
class menu;

// How one screen class finds its layout, and the log lines of its failures.
struct screenlayout {
    enum class fieldrule {
        none,       // the class has no fields
        unchecked,  // numfields is read; missing counts as none
        checked,    // numfields is required
    };

    const char* section;         // in menuscreens.ini
    const char* button_prefix;   // button i's section in the layout file: prefix + i
    fieldrule fields;
    const char* no_buttons;      // numbuttons missing
    const char* no_fields;       // numfields missing (checked classes)
    const char* too_many_buttons;
    const char* too_many_fields;
    const char* button_name;     // takes the button's index (%d)
    const char* field_name;      // takes the field's index (%d)
};

// What the common part of an init collected: the controls' sections in the layout file.
struct screenplan {
    std::string file;
    std::vector<std::string> button_sections;
    std::vector<std::string> field_sections;
};

class menuscreen {
public:
    static constexpr int max_buttons = 10;
    static constexpr int max_fields = 6;

    menuscreen(int id, menu* owner) : m_id(id), m_owner(owner) {}
    virtual ~menuscreen() = default;
    menuscreen(const menuscreen&) = delete;
    menuscreen& operator=(const menuscreen&) = delete;

    // Reads the screen's layout and loads its controls; the base has no layout.
    virtual bool init() { return false; }
    // Why another screen sent the player here, for a screen with a place to say it; the
    // others have nothing to say about it.
    virtual void tell(const std::string& /*why*/) {}
    // Draws the screen onto the back buffer, acts on a click and says what the owner must do.
    virtual menuresult update(int elapsed_ms, bitmap& surface);
    virtual void release_surfaces();
    // False when any control's image could not be loaded again; every one is tried.
    virtual bool restore_surfaces();

    int get_id() const { return m_id; }
    // Loads the buttons and fields from the named sections of the layout file. Stops at the
    // first incomplete section with a log line and false; what loaded before stays usable.
    bool load_controls(const std::vector<std::string>& button_sections, const std::vector<std::string>& field_sections,
                       const char* layout);

    int get_button_count() const { return m_buttonCount; }
    int get_field_count() const { return m_fieldCount; }
    menubutton& get_button(int index) { return m_buttons[static_cast<std::size_t>(index)]; }
    textfield& get_field(int index) { return m_fields[static_cast<std::size_t>(index)]; }

protected:
    // The common steps of every init: the counts, the layout file (loaded into the store)
    // and the section names of the controls. False, with the class's log line, on the first
    // missing or excessive value.
    bool read_layout(const screenlayout& layout, screenplan& plan);
    bool load_controls(const screenplan& plan);

    // A click this frame (the select command released).
    static bool clicked();
    // The interface's pointing pixel; off every control without an interface.
    static int mouse_x();
    static int mouse_y();
    // The loaded button or field lies under the mouse.
    bool on_button(int index) const;
    bool on_field(int index) const;
    // Makes the screen the button leads to current, telling it why the player comes when there
    // is something to tell; nothing when it leads nowhere known.
    void go_to_next(int index, const std::string& why = {});
    menu* get_owner() const { return m_owner; }

private:
    bool load_button(const std::string& section, const char* layout);
    bool load_field(const std::string& section, const char* layout);

    std::array<menubutton, max_buttons> m_buttons;
    std::array<textfield, max_fields> m_fields;
    int m_buttonCount = 0;
    int m_fieldCount = 0;
    int m_id;
    menu* m_owner;
};
