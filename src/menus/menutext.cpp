/*
 * Measures, wraps and draws menu text in one shared style, so a line found to fit also fits when
 * drawn, provided the caller passes the same height to both. Wrapping takes the text paragraph by
 * paragraph, fills lines word by word and shortens the result last, if it has too many lines.
 */
#include "menus/menutext.h"

#include "graphics/bitmap.h"
#include "platform/text.h"

#include <algorithm>

namespace {

platform::text_style menu_style(int height) {
    platform::text_style style;
    style.face = "Arial";
    style.height = height;
    style.weight = 500;
    style.colour = 0xFFFFFF;
    return style;
}

// The paragraph (no line breaks) in lines of at most width pixels.
void wrap_paragraph(const std::string& paragraph, int width, int height, std::vector<std::string>& lines) {
    const platform::text_style style = menu_style(height);
    auto fits = [&](const std::string& line) { return platform::text_extent(line.c_str(), style).width <= width; };
    std::string line;
    std::size_t at = 0;
    while (at < paragraph.size()) {
        const std::size_t space = paragraph.find(' ', at);
        const std::size_t end = space == std::string::npos ? paragraph.size() : space;
        const std::string word = paragraph.substr(at, end - at);
        // Steps over the space; after the last word it goes one past the end, which stops the
        // loop.
        at = end + 1;
        if (fits(line.empty() ? word : line + " " + word)) {
            line = line.empty() ? word : line + " " + word;
            continue;
        }
        if (!line.empty())
            lines.push_back(line);
        line.clear();
        // A word wider than a whole line goes on in pieces.
        for (char c : word) {
            // An empty line takes a character even if it is too wide alone, so every pass moves
            // on. The last piece stays open for the next word.
            if (!line.empty() && !fits(line + c)) {
                lines.push_back(line);
                line.clear();
            }
            line += c;
        }
    }
    // An empty paragraph gives one empty line, which keeps blank lines in the text.
    lines.push_back(line);
}

} // namespace

void draw_menu_text(bitmap& surface, int x, int y, const std::string& text, int height) {
    if (!surface.has_surface())
        return;
    platform::draw_text(*surface.get_surface(), x, y, text.c_str(), menu_style(height));
}

std::vector<std::string> wrap_menu_text(const std::string& text, int width, int most_lines, int height) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    // The end counts as a start too, so a text ending in a line break gives a last, empty line,
    // and an empty text gives one.
    while (start <= text.size()) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        std::string paragraph = text.substr(start, end - start);
        std::erase(paragraph, '\r');
        wrap_paragraph(paragraph, width, height, lines);
        start = end + 1;
    }
    // The shortening below needs at least one line to work on.
    if (most_lines < 1)
        return {};
    if (static_cast<int>(lines.size()) <= most_lines)
        return lines;
    lines.resize(static_cast<std::size_t>(most_lines));
    std::string& last = lines.back();
    const platform::text_style style = menu_style(height);
    // Characters go until the dots fit; if even the dots are too wide, they stand alone.
    while (!last.empty() && platform::text_extent((last + "...").c_str(), style).width > width)
        last.pop_back();
    while (!last.empty() && last.back() == ' ')
        last.pop_back();
    last += "...";
    return lines;
}

void draw_menu_frame(bitmap& surface, int x, int y, int width, int height, rgb colour) {
    // draw_rect includes the far corner: the outline of w pixels spans w - 1.
    surface.draw_rect(x, y, width - 1, height - 1, colour);
}
