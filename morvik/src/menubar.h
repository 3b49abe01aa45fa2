#pragma once
// The editor window's menu bar, drawn by the program itself in a strip above the view: popups
// of items with command ids, greyed items, check marks and keyboard mnemonics. It is opened
// with the mouse, or with Alt or F10 and the arrow keys; choosing an enabled item gives its
// command id, which the window handles like any other command.

#include "platform/surface.h"

#include <cstdint>
#include <string>
#include <vector>

class bitmap;

struct menuitem {
    std::string caption;  // "&New...\tCtrl+N": '&' marks the mnemonic, the tab the key's name
    int id = 0;           // 0 for a popup
    std::vector<menuitem> items;  // a popup's own items
    bool popup = false;
    bool separator = false;
    bool enabled = true;
    bool checked = false;
};

class menubar {
public:
    static constexpr int HEIGHT = 20;

    // The popups of the bar, left to right.
    explicit menubar(std::vector<menuitem> popups);

    void enable(int id, bool enabled);
    void check(int id, bool checked);
    // False for an id no item has.
    bool is_enabled(int id) const;
    bool is_checked(int id) const;
    const std::vector<menuitem>& popups() const { return m_popups; }

    // The bar, width pixels wide, and the open popup below it.
    void draw(bitmap& frame, int width);

    bool is_open() const { return m_open >= 0; }
    int open_popup() const { return m_open; }
    void open(int popup);
    void close();
    // Opens the popup whose mnemonic is letter (any case); false when none has it.
    bool open_by_mnemonic(char letter);

    // Each gives the id of the command chosen, 0 for none. A press on the bar opens or closes
    // a popup; a press outside the bar and the open popup closes it.
    int press(int x, int y);
    void hover(int x, int y);
    // While open: arrows move, Enter chooses, Escape, Alt and F10 close, a letter chooses the
    // item with that mnemonic.
    int key(std::uintptr_t code);

private:
    const menuitem* find(int id) const;
    menuitem* find(int id);
    platform::rect title_box(int popup) const;
    platform::rect popup_box() const;
    platform::rect item_box(int item) const;
    int item_at(int x, int y) const;
    int title_at(int x, int y) const;
    int choose(int item);
    void move_highlight(int step);

    std::vector<menuitem> m_popups;
    int m_open = -1;
    int m_highlight = -1;
};
