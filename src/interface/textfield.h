#pragma once
// A one-line text on the screen that the player can type into: the name, address and port
// fields of the menus and the game's chat line. A field does not read the keyboard: typed
// characters gather in the interface's text capture, which belongs to one field at a time,
// and the owner takes them once per frame in its update.

#include <string>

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
    const char* get_text() const { return m_text.c_str(); }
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
    // The text after typed, or nothing when typed must be dropped.
    bool accept(std::string typed);
    void recapture() const;

    std::string m_text;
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
