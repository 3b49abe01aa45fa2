/*
 * Lists the matching names of one directory, draws a page of them and turns clicks into scrolling
 * or a chosen path. init reads the layout, places the arrows and reads the names; the first draw
 * then measures the line height on which paging and hit testing depend. m_top, the index of the
 * first name shown, ties the parts together: click moves it, and the drawn names, the thumb and
 * the lookup of a clicked name follow it. The scroll bar is drawn and tested only when the names
 * do not all fit.
 */
#include "menus/filewindow.h"

#include "foundation/log.h"
#include "menus/menulayout.h"
#include "platform/directory.h"
#include "platform/text.h"

#include <algorithm>
#include <optional>

namespace {

constexpr int text_indent = 4;
constexpr std::uint32_t name_colour = 0xAAAAAA;      // 0x00BBGGRR
constexpr std::uint32_t selected_colour = 0x00DE00;  // green
const rgb selected_background = make_rgb(0, 0, 165);

platform::text_style name_style(std::uint32_t colour) {
    platform::text_style style;
    style.colour = colour;
    return style;
}

} // namespace

bool filewindow::init(const char* layout, const char* directory, const char* pattern, int x, int y, int width,
                      int height) {
    m_x = x;
    m_y = y;
    m_width = width;
    m_height = height;
    // All layout keys are read before the arrows or names are touched, so a missing key leaves
    // those as they were, though the new position and size are already stored.
    const std::optional<std::string> up_name =
        require_string(layout, "uparrow", "name", "Error in filewindow::init - uparrow name not loaded\n");
    if (!up_name)
        return false;
    const std::optional<std::string> down_name =
        require_string(layout, "downarrow", "name", "Error in filewindow::init - downarrow name not loaded\n");
    if (!down_name)
        return false;
    const std::optional<std::string> slide_name = require_string(
        layout, "slidebackground", "name", "Error in filewindow::init - slidebackground name not loaded\n");
    if (!slide_name)
        return false;
    const std::optional<int> up_x =
        require_int(layout, "uparrow", "x", "Error in filewindow::init - uparrow x position not loaded\n");
    if (!up_x)
        return false;
    const std::optional<int> up_y =
        require_int(layout, "uparrow", "y", "Error in filewindow::init - uparrow y position not loaded\n");
    if (!up_y)
        return false;
    const std::optional<int> down_x =
        require_int(layout, "downarrow", "x", "Error in filewindow::init - downarrow x position not loaded\n");
    if (!down_x)
        return false;
    const std::optional<int> down_y =
        require_int(layout, "downarrow", "y", "Error in filewindow::init - downarrow y position not loaded\n");
    if (!down_y)
        return false;

    m_upArrow.init(up_name->c_str(), 1, 1, 0);
    // Layout positions are relative to the window: x = 100 and an arrow x of 200 put the arrow at
    // 300.
    m_upArrow.set_position(x + *up_x, y + *up_y);
    m_downArrow.init(down_name->c_str(), 1, 1, 0);
    m_downArrow.set_position(x + *down_x, y + *down_y);
    m_slideBackground.load(*slide_name);
    // Kept so that restore_surfaces can load the picture again.
    m_slideBackgroundFile = *slide_name;

    m_directory = directory != nullptr ? directory : "";
    // In name order, so that numbered missions are listed first to last.
    m_names = platform::list_directory(m_directory, pattern != nullptr ? pattern : "*");
    m_selected = -1;
    m_top = 0;
    // -1 means not yet measured and makes the next draw measure; 0 means there is nothing to show
    // or click.
    m_lineHeight = -1;
    return true;
}

// With height 100 and lines of 16, six names need 96 and fit; seven need 112 and do not.
bool filewindow::all_fit() const { return m_height >= get_count() * m_lineHeight; }

int filewindow::track_length() const { return m_height - m_downArrow.get_height() - m_upArrow.get_height(); }

// Whole lines only: 100 / 16 gives 6. The line height must be above 0, which draw and click check
// first.
int filewindow::lines_per_page() const { return m_height / m_lineHeight; }

int filewindow::thumb_top() const {
    // The share of names scrolled past, laid out along the track: m_top 5 of 20 on a track of 80
    // puts the thumb 20 below the up arrow. The cast to double keeps the division from giving 0.
    return static_cast<int>(m_upArrow.get_y() + m_upArrow.get_height() +
                            static_cast<double>(m_top) / get_count() * track_length());
}

// The drawn thumb is longer than the one a click is tested against; both keep their
// long-standing sizes so the bar looks and reacts as it always has.
filewindow::thumb filewindow::drawn_thumb() const {
    const double track = track_length();
    const int top = thumb_top();
    // With a track of 80, lines of 16 and 20 names this is 80 * 112 / 320 = 28 long; click_thumb
    // gets 80 * 80 / 320 = 20. A click in the last 8 rows of the drawn thumb therefore pages down.
    return {top, static_cast<int>(track * (track + 2.0 * m_lineHeight) / (static_cast<double>(m_lineHeight) * get_count()) + top)};
}

filewindow::thumb filewindow::click_thumb() const {
    const double track = track_length();
    const int top = thumb_top();
    return {top, static_cast<int>(track * track / (static_cast<double>(get_count()) * m_lineHeight) + top)};
}

