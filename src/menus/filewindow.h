#pragma once
// The scrolling list of file names from which the campaign and lobby screens pick a mission
// file. The names are read once, at init; the window draws the visible ones with the
// selected one highlighted, scrolls with two arrow buttons and a slide bar, and turns a
// click on a name into the path directory + name.

#include "graphics/bitmap.h"
#include "interface/button.h"

#include <string>
#include <vector>

class filewindow {
public:
    filewindow() = default;
    filewindow(const filewindow&) = delete;
    filewindow& operator=(const filewindow&) = delete;

    // layout is the window's own layout file, already in the settings store (sections
    // uparrow, downarrow, slidebackground). directory ends with its separator ("missions/");
    // pattern is a wildcard such as "*.crp". False, with a log line, when a layout key is
    // missing; a folder without matches is no failure.
    bool init(const char* layout, const char* directory, const char* pattern, int x, int y, int width, int height);
    // The visible names, then the scroll bar when they do not all fit.
    void draw(bitmap& surface);
    // Scrolls, or selects the name under the point and gives its path (true). False for every
    // click that selects nothing, and for any click before the first draw.
    bool click(int px, int py, std::string& path);

    void release_surfaces();
    bool restore_surfaces();

    // The names as listed, first at the top.
    const std::vector<std::string>& get_names() const { return m_names; }
    int get_count() const { return static_cast<int>(m_names.size()); }
    int get_selected() const { return m_selected; }
    int get_top() const { return m_top; }
    int get_line_height() const { return m_lineHeight; }

private:
    struct thumb {
        int top = 0;
        int bottom = 0;
    };

    bool all_fit() const;
    int track_length() const;
    int lines_per_page() const;
    thumb drawn_thumb() const;
    thumb click_thumb() const;
    int thumb_top() const;
    void draw_names(bitmap& surface);
    void fill_track(bitmap& surface, int from, int to);
    bool select(int index, std::string& path);

    int m_x = 0;
    int m_y = 0;
    int m_width = 0;
    int m_height = 0;
    int m_selected = -1;
    int m_top = 0;
    int m_lineHeight = -1;  // measured by the first draw
    int m_lineWidth = 0;
    std::vector<std::string> m_names;
    button m_upArrow;
    button m_downArrow;
    bitmap m_slideBackground;
    std::string m_slideBackgroundFile;
    std::string m_directory;
};
