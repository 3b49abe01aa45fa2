/*
 * Keeps a list of controls in dialog units and turns mouse and keyboard input into changes of
 * their state and commands to a procedure, then paints the result. The controls are added first;
 * open then places the panel, sizes the labels, runs the init procedure and picks a focus, so it
 * comes before the first draw or press. Input finds a control by position or by m_focus, changes
 * it, and only then calls command, so that the procedure reads the new state. m_focus, m_dropped
 * and m_dragging are indices into m_controls, with -1 for none. Drawing also settles how far each
 * edit field is scrolled, and caret_at relies on that when it turns a point into a text position.
 */
#include "dialog.h"

#include "uidraw.h"

#include "graphics/bitmap.h"
#include "platform/windowmessages.h"

#include <algorithm>

namespace {

constexpr int LIST_FIELD_HEIGHT = 13;  // dialog units: a closed list shows one line
// From here on the sizes are frame pixels, used after to_frame has scaled a box, so they must not
// go through px or py.
constexpr int ENTRY_HEIGHT = 18;
constexpr int BAR_WIDTH = 14;
constexpr int RADIO_SIDE = 11;
constexpr int TEXT_INSET = 3;
constexpr int ROW_HEIGHT = ui::TEXT_HEIGHT + 1;  // a multi-line field's rows

// Whole-number scaling that drops the fraction: 13 units down are 91 / 4 = 22 pixels. Multiplying
// before dividing keeps the loss under one pixel.
int px(int units) { return units * 3 / 2; }
int py(int units) { return units * 7 / 4; }

// The right and bottom edges are outside, so two boxes that share an edge never both claim a
// point.
bool within(const platform::rect& box, int x, int y) {
    return x >= box.left && x < box.right && y >= box.top && y < box.bottom;
}

// There is at least one line even for empty text, and a line break at the end adds an empty last
// line. Carriage returns are dropped, so both kinds of line ending split alike.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines(1);
    for (char c : text) {
        if (c == '\n')
            lines.emplace_back();
        else if (c != '\r')
            lines.back() += c;
    }
    return lines;
}

// The offset in line nearest to x pixels from its left.
std::size_t offset_at(const std::string& line, int x) {
    int before = 0;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const int after = ui::text_width(line.substr(0, i + 1));
        if (x < (before + after + 1) / 2)
            return i;
        before = after;
    }
    return line.size();
}

} // namespace

dialog::dialog(std::string caption, int width, int height)
    : m_caption(std::move(caption)), m_width(width), m_height(height) {}

// The order of the add calls matters: it is the Tab order, the order in which a press looks for
// its control, and what ties neighbouring radio buttons into a group.
void dialog::add_label(int id, const std::string& text, dialogrect box) {
    m_controls.emplace_back(id, kind::label, text, box);
}

void dialog::add_group(int id, const std::string& text, dialogrect box) {
    m_controls.emplace_back(id, kind::group, text, box);
}

void dialog::add_edit(int id, dialogrect box, std::size_t limit, bool digits, bool multiline) {
    control c(id, kind::edit, "", box);
    c.field.set_limit(limit);
    c.field.set_digits(digits);
    c.field.set_multiline(multiline);
    // The wrap width is the same room that draw_text_field leaves between its insets, and the
    // measure is the one used for drawing. If either differed, wrapped rows would run past the box
    // or break too early.
    if (multiline)
        c.field.set_wrap(px(box.width) - 2 * TEXT_INSET, [](const std::string& text) { return ui::text_width(text); });
    m_controls.push_back(std::move(c));
}

void dialog::add_radio(int id, const std::string& text, dialogrect box, bool groupStart, bool enabled) {
    control c(id, kind::radio, text, box);
    c.groupStart = groupStart;
    c.enabled = enabled;
    m_controls.push_back(std::move(c));
}

void dialog::add_button(int id, const std::string& text, dialogrect box, bool isDefault) {
    control c(id, kind::button, text, box);
    c.isDefault = isDefault;
    m_controls.push_back(std::move(c));
}

void dialog::add_list(int id, dialogrect box) { m_controls.emplace_back(id, kind::list, "", box); }

void dialog::set_procedures(initproc onInit, commandproc onCommand) {
    m_onInit = std::move(onInit);
    m_onCommand = std::move(onCommand);
}

