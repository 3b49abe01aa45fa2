/*
 * Turns a screen class's section of menuscreens.ini into working buttons and fields, and draws and
 * hit-tests them for the derived classes. A derived init calls read_layout, which checks the
 * counts, loads the layout file into the settings store and collects section names in a
 * screenplan; load_controls then fills the fixed arrays from those sections. The order matters,
 * because load_controls looks up sections that read_layout has just loaded. Afterwards the two
 * counts, not the array sizes, say which entries are in use. A click travels from on_button to
 * go_to_next, which asks the owning menu for the screen to show.
 */
#include "menus/menuscreen.h"

#include "foundation/globals.h"
#include "foundation/log.h"
#include "foundation/settings.h"
#include "interface/gameinterface.h"
#include "menus/menu.h"
#include "menus/menulayout.h"
#include "menus/menunode.h"
#include "world/datafiles.h"

#include <optional>

namespace {

// A section's name value, by the class's numbered log line.
std::optional<std::string> section_name(const char* file, const std::string& section, const char* failure, int index) {
    std::optional<std::string> name;
    if (world_settings() != nullptr)
        name = world_settings()->get_string(file, section.c_str(), "name");
    // The failure text is a format that takes the index as %d; a missing store and a missing value
    // end the same way, logged and empty.
    if (!name)
        write_log(failure, index);
    return name;
}

} // namespace

// Derived classes call this first and then draw over it. The mouse is read once, so the buttons of
// one frame are highlighted against the same point.
menuresult menuscreen::update(int /*elapsed_ms*/, bitmap& surface) {
    const int x = mouse_x();
    const int y = mouse_y();
    for (int i = 0; i < m_buttonCount; ++i)
        get_button(i).draw(surface, get_button(i).contains(x, y));
    for (int i = 0; i < m_fieldCount; ++i)
        get_field(i).update(surface);
    return MENU_RESULT_NONE;
}

void menuscreen::release_surfaces() {
    for (int i = 0; i < m_buttonCount; ++i)
        get_button(i).release_surface();
}

bool menuscreen::restore_surfaces() {
    bool restored = true;
    // The call stands to the left of &&, so an earlier failure does not keep a later button from
    // being restored.
    for (int i = 0; i < m_buttonCount; ++i)
        restored = get_button(i).restore_surface() && restored;
    return restored;
}

// Stops at the first bad value; plan may then be partly filled and must not be used. The limits
// are tested before any section name is read.
bool menuscreen::read_layout(const screenlayout& layout, screenplan& plan) {
    const char* screens = menuscreens_file();
    const std::optional<int> buttons = optional_int(screens, layout.section, "numbuttons");
    if (!buttons) {
        write_log("%s", layout.no_buttons);
        return false;
    }
    // Stays 0 for a class without fields. With the unchecked rule a missing numfields also ends as
    // 0, while the checked rule fails on it.
    int fields = 0;
    if (layout.fields != screenlayout::fieldrule::none) {
        const std::optional<int> read = optional_int(screens, layout.section, "numfields");
        if (!read && layout.fields == screenlayout::fieldrule::checked) {
            write_log("%s", layout.no_fields);
            return false;
        }
        fields = read.value_or(0);
    }
    // The limit itself is allowed: 10 buttons pass and 11 fail, as 6 fields pass and 7 fail.
    if (*buttons > max_buttons) {
        write_log("%s", layout.too_many_buttons);
        return false;
    }
    if (fields > max_fields) {
        write_log("%s", layout.too_many_fields);
        return false;
    }
    // Without its layout file a screen has nothing to show.
    const std::optional<std::string> file = world_settings()->get_string(screens, layout.section, "file");
    if (!file) {
        write_log("menu screen %s has no layout file\n", layout.section);
        return false;
    }
    plan.file = *file;
    // This must come before the loops below, since section_name looks for the control sections in
    // this file.
    load_settings_file(plan.file.c_str());
    plan.button_sections.clear();
    plan.field_sections.clear();
    for (int i = 0; i < *buttons; ++i) {
        // Names are found in two steps. With the prefix "helpbutton" and i = 2, section
        // "helpbutton2" is read, and its name value is the section that describes the button
        // itself. load_button later reads another name value from there, the button's image.
        const std::optional<std::string> name =
            section_name(plan.file.c_str(), layout.button_prefix + std::to_string(i), layout.button_name, i);
        if (!name)
            return false;
        plan.button_sections.push_back(*name);
    }
    // Fields use the fixed prefix "textfield" in every class, so only the log text differs between
    // classes.
    for (int i = 0; i < fields; ++i) {
        const std::optional<std::string> name =
            section_name(plan.file.c_str(), "textfield" + std::to_string(i), layout.field_name, i);
        if (!name)
            return false;
        plan.field_sections.push_back(*name);
    }
    return true;
}

bool menuscreen::load_controls(const screenplan& plan) {
    return load_controls(plan.button_sections, plan.field_sections, plan.file.c_str());
}

