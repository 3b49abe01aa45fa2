#pragma once
// The text of an edit field with its caret and selection: the editor's dialog fields and the
// front end's text fields edit through it alike. The selection runs between an anchor and
// the caret; a dialog field that has just taken the focus by the keyboard has all its text
// selected, so the first character typed replaces it, as edit fields do. Positions are byte
// offsets into the text (the game's text is single-byte).

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

class editfield {
public:
    enum class motion { left, right, home, end, up, down };
    // How wide a text is drawn, in pixels.
    using measure = std::function<int(const std::string&)>;
    // A line of the field as it is shown: the text from start to end. A line wrapped between
    // words leaves out the blank it broke at; a text line leaves out its line break.
    struct row {
        std::size_t start;
        std::size_t end;
    };

    // The caret goes to the end, nothing selected.
    void set_text(const std::string& text);
    const std::string& text() const { return m_text; }
    // Longer texts are cut; typing stops at the limit.
    void set_limit(std::size_t limit);
    void set_digits(bool digits) { m_digits = digits; }
    void set_multiline(bool multiline) { m_multiline = multiline; }
    bool is_multiline() const { return m_multiline; }
    // A multi-line field wraps its lines between words into rows at most width pixels wide,
    // as measured; a word wider than a row is broken where it must be. Home, End, Up and Down
    // then keep to the rows as shown.
    void set_wrap(int width, measure measured);

    // The rows as shown: without a wrap, the text's own lines.
    std::vector<row> rows() const;
    // The row a position shows on: where a word is broken, the position between its parts
    // starts the lower row.
    static std::size_t row_of(const std::vector<row>& rows, std::size_t position);

    void select_all();
    void deselect() { m_anchor = m_caret; }
    bool has_selection() const { return m_anchor != m_caret; }
    bool all_selected() const { return !m_text.empty() && selection_start() == 0 && selection_end() == m_text.size(); }
    std::size_t caret() const { return m_caret; }
    std::size_t selection_start() const { return m_anchor < m_caret ? m_anchor : m_caret; }
    std::size_t selection_end() const { return m_anchor < m_caret ? m_caret : m_anchor; }

    // Moves the caret; extend (Shift held, or a drag) keeps the anchor, so the selection grows
    // or shrinks. Without extend a selection collapses: Left and Right to its start and end.
    void move(motion where, bool extend);
    // The caret to a position (cut to the text), as a click or a drag puts it.
    void place_caret(std::size_t position, bool extend);

    // A printable character replaces the selection or goes in at the caret; a digits field
    // takes digits only.
    void type(char c);
    // Backspace: the selection, or the character before the caret.
    void erase();
    // Delete: the selection, or the character after the caret.
    void erase_forward();
    // Only a multi-line field breaks lines.
    void new_line();

private:
    void insert(char c);
    void take_selection();
    // Appends the rows of the text from start to end, which holds no line break.
    void wrap_line(std::size_t start, std::size_t end, std::vector<row>& rows) const;

    std::string m_text;
    std::size_t m_limit = 30000;
    std::size_t m_caret = 0;
    std::size_t m_anchor = 0;
    bool m_digits = false;
    bool m_multiline = false;
    int m_wrapWidth = 0;  // 0: no wrap
    measure m_measure;
};