void dialog::set_extra(std::function<void(bitmap&)> draw, std::function<void(int, int)> press) {
    m_drawExtra = std::move(draw);
    m_pressExtra = std::move(press);
}

// The extra 2 pixels are the panel's border, one on each side; to_frame skips the left and top one
// with its + 1.
platform::rect dialog::bounds() const {
    return {m_x, m_y, m_x + px(m_width) + 2, m_y + CAPTION_HEIGHT + py(m_height) + 2};
}

platform::rect dialog::to_frame(dialogrect box) const {
    const int left = m_x + 1 + px(box.x);
    const int top = m_y + 1 + CAPTION_HEIGHT + py(box.y);
    return {left, top, left + px(box.width), top + py(box.height)};
}

// Can be called again to reopen the dialog: position, focus, open list and the ended flag all
// start afresh, while the controls keep their contents unless the init procedure changes them.
void dialog::open(const platform::rect& area) {
    // Only the size is taken from here, so the old position does not matter. A dialog 200 units
    // wide is 302 pixels and sits 169 pixels into an area of 640. One larger than the area starts
    // at its left or top edge instead of before it.
    const platform::rect size = bounds();
    m_x = area.left + std::max((area.right - area.left - (size.right - size.left)) / 2, 0);
    m_y = area.top + std::max((area.bottom - area.top - (size.bottom - size.top)) / 2, 0);
    m_ended = false;
    // Cleared directly rather than through set_focus, so the procedure gets no lost_focus notice
    // for a field left from the last time.
    m_focus = -1;
    m_dropped = -1;
    fit_labels();
    if (m_onInit)
        m_onInit(*this);
    // Runs only if the init procedure has not set a focus itself. The first edit field is
    // preferred, then the first default button; with neither, nothing has the focus.
    for (std::size_t i = 0; i < m_controls.size() && m_focus < 0; ++i)
        if (m_controls[i].type == kind::edit)
            set_focus(static_cast<int>(i));
    for (std::size_t i = 0; i < m_controls.size() && m_focus < 0; ++i)
        if (m_controls[i].isDefault)
            set_focus(static_cast<int>(i));
}

// Only records the outcome. The call returns into whatever handler sent the command, which is why
// set_focus and press look at m_ended before going on.
void dialog::end(int result) {
    m_ended = true;
    m_result = result;
}

// An id of -1 marks a control that is never looked up, so many labels or groups can share it. For
// other duplicates the first one added wins. The callers treat a null result as nothing to do, or
// return an empty value.
dialog::control* dialog::find(int id) {
    for (control& c : m_controls)
        if (c.id == id && c.id != -1)
            return &c;
    return nullptr;
}

// The cast only reuses the search above, which changes nothing; the return type makes the result
// const again.
const dialog::control* dialog::find(int id) const { return const_cast<dialog*>(this)->find(id); }

std::string dialog::get_text(int id) const {
    const control* c = find(id);
    if (c == nullptr)
        return {};
    // An edit field keeps its contents in its editfield, and its text member stays empty; for the
    // other kinds text is the caption. set_text makes the same choice.
    return c->type == kind::edit ? c->field.text() : c->text;
}

void dialog::set_text(int id, const std::string& text) {
    control* c = find(id);
    if (c == nullptr)
        return;
    if (c->type == kind::edit)
        c->field.set_text(text);
    else
        c->text = text;
    // One longer caption can shrink all labels, and a shorter one can let them grow back, so the
    // common height is worked out again from the start.
    if (c->type == kind::label)
        fit_labels();
}

// The platform's face is wider than the one the layouts were made for: captions too long
// for their boxes make the dialog's labels smaller rather than cut off by the next control,
// all of them alike.
void dialog::fit_labels() {
    // Starts at the full height, so labels are never enlarged. Only the widths of the boxes count,
    // which do not depend on where the dialog stands; open can therefore call this at any point.
    m_labelHeight = ui::TEXT_HEIGHT;
    for (const control& c : m_controls) {
        if (c.type != kind::label)
            continue;
        const platform::rect box = to_frame(c.box);
        m_labelHeight = std::min(m_labelHeight, ui::fitting_height(c.text, box.right - box.left));
    }
}

bool dialog::is_checked(int id) const {
    const control* c = find(id);
    return c != nullptr && c->checked;
}

