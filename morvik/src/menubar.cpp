/*
 * Lays out, draws and operates a drop-down menu bar held as a tree of items. Two indices carry the
 * state: m_open for the dropped popup and m_highlight for its lit line, both -1 for none. Drawing
 * and hit testing compute their boxes with the same methods on every call, so they agree without
 * stored coordinates. Mouse presses and keys both end in choose, which hands back the item's id,
 * while 0 means that nothing was chosen. popup_box, item_box, choose and move_highlight index with
 * m_open, so a popup must be open before they run.
 */
#include "menubar.h"

#include "uidraw.h"

#include "graphics/bitmap.h"
#include "platform/windowmessages.h"

#include <algorithm>
#include <cctype>

namespace {

constexpr int TITLE_PADDING = 8;
constexpr int ITEM_HEIGHT = 20;
constexpr int SEPARATOR_HEIGHT = 8;
constexpr int ITEM_INDENT = 20;
constexpr int KEY_GAP = 24;

bool is_separator(const menuitem& item) { return item.separator; }

// Without a tab, find gives npos and substr takes the whole caption. "Save\tCtrl+S" splits into
// the label Save and, in key_name_of, the key name Ctrl+S.
std::string label_of(const menuitem& item) { return item.caption.substr(0, item.caption.find('\t')); }

std::string key_name_of(const menuitem& item) {
    const std::size_t tab = item.caption.find('\t');
    return tab == std::string::npos ? std::string() : item.caption.substr(tab + 1);
}

// Searches depth first and returns the first match. Popups and separators do not match themselves,
// but a popup's own items are searched. The pointer leads into the menu's vectors and holds only
// while these are not resized.
menuitem* find_in(std::vector<menuitem>& items, int id) {
    for (menuitem& item : items) {
        if (item.id == id && !item.popup && !item.separator)
            return &item;
        if (menuitem* inner = find_in(item.items, id))
            return inner;
    }
    return nullptr;
}

} // namespace

menubar::menubar(std::vector<menuitem> popups) : m_popups(std::move(popups)) {}

menuitem* menubar::find(int id) { return find_in(m_popups, id); }

// The cast lets both versions share one search; find_in writes nothing, and the result is const
// again.
const menuitem* menubar::find(int id) const { return const_cast<menubar*>(this)->find(id); }

void menubar::enable(int id, bool enabled) {
    if (menuitem* item = find(id))
        item->enabled = enabled;
}

void menubar::check(int id, bool checked) {
    if (menuitem* item = find(id))
        item->checked = checked;
}

// An unknown id counts as disabled, just as enable and check ignore one.
bool menubar::is_enabled(int id) const {
    const menuitem* item = find(id);
    return item != nullptr && item->enabled;
}

bool menubar::is_checked(int id) const {
    const menuitem* item = find(id);
    return item != nullptr && item->checked;
}

// Titles stand side by side from 0, each as wide as its text plus 8 on both sides: texts 30 and 40
// wide give boxes 0 to 46 and 46 to 102. Hit tests treat the right and bottom edges as outside.
platform::rect menubar::title_box(int popup) const {
    int x = 0;
    for (int i = 0; i < popup; ++i)
        x += ui::text_width(ui::plain(m_popups[static_cast<std::size_t>(i)].caption)) + 2 * TITLE_PADDING;
    const int width = ui::text_width(ui::plain(m_popups[static_cast<std::size_t>(popup)].caption)) + 2 * TITLE_PADDING;
    return {x, 0, x + width, HEIGHT};
}

platform::rect menubar::popup_box() const {
    const std::vector<menuitem>& items = m_popups[static_cast<std::size_t>(m_open)].items;
    int labels = 0;
    int keys = 0;
    // A margin of 2 above and below the lines, matched by item_box starting at top + 2. Three
    // items and a separator make 4 + 3 x 20 + 8 = 72.
    int height = 4;
    for (const menuitem& item : items) {
        // Labels and key names are measured apart, so the widest of each sets the width of its own
        // column.
        labels = std::max(labels, ui::text_width(ui::plain(label_of(item))));
        keys = std::max(keys, ui::text_width(key_name_of(item)));
        height += is_separator(item) ? SEPARATOR_HEIGHT : ITEM_HEIGHT;
    }
    const int left = title_box(m_open).left;
    return {left, HEIGHT, left + ITEM_INDENT + labels + KEY_GAP + keys + ITEM_INDENT, HEIGHT + height};
}