// Starts again from zero controls, so a second call refills the same array slots instead of adding
// to them.
bool menuscreen::load_controls(const std::vector<std::string>& button_sections,
                               const std::vector<std::string>& field_sections, const char* layout) {
    m_buttonCount = 0;
    m_fieldCount = 0;
    for (const std::string& section : button_sections) {
        // Capacity is tested first because load_button writes to slot m_buttonCount, and
        // get_button does no range check of its own.
        if (m_buttonCount == max_buttons || !load_button(section, layout))
            return false;
        // Counted only after a full load, so a button that failed is neither drawn nor clickable,
        // and the ones before it keep their indexes.
        ++m_buttonCount;
    }
    for (const std::string& section : field_sections) {
        if (m_fieldCount == max_fields || !load_field(section, layout))
            return false;
        ++m_fieldCount;
    }
    return true;
}

// Everything required is read before the slot is touched, so an incomplete section leaves the slot
// as it was.
bool menuscreen::load_button(const std::string& section, const char* layout) {
    const char* name = section.c_str();
    const std::optional<std::string> image = require_string(layout, name, "name", "failed to load menu button name\n");
    if (!image)
        return false;
    const std::optional<int> x = require_int(layout, name, "positionx", "failed to load menu button position\n");
    if (!x)
        return false;
    const std::optional<int> y = require_int(layout, name, "positiony", "failed to load menu button position\n");
    if (!y)
        return false;
    // The size is required of the file but the image gives it.
    if (!require_int(layout, name, "width", "failed to load menu button width\n") ||
        !require_int(layout, name, "height", "failed to load menu button height\n"))
        return false;
    const std::optional<int> directions =
        require_int(layout, name, "directions", "failed to load menu button directions\n");
    if (!directions)
        return false;
    menubutton& loaded = get_button(m_buttonCount);
    loaded.init(image->c_str(), *directions, 0, 0);
    loaded.set_position(*x, *y);
    // A button need not lead anywhere: without a next value it still loads, and set_next is not
    // called.
    if (const std::optional<int> next = optional_int(layout, name, "next"))
        loaded.set_next(*next);
    return true;
}

bool menuscreen::load_field(const std::string& section, const char* layout) {
    const char* name = section.c_str();
    const std::optional<int> x = require_int(layout, name, "positionx", "failed to load menu textfield x position\n");
    if (!x)
        return false;
    const std::optional<int> y = require_int(layout, name, "positiony", "failed to load menu textfield y position\n");
    if (!y)
        return false;
    const std::optional<int> width = require_int(layout, name, "width", "failed to load menu textfield width\n");
    if (!width)
        return false;
    const std::optional<int> height = require_int(layout, name, "height", "failed to load menu textfield height\n");
    if (!height)
        return false;
    const std::optional<int> length = require_int(layout, name, "length", "failed to load menu textfield length\n");
    if (!length)
        return false;
    // The default's kind follows letters: text for free fields, a number for digit fields.
    const std::optional<int> letters = optional_int(layout, name, "letters");
    // A missing letters value is treated as text here, so a missing default is reported first; the
    // section still fails below for want of letters. With letters = 0 and default = 5, the number
    // is read and becomes the text "5".
    std::optional<std::string> text;
    if (letters.value_or(1) != 0) {
        text = world_settings()->get_string(layout, name, "default");
    } else if (const std::optional<int> number = optional_int(layout, name, "default")) {
        text = std::to_string(*number);
    }
    if (!text) {
        write_log("failed to load menu textfield default\n");
        return false;
    }
    if (!letters) {
        write_log("failed to load menu textfield letters\n");
        return false;
    }
    // Reached only with every value at hand. The text goes in last, after the length limit and the
    // kind of field are set.
    textfield& loaded = get_field(m_fieldCount);
    loaded.set_position(*x, *y);
    loaded.set_size(*width, *height);
    loaded.set_max_length(*length);
    loaded.set_free_text(*letters != 0);
    loaded.set_text(text->c_str());
    return true;
}

int menuscreen::mouse_x() { return theGlobals.theInterface != nullptr ? theGlobals.theInterface->get_mouse_x() : -1; }

int menuscreen::mouse_y() { return theGlobals.theInterface != nullptr ? theGlobals.theInterface->get_mouse_y() : -1; }

bool menuscreen::clicked() { return theGlobals.theInterface != nullptr && theGlobals.theInterface->clicked(); }

// A screen may ask about a button its layout does not have: the answer is false, and the array is
// not read past the loaded ones. Only the upper end is tested, so index must not be negative.
bool menuscreen::on_button(int index) const {
    return index < m_buttonCount && m_buttons[static_cast<std::size_t>(index)].contains(mouse_x(), mouse_y());
}

bool menuscreen::on_field(int index) const {
    return index < m_fieldCount && m_fields[static_cast<std::size_t>(index)].contains(mouse_x(), mouse_y());
}

// The button's next value is the id looked up in the owner. An index beyond the loaded buttons, or
// a screen without an owner, changes nothing.
void menuscreen::go_to_next(int index, const std::string& why) {
    if (index >= m_buttonCount || m_owner == nullptr)
        return;
    menunode* next = m_owner->find_screen(get_button(index).get_next());
    // next is dereferenced only once set_current has accepted it, so an unknown id ends here. The
    // new screen is already current when it is told why.
    if (m_owner->set_current(next) && !why.empty())
        next->screen->tell(why);
}