// Sets this one control only. The rest of a radio group is not unchecked, as it is after a click
// through check_in_group.
void dialog::check(int id, bool checked) {
    if (control* c = find(id))
        c->checked = checked;
}

void dialog::clear_entries(int id) {
    if (control* c = find(id)) {
        c->entries.clear();
        // The selection has to go with the entries, since draw_control uses it as an index without
        // a range check. The scroll position may stay: show_selection brings it back into range
        // when the list is next opened.
        c->selected = -1;
    }
}

void dialog::add_entry(int id, const std::string& entry) {
    if (control* c = find(id))
        c->entries.push_back(entry);
}

// An index of -1 clears the selection, and one out of range is ignored. No selection_changed
// notice is sent, so the init procedure can fill a list without setting off its own command
// handler.
void dialog::select_entry(int id, int index) {
    control* c = find(id);
    if (c != nullptr && index >= -1 && index < static_cast<int>(c->entries.size()))
        c->selected = index;
}

int dialog::get_selection(int id) const {
    const control* c = find(id);
    return c != nullptr ? c->selected : -1;
}

std::vector<std::pair<std::string, platform::rect>> dialog::labels() const {
    std::vector<std::pair<std::string, platform::rect>> found;
    for (const control& c : m_controls)
        if (c.type == kind::label)
            found.emplace_back(c.text, to_frame(c.box));
    return found;
}

// Returns 0 when nothing has the focus, so a control that must be told apart from that needs
// another id.
int dialog::focused_id() const { return m_focus >= 0 ? m_controls[static_cast<std::size_t>(m_focus)].id : 0; }

void dialog::focus(int id) {
    for (std::size_t i = 0; i < m_controls.size(); ++i)
        if (m_controls[i].id == id && takes_focus(m_controls[i]))
            set_focus(static_cast<int>(i));
}

bool dialog::takes_focus(const control& c) const {
    return c.enabled && c.type != kind::label && c.type != kind::group;
}

void dialog::set_focus(int index) {
    if (index == m_focus)
        return;
    // The new index is stored before the notice goes out, so the procedure already sees the new
    // focus and may call focus or end from within it. A nested call then completes its own move,
    // and the check below stops this one from selecting text in a field that no longer has the
    // focus.
    const int previous = m_focus;
    m_focus = index;
    if (previous >= 0) {
        control& old = m_controls[static_cast<std::size_t>(previous)];
        if (old.type == kind::edit) {
            old.field.deselect();
            command(old.id, dialognotice::lost_focus);
        }
    }
    // The procedure may have ended the dialog or moved the focus on.
    if (m_ended || m_focus != index || index < 0)
        return;
    control& now = m_controls[static_cast<std::size_t>(index)];
    if (now.type == kind::edit)
        now.field.select_all();
}

void dialog::step_focus(int step) {
    const int count = static_cast<int>(m_controls.size());
    int at = m_focus;
    for (int tries = 0; tries < count; ++tries) {
        // Adding count keeps a backward step from going negative: from 0 of 5 controls, (0 - 1 +
        // 5) % 5 = 4. Without a focus the search starts at control 0 in either direction. It ends
        // after count tries, so a dialog with nothing to focus leaves things as they are.
        at = at < 0 ? 0 : (at + step + count) % count;
        if (takes_focus(m_controls[static_cast<std::size_t>(at)])) {
            set_focus(at);
            return;
        }
    }
}

// Handlers hold references into m_controls while this runs, and adding a control can move that
// storage, so the procedure must not add controls from a command.
void dialog::command(int id, dialognotice notice) {
    if (m_onCommand)
        m_onCommand(*this, id, notice);
}

// Walks back to the start of the group, then forward over it. A group ends at the next groupStart
// or at the first control that is not a radio button. With radio buttons at 3, 4, 5 and 6, and
// starts at 3 and 5, a click on 4 goes back to 3, checks 4, unchecks 3 and stops at 5.
void dialog::check_in_group(std::size_t index) {
    std::size_t first = index;
    while (first > 0 && !m_controls[first].groupStart && m_controls[first - 1].type == kind::radio)
        --first;
    for (std::size_t i = first; i < m_controls.size() && m_controls[i].type == kind::radio; ++i) {
        if (i > first && m_controls[i].groupStart)
            break;
        m_controls[i].checked = i == index;
    }
}

