#include "platform/text.h"

#include <SDL_ttf.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <map>
#include <mutex>
#include <string_view>
#include <tuple>

namespace platform {

namespace {

constexpr const char* font_folder = "/usr/share/fonts/truetype/dejavu/";
constexpr int default_height = 16;
constexpr int largest_height = 512;
constexpr int tab_stop = 8;

enum class family { sans, serif, mono };

struct face_entry {
    std::string_view face;
    family kind;
};

// Faces the game's screens name, and the usual ones a settings file might; anything else is
// drawn in the sans face.
constexpr std::array<face_entry, 9> known_faces{{
    {"arial", family::sans},
    {"verdana", family::sans},
    {"tahoma", family::sans},
    {"ms sans serif", family::sans},
    {"system", family::sans},
    {"times", family::serif},
    {"times new roman", family::serif},
    {"courier", family::mono},
    {"courier new", family::mono},
}};

family family_of(const std::string& face) {
    std::string lower(face);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (const face_entry& entry : known_faces)
        if (entry.face == lower)
            return entry.kind;
    return family::sans;
}

std::string font_file(family kind, bool bold) {
    const char* base = kind == family::serif ? "DejaVuSerif" : kind == family::mono ? "DejaVuSansMono" : "DejaVuSans";
    return std::string(font_folder) + base + (bold ? "-Bold.ttf" : ".ttf");
}

// Fonts stay open for the life of the program, one per file, height and weight, and every
// call into the font library holds the cache's lock: the library is not thread-safe.
class font_cache {
public:
    ~font_cache() {
        for (auto& [key, font] : m_fonts)
            TTF_CloseFont(font);
        if (m_started)
            TTF_Quit();
    }

    std::mutex& mutex() { return m_mutex; }

    // Under the lock: the font for the style, or null when none can be opened.
    TTF_Font* find(const text_style& style) {
        if (!m_started && TTF_Init() != 0)
            return nullptr;
        m_started = true;
        int height = style.height == 0 ? default_height : std::clamp(style.height, -largest_height, largest_height);
        bool bold = style.weight >= 600;
        family kind = family_of(style.face);
        auto key = std::make_tuple(kind, height, bold, style.italic, style.underline);
        auto found = m_fonts.find(key);
        if (found != m_fonts.end())
            return found->second;
        TTF_Font* font = open(kind, height, bold);
        if (font == nullptr && kind != family::sans)
            font = open(family::sans, height, bold);
        if (font != nullptr) {
            TTF_SetFontStyle(font, TTF_GetFontStyle(font) | (style.italic ? TTF_STYLE_ITALIC : 0) |
                                       (style.underline ? TTF_STYLE_UNDERLINE : 0));
            m_fonts[key] = font;
        }
        return font;
    }

private:
    static TTF_Font* open(family kind, int height, bool bold) {
        int size = height < 0 ? -height : height;
        TTF_Font* font = TTF_OpenFont(font_file(kind, bold).c_str(), size);
        if (font == nullptr && bold) {
            // Without a bold file the regular one is thickened.
            font = TTF_OpenFont(font_file(kind, false).c_str(), size);
            if (font != nullptr)
                TTF_SetFontStyle(font, TTF_STYLE_BOLD);
        }
        if (font != nullptr && height > 0)
            fit_line_height(font, height);
        return font;
    }

    // A positive height is the whole line's, with the space above and below the letters,
    // so the letters are drawn somewhat smaller than the size asked for.
    static void fit_line_height(TTF_Font* font, int height) {
        int line = TTF_FontHeight(font);
        if (line <= height)
            return;
        int size = std::max(1, (height * height + line / 2) / line);
        TTF_SetFontSize(font, size);
        while (size > 1 && TTF_FontHeight(font) > height)
            TTF_SetFontSize(font, --size);
    }

