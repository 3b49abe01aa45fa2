/*
 * Turns the characters gathered for a field into edits of one line of text, once per update.
 * activate claims the capture under the field's id and empties the text. Each update then draws,
 * takes that id's characters, passes those before Enter to accept, and either claims the capture
 * again or ends the entry. accept works on a copy of the edit state, so a frame's typing is taken
 * whole or not at all. The maximum starts at 0, so a field takes no character until set_max_length
 * or a non-empty set_text has raised it.
 */
#include "interface/textfield.h"

#include "foundation/globals.h"
#include "foundation/log.h"
#include "graphics/bitmap.h"
#include "interface/gameinterface.h"
#include "platform/text.h"
#include "platform/windowmessages.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <limits>

namespace {

// Every field gets its own id, chat lines included: the capture is owned by an id.
std::atomic<int> next_field_id{0};

constexpr char carriage_return = 13;
constexpr char line_feed = 10;
constexpr char backspace = 8;

bool is_editing_key(char c) {
    return c == FIELD_KEY_LEFT || c == FIELD_KEY_RIGHT || c == FIELD_KEY_HOME || c == FIELD_KEY_END ||
           c == FIELD_KEY_DELETE;
}

// Backspace and the editing codes have to pass the digit filter, or a digits-only field could not
// be corrected.
bool is_digit_field_char(char c) {
    return (c >= '0' && c <= '9') || c == line_feed || c == backspace || is_editing_key(c);
}

// One character or key of the capture applied to the text at its caret.
void apply(editfield& edit, char c) {
    switch (c) {
    case backspace: edit.erase(); break;
    case FIELD_KEY_DELETE: edit.erase_forward(); break;
    case FIELD_KEY_LEFT: edit.move(editfield::motion::left, false); break;
    case FIELD_KEY_RIGHT: edit.move(editfield::motion::right, false); break;
    case FIELD_KEY_HOME: edit.move(editfield::motion::home, false); break;
    case FIELD_KEY_END: edit.move(editfield::motion::end, false); break;
    // Any code without a case goes in as text, so a new editing key needs a case here and a place
    // in is_editing_key.
    default: edit.type(c); break;
    }
}

} // namespace

char field_key_code(std::uintptr_t key) {
    switch (key) {
    case platform::KEY_LEFT: return FIELD_KEY_LEFT;
    case platform::KEY_RIGHT: return FIELD_KEY_RIGHT;
    case platform::KEY_HOME: return FIELD_KEY_HOME;
    case platform::KEY_END: return FIELD_KEY_END;
    case platform::KEY_DELETE: return FIELD_KEY_DELETE;
    default: return 0;
    }
}

textfield::textfield() : m_id(next_field_id++) {}

void textfield::set_max_length(int length) {
    // Negative lengths must stop here: the cast below would turn -1 into the largest std::size_t.
    if (length < 0 || length == m_maxLength)
        return;
    m_edit.set_limit(static_cast<std::size_t>(length));
    m_maxLength = length;
}

void textfield::set_text(const char* text) {
    const std::string value = text != nullptr ? text : "";
    // The limit is set before the text so that it has room: with no maximum yet, "abc" makes the
    // maximum 3. An empty text leaves it at 0, still unset.
    if (m_maxLength == 0)
        set_max_length(static_cast<int>(value.size()));
    m_edit.set_text(value);
}

void textfield::set_position(int x, int y) {
    m_x = x;
    m_y = y;
}

void textfield::set_size(int width, int height) {
    m_width = width;
    m_height = height;
}

void textfield::set_free_text(bool free) { m_freeText = free; }

void textfield::set_octet(bool octet) { m_octet = octet; }

bool textfield::contains(int px, int py) const {
    return m_x < px && px < m_x + m_width && m_y < py && py < m_y + m_height;
}

void textfield::activate() {
    m_active = true;
    // Without an interface the field is active all the same, but its next update finds no capture
    // and ends the entry.
    if (theGlobals.theInterface != nullptr)
        theGlobals.theInterface->set_capture(true, m_id);
    m_edit.set_text("");
}

void textfield::deactivate() {
    // An inactive field leaves the capture alone, as it may belong to another field by then.
    if (!m_active)
        return;
    if (theGlobals.theInterface != nullptr)
        theGlobals.theInterface->set_capture(false, m_id);
    m_active = false;
}

void textfield::recapture() const {
    if (theGlobals.theInterface != nullptr)
        theGlobals.theInterface->set_capture(true, m_id);
}

// The limits are checked on the text as it would stand after the whole frame: a full field
// can still be edited, and "3" followed by "00" is as much over 255 as "300".
bool textfield::accept(std::string typed) {
    if (!m_freeText)
        std::erase_if(typed, [](char c) { return !is_digit_field_char(c); });
    // With the limit lifted on the copy, the text may be too long in mid-frame: at maximum 3,
    // "123" followed by "4" and a backspace ends as "123" and is accepted.
    editfield result = m_edit;
    result.set_limit(std::numeric_limits<std::size_t>::max());
    for (char c : typed)
        apply(result, c);
    if (static_cast<int>(result.text().size()) > m_maxLength)
        return false;
    // atoi gives 0 for an empty text, so an octet field can be emptied; "255" passes and "256" is
    // refused.
    if (m_octet && std::atoi(result.text().c_str()) > 255)
        return false;
    // The real limit goes back on before the copy replaces m_edit, which would otherwise stay
    // unlimited.
    result.set_limit(static_cast<std::size_t>(m_maxLength));
    m_edit = result;
    return true;
}

// The text, and while the field takes input its caret: a white line as high as the text.
void textfield::draw(bitmap& surface) const {
    const platform::text_style style{};
    platform::draw_text(*surface.get_surface(), m_x, m_y, get_text(), style);
    if (!m_active)
        return;
    // The caret counts characters from the start, so the width of the text before it gives its x.
    const std::string before = m_edit.text().substr(0, m_edit.caret());
    const int x = m_x + platform::text_extent(before.c_str(), style).width;
    // A fixed sample with a tall letter and a descender keeps the caret's height the same for
    // every text, an empty one included.
    const int height = platform::text_extent("Ag", style).height;
    surface.draw_rect_filled(x, m_y, 1, height, make_rgb(255, 255, 255));
}

bool textfield::update(bitmap& surface) {
    // Drawing comes before the typing is taken, so this frame's characters show from the next
    // update on.
    if (surface.has_surface())
        draw(surface);
    else
        write_log("failed to get p_backbuf DC in menuscreenlogin::update\n");
    if (!m_active)
        return true;
    const char* typed = theGlobals.theInterface != nullptr ? theGlobals.theInterface->take_text(m_id) : nullptr;
    if (typed == nullptr) {
        // Only the flag is cleared: deactivate would also call set_capture, although the capture
        // is no longer this field's.
        m_active = false;
        return false;
    }
    // What was typed before Enter in the same frame still counts.
    const std::string frame = typed;
    const std::size_t enter = frame.find(carriage_return);
    // Without Enter the position is npos and substr takes the whole frame; with it, what follows
    // Enter is dropped. A refused frame leaves the text as it was, and Enter still ends the entry.
    accept(frame.substr(0, enter));
    if (enter != std::string::npos) {
        deactivate();
        return false;
    }
    recapture();
    return true;
}