void dialog::activate(int index) {
    control& c = m_controls[static_cast<std::size_t>(index)];
    switch (c.type) {
    case kind::button: command(c.id, dialognotice::clicked); break;
    case kind::radio:
        check_in_group(static_cast<std::size_t>(index));
        command(c.id, dialognotice::clicked);
        break;
    case kind::list:
        // A second activation closes the list again. Opening it also replaces the index of another
        // open list, so at most one is shown.
        m_dropped = m_dropped == index ? -1 : index;
        show_selection(c);
        break;
    default: break;
    }
}

int dialog::drop_rows(const control& c) const {
    const platform::rect field = to_frame({c.box.x, c.box.y, c.box.width, LIST_FIELD_HEIGHT});
    // The list's box covers both the closed field and the space for its entries. A box 60 units
    // high is 105 pixels; less 22 for the field and 2 for the frame, 81 / 18 gives 4 rows. A box
    // that is too low still gets one row.
    return std::max((to_frame(c.box).bottom - field.bottom - 2) / ENTRY_HEIGHT, 1);
}

platform::rect dialog::drop_box(const control& c) const {
    const platform::rect field = to_frame({c.box.x, c.box.y, c.box.width, LIST_FIELD_HEIGHT});
    // An empty list still opens one blank row. The clamp needs drop_rows to be at least 1, which
    // it guarantees.
    const int shown = std::clamp(static_cast<int>(c.entries.size()), 1, drop_rows(c));
    return {field.left, field.bottom, field.right, field.bottom + shown * ENTRY_HEIGHT + 2};
}

void dialog::show_selection(control& list) {
    const int rows = drop_rows(list);
    const int count = static_cast<int>(list.entries.size());
    // Scrolls no further than needed. With 4 rows, 10 entries and the view at 0, selecting entry 7
    // moves it to 7 - 4 + 1 = 4, so entries 4 to 7 show. The first limit pulls the view back if
    // the list has become shorter, and a selection of -1 leaves it there.
    int first = std::min(static_cast<int>(list.first), std::max(count - rows, 0));
    if (list.selected >= 0 && list.selected < first)
        first = list.selected;
    if (list.selected >= first + rows)
        first = list.selected - rows + 1;
    list.first = static_cast<std::size_t>(first);
}

void dialog::press(int x, int y, bool shift) {
    // An open list is handled before everything else because it is drawn over the controls. A
    // press outside it only closes it and does not reach the control underneath.
    if (m_dropped >= 0) {
        control& list = m_controls[static_cast<std::size_t>(m_dropped)];
        const platform::rect box = drop_box(list);
        const int rows = drop_rows(list);
        const int count = static_cast<int>(list.entries.size());
        // The bar pages the list by its upper and lower half; the list stays open.
        if (count > rows && within(box, x, y) && x >= box.right - BAR_WIDTH) {
            const int page = y < (box.top + box.bottom) / 2 ? -rows : rows;
            // The view stops at the last full page: with 10 entries and 4 rows, paging down from 4
            // gives 6, not 8.
            list.first = static_cast<std::size_t>(std::clamp(static_cast<int>(list.first) + page, 0, count - rows));
            return;
        }
        m_dropped = -1;
        if (!within(box, x, y))
            return;
        // The 1 taken off is the frame's top line. The check against count below covers the blank
        // row of an empty list.
        const int index = static_cast<int>(list.first) + std::max(y - box.top - 1, 0) / ENTRY_HEIGHT;
        if (index < count && index != list.selected) {
            list.selected = index;
            command(list.id, dialognotice::selection_changed);
        }
        return;
    }
    for (std::size_t i = 0; i < m_controls.size(); ++i) {
        const control& c = m_controls[i];
        // Only the closed field of a list takes a press. The rest of its box is room for the
        // entries, and controls laid out there stay reachable while the list is closed.
        const dialogrect box = c.type == kind::list ? dialogrect{c.box.x, c.box.y, c.box.width, LIST_FIELD_HEIGHT} : c.box;
        if (!takes_focus(c) || !within(to_frame(box), x, y))
            continue;
        // Leaving an edit field sends lost_focus, and the procedure may end the dialog on it; the
        // press must then do nothing more. Taking the focus also selects the whole field, so the
        // caret is placed afterwards and the selection does not outlast the click.
        set_focus(static_cast<int>(i));
        if (m_ended)
            return;
        if (c.type == kind::edit) {
            // A click puts the caret at the point (Shift+click stretches the selection to it),
            // and holding the button down drags the selection.
            m_controls[i].field.place_caret(caret_at(c, x, y), shift);
            m_dragging = static_cast<int>(i);
            return;
        }
        activate(static_cast<int>(i));
        return;
    }
    if (m_pressExtra)
        m_pressExtra(x, y);
}

