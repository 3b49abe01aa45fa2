#pragma once
// A one-line text on the screen that the player can type into: the name, address and port
// fields of the menus and the game's chat line. A field does not read the keyboard: typed
// characters, and the editing keys as the codes below, gather in the interface's text
// capture, which belongs to one field at a time, and the owner takes them once per frame in
// its update. While it takes input the field shows a caret, and the keys edit at the caret
// as the editor's fields do.

#include "interface/editfield.h"

#include <cstdint>
#include <string>

// The editing keys in the text capture: codes the window never reports as typed characters.
inline constexpr char FIELD_KEY_LEFT = 0x11;
inline constexpr char FIELD_KEY_RIGHT = 0x12;
inline constexpr char FIELD_KEY_HOME = 0x13;
inline constexpr char FIELD_KEY_END = 0x14;
inline constexpr char FIELD_KEY_DELETE = 0x10;
// The capture code of a key code (platform::KEY_*), 0 for a key that does not edit text.
char field_key_code(std::uintptr_t key);

class bitmap;

class textfield {
public:
    textfield();
    virtual ~textfield() = default;
    textfield(const textfield&) = delete;
    textfield& operator=(const textfield&) = delete;

    // Draws the text and, while the field takes input, applies the frame's typed characters.
    // False when the entry ended in this frame: Enter was typed, or another field took the
    // capture.
    virtual bool update(bitmap& surface);
    // Takes the capture and empties the text.
    virtual void activate();
    // Gives the capture back; nothing when not active.
    virtual void deactivate();

    // Negative values are ignored; a shorter maximum cuts the text.
    void set_max_length(int length);
    int get_max_length() const { return m_maxLength; }
    // Without a maximum, the text's length becomes the maximum; with one, the text is cut.
    void set_text(const char* text);
    const char* get_text() const { return m_edit.text().c_str(); }
    std::size_t get_caret() const { return m_edit.caret(); }
    void set_position(int x, int y);
    void set_size(int width, int height);
    int get_x() const { return m_x; }
    int get_y() const { return m_y; }
    // Digits only when false.
    void set_free_text(bool free);
    // Keeps the number at most 255 (a part of an IP address).
    void set_octet(bool octet);
    // Strictly inside: the edges do not count.
    bool contains(int px, int py) const;
    bool is_active() const { return m_active; }
    int get_id() const { return m_id; }

private:
    // Applies the frame's characters and keys at the caret; false (and nothing changed) when
    // the result breaks the field's limits.
    bool accept(std::string typed);
    void recapture() const;
    void draw(bitmap& surface) const;

    editfield m_edit;
    int m_maxLength = 0;
    int m_x = 0;
    int m_y = 0;
    bool m_active = false;
    int m_width = 0;
    int m_height = 0;
    int m_id;
    bool m_freeText = true;
    bool m_octet = false;
};
