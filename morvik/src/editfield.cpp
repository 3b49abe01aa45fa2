/*
 * Edits a field's text at its end only; typing, breaking a line and erasing all clear a fully
 * selected text first.
 */
#include "editfield.h"

void editfield::set_text(const std::string& text) {
    m_text = text.substr(0, m_limit);
    m_allSelected = false;
}

void editfield::set_limit(std::size_t limit) {
    m_limit = limit;
    if (m_text.size() > limit)
        m_text.resize(limit);
}

void editfield::take_selection() {
    if (m_allSelected)
        m_text.clear();
    m_allSelected = false;
}

void editfield::type(char c) {
    // Where char is signed, codes from 128 up are negative and would count as control characters.
    const unsigned char code = static_cast<unsigned char>(c);
    if (code < 32 || (m_digits && (c < '0' || c > '9')))
        return;
    // Clearing before the limit check lets a character replace a selected text that fills the
    // field.
    take_selection();
    if (m_text.size() < m_limit)
        m_text += c;
}

void editfield::erase() {
    if (m_allSelected) {
        take_selection();
        return;
    }
    if (!m_text.empty())
        m_text.pop_back();
}

void editfield::new_line() {
    if (!m_multiline)
        return;
    take_selection();
    if (m_text.size() < m_limit)
        m_text += '\n';
}