void dialog::drag(int x, int y) {
    // If the focus has moved since the press, by Tab for example, the drag no longer applies to
    // the field it began in.
    if (m_dragging < 0 || m_dragging != m_focus)
        return;
    control& c = m_controls[static_cast<std::size_t>(m_dragging)];
    c.field.place_caret(caret_at(c, x, y), true);
}

void dialog::release() { m_dragging = -1; }

std::size_t dialog::caret_at(const control& c, int x, int y) const {
    const platform::rect box = to_frame(c.box);
    if (!c.field.is_multiline()) {
        const std::string& text = c.field.text();
        // The stored position dates from the last draw and the text may have become shorter since,
        // so it is limited before substr, which throws when the start is past the end.
        const std::size_t first = std::min(c.first, text.size());
        return first + offset_at(text.substr(first), x - box.left - TEXT_INSET);
    }
    const std::vector<editfield::row> rows = c.field.rows();
    // A drag may leave the box, so the row can come out before or after those shown. Limiting it
    // to the whole text rather than to the visible rows lets the caret move out of view, and the
    // next draw scrolls after it. This needs rows to hold at least one row.
    const int row = std::clamp(static_cast<int>(c.first) + (y - box.top - TEXT_INSET) / ROW_HEIGHT, 0,
                               static_cast<int>(rows.size()) - 1);
    const editfield::row& line = rows[static_cast<std::size_t>(row)];
    return line.start + offset_at(c.field.text().substr(line.start, line.end - line.start), x - box.left - TEXT_INSET);
}

void dialog::key_down(std::uintptr_t code, bool shift, bool ctrl) {
    // May be null, so each case below tests it before use.
    control* focused = m_focus >= 0 ? &m_controls[static_cast<std::size_t>(m_focus)] : nullptr;
    switch (code) {
    case 'A':
        // Without Ctrl nothing happens here; the letter itself comes in through character.
        if (ctrl && focused != nullptr && focused->type == kind::edit)
            focused->field.select_all();
        break;
    case platform::KEY_TAB:
        m_dropped = -1;
        step_focus(shift ? -1 : 1);
        break;
    case platform::KEY_ESCAPE:
        if (m_dropped >= 0)
            m_dropped = -1;
        else
            command(IDCANCEL, dialognotice::clicked);
        break;
    case platform::KEY_ENTER:
        // With a list open, Enter only closes it, so confirming a choice does not also send OK.
        // The choice itself was already made and reported by Up or Down. An Enter on a radio
        // button, a list or a one-line field counts as OK.
        if (m_dropped >= 0)
            m_dropped = -1;
        else if (focused != nullptr && focused->type == kind::edit && focused->field.is_multiline())
            focused->field.new_line();
        else if (focused != nullptr && focused->type == kind::button)
            command(focused->id, dialognotice::clicked);
        else
            command(IDOK, dialognotice::clicked);
        break;
    case platform::KEY_SPACE:
        if (focused != nullptr && (focused->type == kind::button || focused->type == kind::radio))
            activate(m_focus);
        break;
    case platform::KEY_LEFT:
    case platform::KEY_RIGHT:
    case platform::KEY_HOME:
    case platform::KEY_END:
        if (focused != nullptr && focused->type == kind::edit)
            focused->field.move(code == platform::KEY_LEFT    ? editfield::motion::left
                                : code == platform::KEY_RIGHT ? editfield::motion::right
                                : code == platform::KEY_HOME  ? editfield::motion::home
                                                              : editfield::motion::end,
                                shift);
        break;
    case platform::KEY_DELETE:
        if (focused != nullptr && focused->type == kind::edit)
            focused->field.erase_forward();
        break;
    case platform::KEY_UP:
    case platform::KEY_DOWN:
        if (focused != nullptr && focused->type == kind::edit && focused->field.is_multiline())
            focused->field.move(code == platform::KEY_UP ? editfield::motion::up : editfield::motion::down, shift);
        if (focused != nullptr && focused->type == kind::list && !focused->entries.empty()) {
            const int step = code == platform::KEY_UP ? -1 : 1;
            // With nothing selected, both keys choose the first entry: -1 + 1 is 0, and -1 - 1 is
            // raised to 0. At either end the index stays the same and no notice is sent.
            const int next = std::clamp(focused->selected + step, 0, static_cast<int>(focused->entries.size()) - 1);
            if (next != focused->selected) {
                focused->selected = next;
                show_selection(*focused);
                command(focused->id, dialognotice::selection_changed);
            }
        }
        break;
    default: break;
    }
}

