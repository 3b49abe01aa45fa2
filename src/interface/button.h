#pragma once
// A clickable image on the screen: one sprite sheet whose columns are its states (column 0
// normal, column 1 highlighted or pressed). A button only draws itself and says whether a
// point lies on it; what a click does is its owner's business.

#include "graphics/sprite.h"

#include <string>

class button {
public:
    button() = default;
    virtual ~button() = default;
    button(const button&) = delete;
    button& operator=(const button&) = delete;

    // Loads the sheet (directions columns, frames rows; 0 frames count as 1) and takes the
    // button's size from one cell. False when the sheet cannot be loaded; the file name is
    // kept all the same, so a restore can try again.
    bool init(const char* image, int directions, int frames, int fps);
    void set_position(int x, int y);
    int get_x() const { return m_x; }
    int get_y() const { return m_y; }
    int get_width() const { return m_width; }
    int get_height() const { return m_height; }
    // Both edges count: a 32-pixel button covers 33 pixels each way.
    bool contains(int px, int py) const;
    // Column 1 when pressed, else column 0; the image never animates.
    virtual void draw(bitmap& surface, bool pressed);
    // Shows the pressed column from now on; only for a two-column sheet.
    virtual void set_pressed(bool pressed);

    // Shows picture in place of the sheet (a mission's preview); the size stays the sheet's.
    void set_bitmap(const bitmap& picture) { m_sprite.set_bitmap(picture); }

    void release_surface();
    bool restore_surface();

private:
    sprite m_sprite;
    int m_width = 0;
    int m_height = 0;
    std::string m_file;
    int m_x = 0;
    int m_y = 0;
};
