#include "interface/textfield.h"

#include "foundation/globals.h"
#include "foundation/log.h"
#include "graphics/bitmap.h"
#include "interface/gameinterface.h"
#include "platform/text.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>

namespace {

// Every field gets its own id, chat lines included: the capture is owned by an id.
std::atomic<int> next_field_id{0};

constexpr char carriage_return = 13;
constexpr char line_feed = 10;
constexpr char backspace = 8;

// Each backspace removes itself and the character before it, when there is one.
std::string apply_backspaces(const std::string& text) {
    std::string result;
    for (char c : text) {
        if (c != backspace)
            result += c;
        else if (!result.empty())
            result.pop_back();
    }
    return result;
}

bool is_digit_field_char(char c) { return (c >= '0' && c <= '9') || c == line_feed || c == backspace; }

} // namespace

textfield::textfield() : m_id(next_field_id++) {}

void textfield::set_max_length(int length) {
    if (length < 0 || length == m_maxLength)
        return;
    if (static_cast<int>(m_text.size()) > length)
        m_text.resize(static_cast<std::size_t>(length));
    m_maxLength = length;
}

void textfield::set_text(const char* text) {
    const std::string value = text != nullptr ? text : "";
    if (m_maxLength == 0)
        m_maxLength = static_cast<int>(value.size());
    m_text = value.substr(0, static_cast<std::size_t>(m_maxLength));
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
    if (theGlobals.theInterface != nullptr)
        theGlobals.theInterface->set_capture(true, m_id);
    m_text.clear();
}

void textfield::deactivate() {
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

// The limits are checked on the text as it would stand, backspaces applied: a full field
// can still be edited, and "3" followed by "00" is as much over 255 as "300".
bool textfield::accept(std::string typed) {
    if (!m_freeText)
        std::erase_if(typed, [](char c) { return !is_digit_field_char(c); });
    const std::string result = apply_backspaces(m_text + typed);
    if (static_cast<int>(result.size()) > m_maxLength)
        return false;
    if (m_octet && std::atoi(result.c_str()) > 255)
        return false;
    m_text = result;
    return true;
}

bool textfield::update(bitmap& surface) {
    if (surface.has_surface())
        platform::draw_text(*surface.get_surface(), m_x, m_y, m_text.c_str(), platform::text_style{});
    else
        write_log("failed to get p_backbuf DC in menuscreenlogin::update\n");
    if (!m_active)
        return true;
    const char* typed = theGlobals.theInterface != nullptr ? theGlobals.theInterface->take_text(m_id) : nullptr;
    if (typed == nullptr) {
        m_active = false;
        return false;
    }
    // What was typed before Enter in the same frame still counts.
    const std::string frame = typed;
    const std::size_t enter = frame.find(carriage_return);
    accept(frame.substr(0, enter));
    if (enter != std::string::npos) {
        deactivate();
        return false;
    }
    recapture();
    return true;
}