void dialog::character(std::uint32_t code) {
    if (m_focus < 0)
        return;
    control& focused = m_controls[static_cast<std::size_t>(m_focus)];
    if (focused.type != kind::edit)
        return;
    if (code == platform::KEY_BACKSPACE)
        focused.field.erase();
    else if (code >= 32 && code < 256)
        focused.field.type(static_cast<char>(code));
}

void dialog::draw(bitmap& frame) {
    const platform::rect panel = bounds();
    ui::fill(frame, panel, ui::FACE);
    ui::edge(frame, panel, true);
    ui::fill(frame, {panel.left + 1, panel.top + 1, panel.right - 1, panel.top + CAPTION_HEIGHT}, ui::CAPTION);
    ui::draw_text(frame, panel.left + 6, panel.top + 3, m_caption, ui::WHITE);
    for (std::size_t i = 0; i < m_controls.size(); ++i)
        draw_control(frame, m_controls[i], static_cast<int>(i) == m_focus);
    if (m_drawExtra)
        m_drawExtra(frame);
    // Drawn last, since the entries lie over the controls below the list and over the extra part.
    if (m_dropped >= 0)
        draw_list_drop(frame, m_controls[static_cast<std::size_t>(m_dropped)]);
}

void dialog::draw_control(bitmap& frame, control& c, bool focused) {
    const platform::rect box = to_frame(c.box);
    const rgb text = c.enabled ? ui::BLACK : ui::GREYED;
    switch (c.type) {
    case kind::label: {
        int y = box.top;
        for (const std::string& line : lines_of(c.text)) {
            ui::draw_text(frame, box.left, y, line, text, m_labelHeight);
            y += m_labelHeight + 1;
        }
        break;
    }
    case kind::group: {
        // The frame's top line runs through the middle of the caption. The fill after it clears a
        // gap in that line, 2 pixels wider than the text on each side, so the order of these steps
        // matters.
        const int middle = box.top + ui::TEXT_HEIGHT / 2;
        ui::frame(frame, {box.left, middle, box.right, box.bottom}, ui::SHADOW);
        ui::fill(frame, {box.left + 6, box.top, box.left + 10 + ui::text_width(c.text), box.top + ui::TEXT_HEIGHT},
                 ui::FACE);
        ui::draw_text(frame, box.left + 8, box.top, c.text, text);
        break;
    }
    case kind::edit: {
        ui::fill(frame, box, ui::WHITE);
        ui::edge(frame, box, false);
        if (c.field.is_multiline())
            draw_text_field(frame, c, focused);
        else
            draw_line_field(frame, c, focused);
        break;
    }
    case kind::radio: {
        const int top = box.top + (box.bottom - box.top - RADIO_SIDE) / 2;
        const platform::rect mark{box.left, top, box.left + RADIO_SIDE, top + RADIO_SIDE};
        ui::fill(frame, mark, c.enabled ? ui::WHITE : ui::FACE);
        ui::edge(frame, mark, false);
        if (c.checked)
            ui::fill(frame, {mark.left + 3, mark.top + 3, mark.right - 3, mark.bottom - 3}, text);
        ui::draw_text(frame, mark.right + 4, box.top + (box.bottom - box.top - ui::TEXT_HEIGHT) / 2, c.text, text);
        if (focused)
            ui::frame(frame, {mark.right + 2, box.top, mark.right + 6 + ui::text_width(c.text), box.bottom}, ui::DARK);
        break;
    }
    case kind::button: {
        ui::fill(frame, box, ui::FACE);
        ui::edge(frame, box, true);
        if (c.isDefault || focused)
            ui::frame(frame, box, ui::BLACK);
        if (focused)
            ui::frame(frame, {box.left + 3, box.top + 3, box.right - 3, box.bottom - 3}, ui::SHADOW);
        const int width = ui::text_width(c.text);
        ui::draw_text(frame, (box.left + box.right - width) / 2, (box.top + box.bottom - ui::TEXT_HEIGHT) / 2, c.text,
                      text);
        break;
    }
    case kind::list: {
        const platform::rect field = to_frame({c.box.x, c.box.y, c.box.width, LIST_FIELD_HEIGHT});
        ui::fill(frame, field, ui::WHITE);
        ui::edge(frame, field, false);
        const platform::rect arrow{field.right - 16, field.top + 1, field.right - 1, field.bottom - 1};
        ui::fill(frame, arrow, ui::FACE);
        ui::edge(frame, arrow, true);
        ui::draw_text(frame, arrow.left + 4, arrow.top + 2, "v", ui::BLACK);
        // A selection of -1 leaves the field blank. Any other value is a valid index, because
        // select_entry checks its range and clear_entries resets it.
        if (c.selected >= 0)
            ui::draw_text(frame, field.left + TEXT_INSET, field.top + TEXT_INSET,
                          c.entries[static_cast<std::size_t>(c.selected)], focused ? ui::HIGHLIGHT : ui::BLACK);
        break;
    }
    }
}

