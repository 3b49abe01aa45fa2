#include "interface/editfield.h"

#include <algorithm>

void editfield::set_text(const std::string& text) {
    m_text = text.substr(0, m_limit);
    m_caret = m_anchor = m_text.size();
}

void editfield::set_limit(std::size_t limit) {
    m_limit = limit;
    if (m_text.size() > limit)
        m_text.resize(limit);
    m_caret = std::min(m_caret, m_text.size());
    m_anchor = std::min(m_anchor, m_text.size());
}

void editfield::select_all() {
    m_anchor = 0;
    m_caret = m_text.size();
}

std::size_t editfield::line_start(std::size_t at) const {
    const std::size_t before = at == 0 ? std::string::npos : m_text.rfind('\n', at - 1);
    return before == std::string::npos ? 0 : before + 1;
}

std::size_t editfield::line_end(std::size_t at) const {
    const std::size_t next = m_text.find('\n', at);
    return next == std::string::npos ? m_text.size() : next;
}

void editfield::move(motion where, bool extend) {
    if (!extend && has_selection() && (where == motion::left || where == motion::right)) {
        m_caret = m_anchor = where == motion::left ? selection_start() : selection_end();
        return;
    }
    const std::size_t start = line_start(m_caret);
    switch (where) {
    case motion::left:
        if (m_caret > 0)
            --m_caret;
        break;
    case motion::right:
        if (m_caret < m_text.size())
            ++m_caret;
        break;
    case motion::home: m_caret = start; break;
    case motion::end: m_caret = line_end(m_caret); break;
    case motion::up:
    case motion::down: {
        // The same column on the line above or below, or that line's end when it is shorter.
        const std::size_t column = m_caret - start;
        if (where == motion::up && start > 0) {
            const std::size_t above = line_start(start - 1);
            m_caret = std::min(above + column, start - 1);
        } else if (where == motion::down && line_end(m_caret) < m_text.size()) {
            const std::size_t below = line_end(m_caret) + 1;
            m_caret = std::min(below + column, line_end(below));
        }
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
    if (m_text.size() >= m_limit)
        return;
    m_text.insert(m_caret, 1, c);
    m_caret = m_anchor = m_caret + 1;
}

void editfield::type(char c) {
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