void filewindow::draw(bitmap& surface) {
    if (!surface.has_surface())
        return;
    if (m_names.empty()) {
        m_lineHeight = 0;
        m_lineWidth = 0;
        return;
    }
    // Measured once from the first name; every line then uses this height, which keeps drawing and
    // clicking in step.
    if (m_lineHeight < 0) {
        const platform::text_size size = platform::text_extent(m_names.front().c_str(), name_style(name_colour));
        m_lineHeight = size.height;
        m_lineWidth = size.width;
    }
    // Without a font there is no line to show or to click.
    if (m_lineHeight <= 0)
        return;
    draw_names(surface);
    if (all_fit())
        return;
    m_downArrow.draw(surface, false);
    m_upArrow.draw(surface, false);
    const thumb shown = drawn_thumb();
    // The thumb itself is not painted: it is the gap left between the two tiled stretches.
    fill_track(surface, m_upArrow.get_y() + m_upArrow.get_height(), shown.top);
    fill_track(surface, shown.bottom, m_downArrow.get_y());
}

void filewindow::draw_names(bitmap& surface) {
    // The bottom is that of the last whole line, so no name is drawn cut off: 96 below m_y for
    // height 100 and lines of 16.
    const int bottom = m_y + lines_per_page() * m_lineHeight;
    int y = m_y;
    for (int index = m_top; index < get_count() && y < bottom; ++index, y += m_lineHeight) {
        const char* name = m_names[static_cast<std::size_t>(index)].c_str();
        if (index == m_selected) {
            const platform::text_size size = platform::text_extent(name, name_style(selected_colour));
            surface.draw_rect_filled(m_x + text_indent, y, size.width, m_lineHeight, selected_background);
            platform::draw_text(*surface.get_surface(), m_x + text_indent, y, name, name_style(selected_colour));
        } else {
            platform::draw_text(*surface.get_surface(), m_x + text_indent, y, name, name_style(name_colour));
        }
    }
}

// Whole tiles of the slide background from the top down, then the top part of one more
// tile to reach to.
void filewindow::fill_track(bitmap& surface, int from, int to) {
    const int tile = m_slideBackground.get_height();
    // A tile without height would never move y on, and the loop below would not end.
    if (tile <= 0)
        return;
    // From 66 to 136 with tiles of 32, whole tiles go at 66 and 98 and the top 6 rows of another
    // at 130. Nothing is drawn when from has already reached to.
    int y = from;
    for (; y + tile <= to; y += tile)
        m_slideBackground.blit(surface, m_upArrow.get_x(), y);
    if (y < to) {
        const platform::rect part{0, 0, m_slideBackground.get_width(), to - y};
        m_slideBackground.blit(surface, m_upArrow.get_x(), y, &part);
    }
}

// The index must be in range, which click checks before calling. The result is true so that click
// can return it directly.
bool filewindow::select(int index, std::string& path) {
    m_selected = index;
    path = m_directory + m_names[static_cast<std::size_t>(index)];
    return true;
}

bool filewindow::click(int px, int py, std::string& path) {
    // Never drawn, or nothing listed: no line to hit.
    if (m_lineHeight <= 0)
        return false;
    // Division rounds toward zero, so without this test a click just above the window would count
    // as the first line.
    if (py < m_y)
        return false;
    if (all_fit()) {
        const int index = (py - m_y) / m_lineHeight;
        return index < get_count() && select(index, path);
    }
    const int up_bottom = m_upArrow.get_y() + m_upArrow.get_height();
    if (m_upArrow.contains(px, py)) {
        if (m_top >= 1)
            --m_top;
        return false;
    }
    if (m_downArrow.contains(px, py)) {
        // Stops once the rest fits: with 20 names, height 100 and lines of 16, m_top ends at 14,
        // where six names need 96.
        if (m_height < (get_count() - m_top) * m_lineHeight)
            ++m_top;
        return false;
    }
    // The column between the arrows belongs to the bar, so a click there never selects a name,
    // even on the thumb, where it does nothing.
    if (px >= m_upArrow.get_x() && px <= m_upArrow.get_x() + m_upArrow.get_width()) {
        const thumb hit = click_thumb();
        // A page is the number of whole lines, held to the ends of the list: with 6 lines and 20
        // names, m_top 4 goes up to 0 and 10 goes down to 14.
        if (py >= up_bottom && py < hit.top)
            m_top = std::max(m_top - lines_per_page(), 0);
        else if (py >= hit.bottom && py < m_downArrow.get_y())
            m_top = std::min(m_top + lines_per_page(), get_count() - lines_per_page());
        return false;
    }
    const int index = (py - m_y) / m_lineHeight + m_top;
    if (index < get_count())
        return select(index, path);
    write_log("error in filewindow: got an invalid index (%d)\n", index);
    return false;
}

// Only pictures are let go; the names, the selection and the scroll position stay.
void filewindow::release_surfaces() {
    m_upArrow.release_surface();
    m_downArrow.release_surface();
    m_slideBackground.release_surface();
}

bool filewindow::restore_surfaces() {
    bool restored = m_upArrow.restore_surface();
    // The call stands before && so that the down arrow is restored even when the up arrow failed;
    // the background load below follows the same order.
    restored = m_downArrow.restore_surface() && restored;
    // Still empty when init has not got as far as the background, so there is nothing to reload.
    if (m_slideBackgroundFile.empty())
        return false;
    return m_slideBackground.load(m_slideBackgroundFile) && restored;
}
