#pragma once
// The text of an edit control in the editor's dialogs. Typing goes at the end; a field that
// has just taken the focus has all its text selected, so the first character typed replaces
// it, as edit fields do.

#include <cstddef>
#include <string>

class editfield {
public:
    void set_text(const std::string& text);
    const std::string& text() const { return m_text; }
    // Longer texts are cut; typing stops at the limit.
    void set_limit(std::size_t limit);
    void set_digits(bool digits) { m_digits = digits; }
    void set_multiline(bool multiline) { m_multiline = multiline; }
    bool is_multiline() const { return m_multiline; }

    void select_all() { m_allSelected = !m_text.empty(); }
    void deselect() { m_allSelected = false; }
    bool all_selected() const { return m_allSelected; }

    // A printable character; a digits field takes digits only.
    void type(char c);
    void erase();
    // Only a multi-line field breaks lines.
    void new_line();

private:
    void take_selection();

    std::string m_text;
    std::size_t m_limit = 30000;
    bool m_digits = false;
    bool m_multiline = false;
    bool m_allSelected = false;
};
