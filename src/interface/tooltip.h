#pragma once
// The line of help shown above a command button while the cursor rests on it.

#include <string>

class bitmap;

class tooltip {
public:
    // Null or empty clears the text.
    void set_text(const char* text);
    const std::string& get_text() const { return m_text; }
    // A black box with the text in grey at (x, y), moved left and up where it would leave
    // the surface on the right or at the bottom. Nothing without a text.
    void draw(bitmap& surface, int x, int y) const;

private:
    std::string m_text;
};
