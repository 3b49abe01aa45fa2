/*
 * Turns captions with '&' marks into shown text and mnemonic letters, measures and draws text
 * through the platform layer, and paints filled areas, frames and edges on a bitmap. Measuring and
 * drawing build their style in the same place, so a width from text_width holds for draw_text at
 * the same height. Areas are half-open: right and bottom lie one past the last pixel.
 */
#include "uidraw.h"

#include "graphics/bitmap.h"
#include "platform/text.h"

#include <algorithm>
#include <cctype>

namespace ui {

namespace {

platform::text_style style_of(rgb colour, int height) {
    platform::text_style style;
    style.face = "Tahoma";
    style.height = height;
    style.colour = colour.to_colorref();
    return style;
}

} // namespace

std::string plain(const std::string& caption) {
    std::string text;
    for (std::size_t i = 0; i < caption.size(); ++i) {
        // "&New" gives "New" and "A&&B" gives "A&B"; a '&' at the very end has nothing to mark and
        // is kept.
        if (caption[i] == '&' && i + 1 < caption.size())
            ++i;
        text += caption[i];
    }
    return text;
}

char mnemonic(const std::string& caption) {
    for (std::size_t i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] != '&')
            continue;
        if (caption[i + 1] != '&')
            return static_cast<char>(std::tolower(static_cast<unsigned char>(caption[i + 1])));
        // Steps over the second '&' of a pair, which would otherwise be taken for a mark: "A&&B
        // &C" gives 'c'.
        ++i;
    }
    return 0;
}

int text_width(const std::string& text, int height) {
    return platform::text_extent(text.c_str(), style_of(BLACK, height)).width;
}

void draw_text(bitmap& target, int x, int y, const std::string& text, rgb colour, int height) {
    if (target.has_surface())
        platform::draw_text(*target.get_surface(), x, y, text.c_str(), style_of(colour, height));
}

int fitting_height(const std::string& text, int width) {
    for (int height = TEXT_HEIGHT; height > SMALLEST_TEXT_HEIGHT; --height) {
        bool fits = true;
        std::size_t start = 0;
        while (fits && start <= text.size()) {
            // On the last line find gives npos, which min turns into the text's size; start then
            // becomes size + 1 and ends the loop.
            const std::size_t end = std::min(text.find('\n', start), text.size());
            fits = text_width(text.substr(start, end - start), height) <= width;
            start = end + 1;
        }
        if (fits)
            return height;
    }
    return SMALLEST_TEXT_HEIGHT;
}

void fill(bitmap& target, const platform::rect& area, rgb colour) {
    target.draw_rect_filled(area.left, area.top, area.right - area.left, area.bottom - area.top, colour);
}

void frame(bitmap& target, const platform::rect& area, rgb colour) {
    target.draw_rect(area.left, area.top, area.right - area.left - 1, area.bottom - area.top - 1, colour);
}

void edge(bitmap& target, const platform::rect& area, bool raised) {
    const rgb upper = raised ? LIGHT : SHADOW;
    const rgb lower = raised ? DARK : LIGHT;
    const int right = area.right - 1;
    const int bottom = area.bottom - 1;
    fill(target, {area.left, area.top, area.right, area.top + 1}, upper);
    fill(target, {area.left, area.top, area.left + 1, area.bottom}, upper);
    // Painted after the upper edges, so the lower colour takes the corners they share at the top
    // right and bottom left.
    fill(target, {area.left, bottom, area.right, bottom + 1}, lower);
    fill(target, {right, area.top, right + 1, area.bottom}, lower);
}

} // namespace ui
