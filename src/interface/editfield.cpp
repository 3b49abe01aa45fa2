/*
 * Edits one string through two byte offsets, the caret and the anchor, which stay within the text
 * and are equal when nothing is selected. Typing and erasing take a selection away through the
 * same helper. The rows shown are not stored: rows works them out from the text, the wrap width
 * and the measure, and move asks for them afresh to place the caret.
 */
#include "interface/editfield.h"

#include <algorithm>
#include <utility>

void editfield::set_text(const std::string& text) {
    m_text = text.substr(0, m_limit);
    m_caret = m_anchor = m_text.size();
}

void editfield::set_limit(std::size_t limit) {
    m_limit = limit;
    if (m_text.size() > limit)
        m_text.resize(limit);
    // Both offsets are pulled back inside the cut text, since inserting or erasing at an offset
    // past the end would throw.
    m_caret = std::min(m_caret, m_text.size());
    m_anchor = std::min(m_anchor, m_text.size());
}

void editfield::select_all() {
    m_anchor = 0;
    m_caret = m_text.size();
}

void editfield::set_wrap(int width, measure measured) {
    m_wrapWidth = width;
    m_measure = std::move(measured);
}

std::vector<editfield::row> editfield::rows() const {
    std::vector<row> shown;
    std::size_t start = 0;
    for (;;) {
        // Without a further break find gives npos, which min turns into the text's size. Even
        // empty text has one row, and "ab" with a break after it gives 0-2 and 3-3.
        const std::size_t end = std::min(m_text.find('\n', start), m_text.size());
        wrap_line(start, end, shown);
        if (end == m_text.size())
            return shown;
        start = end + 1;
    }
}

void editfield::wrap_line(std::size_t start, std::size_t end, std::vector<row>& shown) const {
    // Measured as drawn: a run of letters is narrower than its letters one by one.
    auto fits = [this](std::size_t from, std::size_t to) {
        return m_measure(m_text.substr(from, to - from)) <= m_wrapWidth;
    };
    while (m_multiline && m_wrapWidth > 0 && !fits(start, end)) {
        // The most characters from start that fit: fits(start, most), not fits(start, over).
        std::size_t most = start;
        std::size_t over = end;
        while (over - most > 1) {
            const std::size_t middle = most + (over - most) / 2;
            (fits(start, middle) ? most : over) = middle;
        }
        // The last blank the fitting part reaches ends the row; a word with none before it
        // in the row is broken after the characters that fit.
        const std::size_t blank = m_text.rfind(' ', most);
        // The search includes most itself, so a word that just fits keeps its row: with room for
        // three letters, "aaa bbb" has most 3, finds the blank at 3 and gives rows 0-3 and 4-7. A
        // blank at start is passed over, as it would give an empty row.
        if (blank != std::string::npos && blank > start) {
            shown.push_back({start, blank});
            start = blank + 1;
        } else {
            // At least one character is taken even when none fits, or the loop would never end.
            const std::size_t cut = std::max(most, start + 1);
            shown.push_back({start, cut});
            start = cut;
        }
    }
    shown.push_back({start, end});
}

std::size_t editfield::row_of(const std::vector<row>& rows, std::size_t position) {
    std::size_t at = 0;
    while (at + 1 < rows.size() && rows[at + 1].start <= position)
        ++at;
    return at;
}

void editfield::move(motion where, bool extend) {
    if (!extend && has_selection() && (where == motion::left || where == motion::right)) {
        m_caret = m_anchor = where == motion::left ? selection_start() : selection_end();
        return;
    }
    const std::vector<row> shown = rows();
    const std::size_t at = row_of(shown, m_caret);
    switch (where) {
    case motion::left:
        if (m_caret > 0)
            --m_caret;
        break;
    case motion::right:
        if (m_caret < m_text.size())
            ++m_caret;
        break;
    case motion::home: m_caret = shown[at].start; break;
    case motion::end: m_caret = shown[at].end; break;
    // The column counts bytes and is not remembered: from 5 in rows 0-5, 6-8 and 9-14, Down goes
    // to 8, then to 11.
    case motion::up:
    case motion::down: {
        // The same column on the row above or below, or that row's end when it is shorter.
        const std::size_t column = m_caret - shown[at].start;
        if (where == motion::up && at > 0)
            m_caret = std::min(shown[at - 1].start + column, shown[at - 1].end);
        else if (where == motion::down && at + 1 < shown.size())
            m_caret = std::min(shown[at + 1].start + column, shown[at + 1].end);
        break;
    }
    }
    if (!extend)
        m_anchor = m_caret;
}

void editfield::place_caret(std::size_t position, bool extend) {
    m_caret = std::min(position, m_text.size());
    if (!extend)
        m_anchor = m_caret;
}

void editfield::take_selection() {
    const std::size_t start = selection_start();
    m_text.erase(start, selection_end() - start);
    m_caret = m_anchor = start;
}

void editfield::insert(char c) {
    take_selection();
    // Tested after the selection is gone, so a full field still lets a character replace selected
    // text.
    if (m_text.size() >= m_limit)
        return;
    m_text.insert(m_caret, 1, c);
    m_caret = m_anchor = m_caret + 1;
}

void editfield::type(char c) {
    // Made unsigned so that characters above 127 are not negative where char is signed, and so
    // refused as control codes.
    const unsigned char code = static_cast<unsigned char>(c);
    if (code < 32 || (m_digits && (c < '0' || c > '9')))
        return;
    insert(c);
}

void editfield::erase() {
    if (has_selection()) {
        take_selection();
        return;
    }
    if (m_caret == 0)
        return;
    m_text.erase(--m_caret, 1);
    // The anchor follows, or the step back would show as a selection.
    m_anchor = m_caret;
}

void editfield::erase_forward() {
    if (has_selection()) {
        take_selection();
        return;
    }
    if (m_caret < m_text.size())
        m_text.erase(m_caret, 1);
}

void editfield::new_line() {
    if (m_multiline)
        insert('\n');
}