    std::mutex m_mutex;
    bool m_started = false;
    std::map<std::tuple<family, int, bool, bool, bool>, TTF_Font*> m_fonts;
};

font_cache& fonts() {
    static font_cache cache;
    return cache;
}

// The line as the font draws it: tabs become spaces up to the next stop, other control
// characters are dropped (the font would draw boxes for them).
std::string printable_line(const char* text) {
    std::string line;
    if (text == nullptr)
        return line;
    for (const char* c = text; *c != 0; ++c) {
        if (*c == '\t')
            line.append(static_cast<std::size_t>(tab_stop) - line.size() % tab_stop, ' ');
        else if (static_cast<unsigned char>(*c) >= 32)
            line.push_back(*c);
    }
    return line;
}

std::uint32_t colorref_to_pixel(std::uint32_t colour) {
    return ((colour & 0xFFu) << 16) | (colour & 0xFF00u) | ((colour >> 16) & 0xFFu);
}

std::uint32_t blend(std::uint32_t below, std::uint32_t colour, std::uint32_t coverage) {
    std::uint32_t mixed = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        std::uint32_t b = (below >> shift) & 0xFFu;
        std::uint32_t c = (colour >> shift) & 0xFFu;
        mixed |= ((c * coverage + b * (255 - coverage) + 127) / 255) << shift;
    }
    return mixed;
}

// Puts the rendered glyphs (white, their coverage in alpha) on the target in the colour.
void blend_glyphs(const SDL_Surface& glyphs, surface& target, int left, int top, std::uint32_t colour) {
    int first_row = std::max(0, -top);
    int last_row = std::min(glyphs.h, target.height() - top);
    int first_column = std::max(0, -left);
    int last_column = std::min(glyphs.w, target.width() - left);
    const SDL_PixelFormat& format = *glyphs.format;
    for (int row = first_row; row < last_row; ++row) {
        const auto* source = reinterpret_cast<const std::uint32_t*>(static_cast<const Uint8*>(glyphs.pixels) +
                                                                    static_cast<std::ptrdiff_t>(row) * glyphs.pitch);
        std::uint32_t* destination = target.row(top + row) + left;
        for (int column = first_column; column < last_column; ++column) {
            std::uint32_t coverage = (source[column] & format.Amask) >> format.Ashift;
            if (coverage == 255)
                destination[column] = colour;
            else if (coverage != 0)
                destination[column] = blend(destination[column], colour, coverage);
        }
    }
}

} // namespace

text_size text_extent(const char* text, const text_style& style) {
    std::string line = printable_line(text);
    std::lock_guard guard(fonts().mutex());
    TTF_Font* font = fonts().find(style);
    if (font == nullptr)
        return {};
    text_size size{0, TTF_FontHeight(font)};
    // A glyph reaching below the line (a bold descender) makes the box that much taller.
    if (!line.empty() && TTF_SizeText(font, line.c_str(), &size.width, &size.height) != 0)
        size = {0, TTF_FontHeight(font)};
    return size;
}

bool draw_text(surface& target, int x, int y, const char* text, const text_style& style) {
    std::string line = printable_line(text);
    // Rendered surfaces share pixel formats that SDL counts without a lock we can see, so
    // they are made, read and freed under the font lock.
    std::lock_guard guard(fonts().mutex());
    TTF_Font* font = fonts().find(style);
    if (font == nullptr)
        return false;
    if (line.empty())
        return true;
    SDL_Surface* glyphs = TTF_RenderText_Blended(font, line.c_str(), SDL_Color{255, 255, 255, 255});
    if (glyphs == nullptr)
        return false;
    // The rendered glyphs fill exactly the box text_extent reports.
    if (style.anchor == text_anchor::bottom_centre) {
        x -= glyphs->w / 2;
        y -= glyphs->h;
    }
    blend_glyphs(*glyphs, target, x, y, colorref_to_pixel(style.colour));
    SDL_FreeSurface(glyphs);
    return true;
}

} // namespace platform