platform::rect menubar::item_box(int item) const {
    const platform::rect box = popup_box();
    const std::vector<menuitem>& items = m_popups[static_cast<std::size_t>(m_open)].items;
    // Heights are added line by line because separators are shorter than items.
    int y = box.top + 2;
    for (int i = 0; i < item; ++i)
        y += is_separator(items[static_cast<std::size_t>(i)]) ? SEPARATOR_HEIGHT : ITEM_HEIGHT;
    const int height = is_separator(items[static_cast<std::size_t>(item)]) ? SEPARATOR_HEIGHT : ITEM_HEIGHT;
    return {box.left + 2, y, box.right - 2, y + height};
}

void menubar::draw(bitmap& frame, int width) {
    ui::fill(frame, {0, 0, width, HEIGHT}, ui::FACE);
    ui::fill(frame, {0, HEIGHT - 1, width, HEIGHT}, ui::SHADOW);
    for (int p = 0; p < static_cast<int>(m_popups.size()); ++p) {
        const platform::rect box = title_box(p);
        if (p == m_open)
            ui::fill(frame, box, ui::HIGHLIGHT);
        ui::draw_text(frame, box.left + TITLE_PADDING, 2, ui::plain(m_popups[static_cast<std::size_t>(p)].caption),
                      p == m_open ? ui::WHITE : ui::BLACK);
    }
    if (m_open < 0)
        return;
    const platform::rect box = popup_box();
    ui::fill(frame, box, ui::FACE);
    ui::edge(frame, box, true);
    const std::vector<menuitem>& items = m_popups[static_cast<std::size_t>(m_open)].items;
    for (int i = 0; i < static_cast<int>(items.size()); ++i) {
        const menuitem& item = items[static_cast<std::size_t>(i)];
        const platform::rect line = item_box(i);
        if (is_separator(item)) {
            // For a separator from 100 to 108, y is 104: the dark row lies at 103 and the light
            // one at 104.
            const int y = (line.top + line.bottom) / 2;
            ui::fill(frame, {line.left + 2, y - 1, line.right - 2, y}, ui::SHADOW);
            ui::fill(frame, {line.left + 2, y, line.right - 2, y + 1}, ui::LIGHT);
            continue;
        }
        const bool lit = i == m_highlight;
        if (lit)
            ui::fill(frame, line, ui::HIGHLIGHT);
        // Greyed wins over lit: a disabled item under the highlight gets the bar but keeps its
        // grey text.
        const rgb colour = !item.enabled ? ui::GREYED : lit ? ui::WHITE : ui::BLACK;
        if (item.checked)
            ui::draw_text(frame, line.left + 6, line.top + 2, "v", colour);
        ui::draw_text(frame, line.left + ITEM_INDENT, line.top + 2, ui::plain(label_of(item)), colour);
        const std::string keyName = item.popup ? std::string(">") : key_name_of(item);
        ui::draw_text(frame, line.right - ITEM_INDENT / 2 - ui::text_width(keyName), line.top + 2, keyName, colour);
    }
}

// An index out of range changes nothing. The highlight is reset because it counted lines of the
// previous popup.
void menubar::open(int popup) {
    if (popup < 0 || popup >= static_cast<int>(m_popups.size()))
        return;
    m_open = popup;
    m_highlight = -1;
}

void menubar::close() {
    m_open = -1;
    m_highlight = -1;
}

bool menubar::open_by_mnemonic(char letter) {
    const char wanted = static_cast<char>(std::tolower(static_cast<unsigned char>(letter)));
    for (int p = 0; p < static_cast<int>(m_popups.size()); ++p)
        if (ui::mnemonic(m_popups[static_cast<std::size_t>(p)].caption) == wanted) {
            open(p);
            return true;
        }
    return false;
}