void dialog::draw_list_drop(bitmap& frame, const control& c) {
    const platform::rect box = drop_box(c);
    ui::fill(frame, box, ui::WHITE);
    ui::frame(frame, box, ui::BLACK);
    const int rows = drop_rows(c);
    const int count = static_cast<int>(c.entries.size());
    // The highlight stops at the bar if there is one, otherwise just inside the frame's right
    // line.
    const int right = count > rows ? box.right - BAR_WIDTH : box.right - 1;
    for (int row = 0; row < rows && static_cast<int>(c.first) + row < count; ++row) {
        const int i = static_cast<int>(c.first) + row;
        const int y = box.top + 1 + row * ENTRY_HEIGHT;
        if (i == c.selected)
            ui::fill(frame, {box.left + 1, y, right, y + ENTRY_HEIGHT}, ui::HIGHLIGHT);
        ui::draw_text(frame, box.left + TEXT_INSET, y + 1, c.entries[static_cast<std::size_t>(i)],
                      i == c.selected ? ui::WHITE : ui::BLACK);
    }
    if (count <= rows)
        return;
    // The bar's thumb stands for the rows shown, at their place in the whole list.
    const platform::rect bar{box.right - BAR_WIDTH, box.top + 1, box.right - 1, box.bottom - 1};
    ui::fill(frame, bar, ui::FACE);
    // With 10 entries, 4 rows and the view at 4, the track is 72 pixels and the thumb starts 4 *
    // 72 / 10 = 28 pixels down and is 28 high. In a long list it stays at least 4 pixels high. The
    // count is above zero here because of the return above.
    const int track = bar.bottom - bar.top;
    const int top = bar.top + static_cast<int>(c.first) * track / count;
    ui::fill(frame, {bar.left, top, bar.right, top + std::max(rows * track / count, 4)}, ui::SHADOW);
    ui::edge(frame, {bar.left, top, bar.right, top + std::max(rows * track / count, 4)}, true);
}

