#pragma once
// A font of the 3D layer: a face, a height and a style, turned into pictures of text that the
// layer draws as textured quads.

#include "graphics/rgb.h"
#include "platform/device3d/image.h"
#include "platform/text.h"

#include <string>

class font3d {
public:
    font3d() = default;
    virtual ~font3d() = default;

    // The face is matched to an installed font; false when no font can be opened.
    bool create(const std::string& face, int height, bool bold, bool italic, bool underline);
    void release() { m_created = false; }
    bool is_created() const { return m_created; }

    // The text in the colour on a transparent background, the glyphs' edges blended through
    // alpha; false for empty text or without a font.
    bool render(const char* text, rgb colour, platform::rgba_image& out) const;

private:
    platform::text_style m_style;
    bool m_created = false;
};