int menubar::title_at(int x, int y) const {
    for (int p = 0; p < static_cast<int>(m_popups.size()); ++p) {
        const platform::rect box = title_box(p);
        if (x >= box.left && x < box.right && y >= box.top && y < box.bottom)
            return p;
    }
    return -1;
}

int menubar::item_at(int x, int y) const {
    if (m_open < 0)
        return -1;
    const int count = static_cast<int>(m_popups[static_cast<std::size_t>(m_open)].items.size());
    for (int i = 0; i < count; ++i) {
        const platform::rect box = item_box(i);
        if (x >= box.left && x < box.right && y >= box.top && y < box.bottom)
            return i;
    }
    return -1;
}

// Titles are tested first: a press on the open title closes its popup, one on another title
// switches to that. A press outside the popup only closes it.
int menubar::press(int x, int y) {
    const int title = title_at(x, y);
    if (title >= 0) {
        if (title == m_open)
            close();
        else
            open(title);
        return 0;
    }
    if (m_open < 0)
        return 0;
    const platform::rect box = popup_box();
    if (x < box.left || x >= box.right || y < box.top || y >= box.bottom) {
        close();
        return 0;
    }
    const int item = item_at(x, y);
    return item >= 0 ? choose(item) : 0;
}

void menubar::hover(int x, int y) {
    if (m_open < 0)
        return;
    const int title = title_at(x, y);
    // Excluding the open title keeps its highlight from being reset while the pointer rests there.
    if (title >= 0 && title != m_open) {
        open(title);
        return;
    }
    const int item = item_at(x, y);
    // Off the lines the old highlight stays, so Enter still acts on it.
    if (item >= 0)
        m_highlight = item;
}

// A greyed item, a separator and the empty Recent Files popup choose nothing and leave the
// popup open.
int menubar::choose(int item) {
    const menuitem& chosen = m_popups[static_cast<std::size_t>(m_open)].items[static_cast<std::size_t>(item)];
    if (is_separator(chosen) || chosen.popup || !chosen.enabled)
        return 0;
    // close resets just the two indices, so chosen still refers to a live item afterwards.
    close();
    return chosen.id;
}

void menubar::move_highlight(int step) {
    const std::vector<menuitem>& items = m_popups[static_cast<std::size_t>(m_open)].items;
    const int count = static_cast<int>(items.size());
    int at = m_highlight;
    // At most one round: a popup of separators alone keeps its highlight, and an empty one never
    // reaches the remainder by count.
    for (int tries = 0; tries < count; ++tries) {
        at = at < 0 ? (step > 0 ? 0 : count - 1) : (at + step + count) % count;
        if (!is_separator(items[static_cast<std::size_t>(at)])) {
            m_highlight = at;
            return;
        }
    }
}

int menubar::key(std::uintptr_t code) {
    if (m_open < 0)
        return 0;
    const int popups = static_cast<int>(m_popups.size());
    switch (code) {
    // Wraps round: with three popups, left from popup 0 gives (0 + 3 - 1) % 3 = 2.
    case platform::KEY_LEFT: open((m_open + popups - 1) % popups); return 0;
    case platform::KEY_RIGHT: open((m_open + 1) % popups); return 0;
    case platform::KEY_UP: move_highlight(-1); return 0;
    case platform::KEY_DOWN: move_highlight(1); return 0;
    case platform::KEY_ENTER: return m_highlight >= 0 ? choose(m_highlight) : 0;
    case platform::KEY_ESCAPE:
    case platform::KEY_ALT:
    case platform::KEY_F1 + 9: close(); return 0;
    default: break;
    }
    if (code >= 'A' && code <= 'Z') {
        const std::vector<menuitem>& items = m_popups[static_cast<std::size_t>(m_open)].items;
        const char letter = static_cast<char>(std::tolower(static_cast<int>(code)));
        // The first item with the letter decides. If it is greyed, choose gives 0 and later items
        // with the same letter are not tried.
        for (int i = 0; i < static_cast<int>(items.size()); ++i)
            if (ui::mnemonic(label_of(items[static_cast<std::size_t>(i)])) == letter)
                return choose(i);
    }
    return 0;
}