// Only the part of the text around the caret is drawn; the caret pushes the part sideways
// when it reaches either end of the box.
void dialog::draw_line_field(bitmap& frame, control& c, bool focused) {
    const platform::rect box = to_frame(c.box);
    const int room = box.right - box.left - 2 * TEXT_INSET;
    const editfield& field = c.field;
    const std::string& text = field.text();
    // Measured as drawn: a run of letters is narrower than its letters one by one.
    auto span = [&text](std::size_t from, std::size_t to) { return ui::text_width(text.substr(from, to - from)); };
    const std::size_t caret = field.caret();
    // Taking the smallest also moves the view left when the caret has gone before it. The loop
    // after it moves the view right until the caret fits. With letters 10 pixels wide and room for
    // 50, a caret after the eighth letter moves the view from 0 to 3.
    std::size_t first = std::min({c.first, caret, text.size()});
    while (first < caret && span(first, caret) > room)
        ++first;
    // Text shortened at its end comes back into view from the left.
    while (first > 0 && span(first - 1, text.size()) <= room)
        --first;
    // Only whole letters that fit are drawn, so nothing is cut at the right edge.
    std::size_t last = first;
    while (last < text.size() && span(first, last + 1) <= room)
        ++last;
    // Kept for the next draw and for caret_at, which must measure from the same first character
    // that is on screen.
    c.first = first;

    const int left = box.left + TEXT_INSET;
    const int y = box.top + TEXT_INSET;
    ui::draw_text(frame, left, y, text.substr(first, last - first), ui::BLACK);
    // Limiting both ends to the visible part makes them equal when the selection is empty or out
    // of view, and then nothing is highlighted.
    const std::size_t from = std::clamp(field.selection_start(), first, last);
    const std::size_t to = std::clamp(field.selection_end(), first, last);
    if (from < to) {
        const int x0 = left + span(first, from);
        ui::fill(frame, {x0, y, x0 + span(from, to), y + ui::TEXT_HEIGHT}, ui::HIGHLIGHT);
        ui::draw_text(frame, x0, y, text.substr(from, to - from), ui::WHITE);
    }
    if (focused && !field.has_selection()) {
        const int caretX = left + span(first, caret);
        ui::fill(frame, {caretX, y, caretX + 1, y + ui::TEXT_HEIGHT}, ui::BLACK);
    }
}

// The rows of the text, wrapped to the box's width, from the first one shown down to the
// last the box holds; the caret moves the rows up or down when it leaves them.
void dialog::draw_text_field(bitmap& frame, control& c, bool focused) {
    const platform::rect box = to_frame(c.box);
    const editfield& field = c.field;
    const std::string& text = field.text();
    const std::vector<editfield::row> rows = field.rows();
    // The last row needs no gap below it, hence the + 1: n rows take n * ROW_HEIGHT - 1 pixels. A
    // box too low for one row still shows one.
    const std::size_t room =
        static_cast<std::size_t>(std::max((box.bottom - box.top - 2 * TEXT_INSET + 1) / ROW_HEIGHT, 1));
    const std::size_t caretRow = editfield::row_of(rows, field.caret());
    // Text shortened at its end brings the rows above back into view.
    const std::size_t first = std::min(c.first, rows.size() > room ? rows.size() - room : 0);
    // Keeps the caret's row among those shown. With room for 5 of 12 rows, the view at 2 and the
    // caret in row 9, the lower limit is 9 + 1 - 5 = 5, so rows 5 to 9 show. The values are
    // unsigned, so both subtractions are guarded; a result below zero would wrap to a huge row
    // number.
    c.first = std::clamp(first, caretRow + 1 > room ? caretRow + 1 - room : 0, caretRow);

    auto span = [&text](std::size_t from, std::size_t to) { return ui::text_width(text.substr(from, to - from)); };
    const int left = box.left + TEXT_INSET;
    int y = box.top + TEXT_INSET;
    for (std::size_t i = c.first; i < rows.size() && i < c.first + room; ++i, y += ROW_HEIGHT) {
        const editfield::row& line = rows[i];
        ui::draw_text(frame, left, y, text.substr(line.start, line.end - line.start), ui::BLACK);
        // The selected part of the row, white on the highlight.
        const std::size_t from = std::clamp(field.selection_start(), line.start, line.end);
        // On a row the selection does not touch, both ends fall on the same edge and the row stays
        // plain; a selection over several rows is painted piece by piece this way.
        const std::size_t to = std::clamp(field.selection_end(), line.start, line.end);
        if (from < to) {
            const int x0 = left + span(line.start, from);
            ui::fill(frame, {x0, y, x0 + span(from, to), y + ui::TEXT_HEIGHT}, ui::HIGHLIGHT);
            ui::draw_text(frame, x0, y, text.substr(from, to - from), ui::WHITE);
        }
        if (focused && !field.has_selection() && i == caretRow) {
            const int caretX = left + span(line.start, field.caret());
            ui::fill(frame, {caretX, y, caretX + 1, y + ui::TEXT_HEIGHT}, ui::BLACK);
        }
    }
}
