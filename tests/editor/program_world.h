#pragma once
// The editor program started as the morvik program starts, over the editor's test world: its
// window (a 640 x 480 view under the menu bar), the display and the bins. Input is posted
// into the window's queue as the window's pump would post it, then the program's own message
// loop takes it, dialogs and message boxes included, until the quit posted after it.

#include "editor_world.h"
#include "editorprogram.h"

#include <cstdint>
#include <string>

class editor_program : public editor_world {
protected:
    void SetUp() override;
    void TearDown() override;

    void post(std::uint32_t id, std::uintptr_t wparam = 0, std::intptr_t lparam = 0);
    void press(std::uintptr_t code);
    void press_with(std::uintptr_t modifier, std::uintptr_t code);
    void type(const std::string& text);
    // Points in view pixels: the menu bar's strip lies above them.
    void click(int x, int y);
    void right_click(int x, int y);
    void move(int x, int y, std::uintptr_t buttons);
    // Posts Tab count times.
    void tab(int count);
    // Runs the program's loop over what was posted; its exit code.
    int run();

    // The point of a box of a dialog laid out as the program lays it out, in view pixels.
    static void centre_of(const dialog& layout, dialogrect box, int& x, int& y);
    // Whether the window last showed the message box of that text, drawn as the program draws
    // it; a quit that comes while a box is open closes the box and leaves it on screen.
    bool shows_message_box(const std::string& text, boxbuttons buttons);

    editorprogram program{edit};
};
