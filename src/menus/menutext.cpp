#include "menus/menutext.h"

#include "graphics/bitmap.h"
#include "platform/text.h"

void draw_menu_text(bitmap& surface, int x, int y, const std::string& text, int height) {
    if (!surface.has_surface())
        return;
    platform::text_style style;
    style.face = "Arial";
    style.height = height;
    style.weight = 500;
    style.colour = 0xFFFFFF;
    platform::draw_text(*surface.get_surface(), x, y, text.c_str(), style);
}

void draw_menu_frame(bitmap& surface, int x, int y, int width, int height, rgb colour) {
    // draw_rect includes the far corner: the outline of w pixels spans w - 1.
    surface.draw_rect(x, y, width - 1, height - 1, colour);
}
