/*
 * Runs the interface for one frame and keeps the state that the player's orders draw on: the view
 * position, the selection with its recallable groups, the building placement test, captured text
 * and the chat lines. update drops dead units first; in a menu mode it then returns early, while
 * in the HUD it polls one event, passes it to process_input and looks for the end of the mission.
 * The requested game state goes back to the caller. View positions are in world pixels, mouse and
 * window positions in screen pixels, and m_viewX and m_viewY link the two. Selection changes must
 * keep m_selectionCount in step with m_selection.
 */
#include "interface/gameinterface.h"

#include "foundation/globals.h"
#include "foundation/log.h"
#include "input/interfacecommands.h"
#include "netmsg/netmsgids.h"
#include "pathfinding/pathfinding.h"
#include "platform/messagebox.h"
#include "world/map.h"
#include "world/mission.h"
#include "world/unit.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

// Right and bottom edges lie outside the area, so rectangles that merely touch do not overlap: for
// 0 to 10 beside 10 to 20 the test 10 < 10 fails.
bool overlap(const platform::rect& a, const platform::rect& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

platform::rect moved(platform::rect area, int dx, int dy) {
    return {area.left + dx, area.top + dy, area.right + dx, area.bottom + dy};
}

} // namespace

gamestate gameinterface::update(int elapsed_ms) {
    // Comes before the mode test, so the lists are rid of dead units in menus too, and
    // process_input starts without them.
    drop_dead_units();
    if (m_mode != IFMODE_HUD) {
        // The mode changes at once, yet this call still returns the load request; the next update
        // takes the HUD path and starts again from GAMESTATE_IN_GAME.
        if (!theGlobals.theNetworkGame && m_requestedState == GAMESTATE_LOAD_GAME)
            m_mode = IFMODE_HUD;
        // Menus take only clicks: a key typed into a field or bound on the settings screen
        // must not arm an order that the next click would complete instead of clicking.
        if (m_input.poll().command != icmd::SELECT)
            m_input.set_mode(icmd::NOTHING);
        return m_requestedState;
    }
    // In the HUD a request lasts for one update: it starts as "stay in the game", and
    // process_input may replace it before it is returned.
    m_requestedState = GAMESTATE_IN_GAME;
    input_event event = m_input.poll();
    // Keys typed into the chat line give no orders.
    if (m_chatInput.is_active() && event.command != icmd::SELECT && event.command != icmd::ACTION) {
        // The event is emptied rather than the frame skipped, so process_input still gets the
        // elapsed time.
        event = input_event{};
        m_input.set_mode(icmd::NOTHING);
    }
    process_input(elapsed_ms, event);
    // Comes after the input, so that the won or lost mode replaces a mode set by this frame's
    // input.
    take_game_end();
    return m_requestedState;
}

void gameinterface::take_game_end() {
    // Player 0 stands for the local player. Without a mission or that player the mode stays as it
    // is.
    const player* local = theGlobals.theMission != nullptr ? theGlobals.theMission->get_player(0) : nullptr;
    if (local == nullptr || (!local->has_lost() && !local->has_won()))
        return;
    // A loss is tested first, so a player who has both lost and won gets the lost mode.
    m_mode = local->has_lost() ? IFMODE_LOST : IFMODE_WON;
    m_input.set_mode(icmd::NOTHING);
    m_chatInput.deactivate();
}

// Stores the request and picks the interface mode that goes with it. Quitting has no mode of its
// own and leaves the present one in place.
void gameinterface::set_state(gamestate state) {
    m_requestedState = state;
    switch (state) {
    case GAMESTATE_MENU:
    case GAMESTATE_END_GAME: m_mode = IFMODE_MENU; break;
    case GAMESTATE_LOAD_GAME:
    case GAMESTATE_WAITING: m_mode = IFMODE_LOADING; break;
    case GAMESTATE_IN_GAME: m_mode = IFMODE_HUD; break;
    case GAMESTATE_QUIT: break;
    }
}

void gameinterface::tell_connection_end() {
    const bool kicked = m_lastNetEvent == NM_KICK_PLAYER;
    std::string text = kicked ? "You have been kicked from the server." : "The connection to the server was lost.";
    if (kicked && !m_kickReason.empty())
        text += "\n" + m_kickReason;
    write_log("Leaving the network game: %s\n", text.c_str());
    platform::show_message_box("DROSK", text.c_str(), platform::message_icon::warning);
    // Both are reset after the message is built, or a later lost connection would be reported as a
    // kick with the old reason.
    m_lastNetEvent = 0;
    m_kickReason.clear();
}

void gameinterface::set_mission_file(const char* name) { m_missionFile = name != nullptr ? name : ""; }

void gameinterface::release_menu_surfaces() { m_gameMenu.release_surfaces(); }

bool gameinterface::restore_menu_surfaces() { return m_gameMenu.restore_surfaces(); }

// A map smaller than the viewport cannot scroll: its largest view position is 0.
void gameinterface::setup_view(const map& world) {
    m_viewX = 0.0f;
    m_viewY = 0.0f;
    // A map 3200 pixels wide in an 800 pixel viewport gives 2400, the left edge of the farthest
    // view. The lower bound of 0 also keeps the range valid for std::clamp in set_view.
    m_maxViewX = std::max(world.get_pixel_width() - m_viewportWidth, 0);
    m_maxViewY = std::max(world.get_pixel_height() - m_viewportHeight, 0);
    m_minimap.clear(make_rgb(0, 0, 0));
    // Must follow the two maximums, since the frame's scale is worked out from them through
    // minimap_world_width and minimap_world_height.
    make_view_box();
}

// A green frame one pixel wide with a see-through inside, the screen's share of the
// minimap. Without a minimap or a screen there is nothing to frame.
void gameinterface::make_view_box() {
    // The old frame goes first, so an early return below cannot leave one that was scaled for
    // another map.
    m_viewBox.reset();
    const double world_width = minimap_world_width();
    const double world_height = minimap_world_height();
    if (m_minimapSize <= 0 || world_width <= 0 || world_height <= 0)
        return;
    // A minimap of 128 pixels for a world 3200 wide gives 0.04, so an 800 pixel viewport becomes a
    // frame 32 pixels wide. Each axis has its own scale because the minimap is square and the map
    // need not be.
    const double scale_x = m_minimapSize / world_width;
    const double scale_y = m_minimapSize / world_height;
    const int width = static_cast<int>(m_viewportWidth * scale_x);
    const int height = static_cast<int>(m_viewportHeight * scale_y);
    if (width < 1 || height < 1)
        return;
    m_viewBox = std::make_unique<bitmap>();
    m_viewBox->create(width, height);
    m_viewBox->clear(make_rgb(0, 255, 0));
    // The fill and the transparent colour must be the same black, or the inside would cover the
    // minimap.
    m_viewBox->draw_rect_filled(1, 1, width - 2, height - 2, make_rgb(0, 0, 0));
    m_viewBox->set_trans_color(make_rgb(0, 0, 0));
}

// The minimap shows the whole map: the farthest view and the viewport it shows.
int gameinterface::minimap_world_width() const { return m_maxViewX + m_viewportWidth; }

int gameinterface::minimap_world_height() const { return m_maxViewY + m_viewportHeight; }

// With centred set, the point is the middle of the view, otherwise its top left corner. In an 800
// pixel viewport, centring on x = 100 gives -300, which is clamped to 0, so near a border the
// point is off centre.
void gameinterface::set_view(int x, int y, bool centred) {
    if (centred) {
        x -= m_viewportWidth / 2;
        y -= m_viewportHeight / 2;
    }
    m_viewX = static_cast<float>(std::clamp(x, 0, m_maxViewX));
    m_viewY = static_cast<float>(std::clamp(y, 0, m_maxViewY));
}

platform::rect gameinterface::get_view_rect() const {
    // The position is kept as a float and cut to whole pixels here.
    const int x = static_cast<int>(m_viewX);
    const int y = static_cast<int>(m_viewY);
    return {x, y, x + m_viewportWidth, y + m_viewportHeight};
}

platform::rect gameinterface::get_selection_window() const {
    return {m_selectionWindowX, m_selectionWindowY, m_selectionWindowX + m_selectionWindowWidth,
            m_selectionWindowY + m_selectionWindowHeight};
}

platform::rect gameinterface::get_viewport() const {
    return {m_viewportX, m_viewportY, m_viewportX + m_viewportWidth, m_viewportY + m_viewportHeight};
}

// The input position is the corner of the cursor picture; adding the hotspot gives the point it
// aims at. m_cursor must be set before this is called, and changing it can shift the result.
int gameinterface::get_mouse_x() const { return m_input.get_mouse_x() + m_cursor->hotspot_x; }

int gameinterface::get_mouse_y() const { return m_input.get_mouse_y() + m_cursor->hotspot_y; }

// A click counts once, in the poll where the button goes up: a held button never clicks
// again, and a click that opens a menu does not land on what the menu shows there next.
bool gameinterface::clicked() const {
    // Reads the current mode's record: selecting reports the release, building placement its own
    // click flag. With another record the answer is false.
    const input_event now = m_input.get_mode();
    if (const select_record* click = now.record<select_record>())
        return click->released;
    const build_record* place = now.record<build_record>();
    return place != nullptr && place->clicked;
}

// Reading the request also clears it, so one box selection is handed out once.
bool gameinterface::take_box_select() {
    const bool requested = m_boxSelect;
    m_boxSelect = false;
    return requested;
}

// The loop has no step of its own: it relies on remove leaving the position on the next node.
// recall_group and select_only pass m_selection, the list that m_selectionCount counts.
void gameinterface::clear_selection(thingptrlist<unit>& units) {
    std::lock_guard guard(units);
    nodeptr<unit> at;
    units.get_first(at);
    while (unit* u = units.get(at)) {
        u->deselect();
        units.remove(at);
    }
    m_selectionCount = 0;
}

// Appends without looking for a duplicate or sorting, so callers clear the selection first and
// sort it afterwards where order matters.
void gameinterface::add_to_selection(unit& member) {
    append(m_selection, &member);
    member.select();
    ++m_selectionCount;
}

// The array is as long as the list really is, whatever the count says.
void gameinterface::sort_selection(thingptrlist<unit>& units) {
    std::vector<unit*> sorted;
    {
        // The lock is held from the copy to the last push, so another thread that takes it does
        // not see the list empty or half filled.
        std::lock_guard guard(units);
        sorted = snapshot(units);
        if (sorted.empty())
            return;
        units.clear();
        // Lowest first: the pushes to the front turn it round.
        std::stable_sort(sorted.begin(), sorted.end(), [](const unit* a, const unit* b) { return b->ranks_above(*a); });
        // Ranks 3, 1, 2 are sorted to 1, 2, 3 and pushed to the front one by one, giving 3, 2, 1.
        // Units of equal rank come out in the reverse of their former order.
        for (unit* u : sorted)
            prepend(units, u);
    }
}

void gameinterface::sort_selection() { sort_selection(m_selection); }

void gameinterface::assign_group(int group) {
    if (group < 0 || group >= static_cast<int>(m_groups.size()))
        return;
    thingptrlist<unit>& target = m_groups[static_cast<std::size_t>(group)];
    // The group is replaced, not extended, so assigning with nothing selected empties it.
    target.clear();
    for (unit& u : m_selection.locked())
        append(target, &u);
}

void gameinterface::recall_group(int group) {
    if (group < 0 || group >= static_cast<int>(m_groups.size()))
        return;
    // The old selection goes even when the group is empty, which leaves nothing selected.
    clear_selection(m_selection);
    thingptrlist<unit>& source = m_groups[static_cast<std::size_t>(group)];
    std::lock_guard guard(source);
    for (unit& u : source.locked())
        add_to_selection(u);
    sort_selection();
}

void gameinterface::play_selection_sound() {
    nodeptr<unit> first;
    m_selection.get_first(first);
    // The first unit of the sorted selection speaks for the rest; an empty selection is silent.
    // The view's left and right edges go along in world pixels.
    if (unit* u = m_selection.get(first)) {
        const platform::rect view = get_view_rect();
        u->play_selected_sfx(view.left, view.right);
    }
}

void gameinterface::play_confirmation_sound() {
    nodeptr<unit> first;
    m_selection.get_first(first);
    if (unit* u = m_selection.get(first)) {
        const platform::rect view = get_view_rect();
        u->play_confirmation_sfx(view.left, view.right);
    }
}

// The member must not be null. Clearing comes first, so a unit that was already selected ends up
// selected again and is counted once.
void gameinterface::select_only(unit* member) {
    clear_selection(m_selection);
    add_to_selection(*member);
}

// Keeps the units of one type and hero status, wherever they stand in the selection.
void gameinterface::keep_group(int type, bool hero) {
    drop_from_selection([=](const unit& u) { return u.get_type() != type || u.is_hero() != hero; });
}

void gameinterface::drop_from_selection(const std::function<bool(const unit&)>& drop) {
    std::lock_guard guard(m_selection);
    nodeptr<unit> at;
    m_selection.get_first(at);
    while (unit* u = m_selection.get(at)) {
        if (!drop(*u)) {
            // The position is stepped here only for a unit that stays; after a removal it already
            // stands on the next one, and another step would skip a unit.
            m_selection.increment(at);
            continue;
        }
        u->deselect();
        m_selection.remove(at);
        --m_selectionCount;
    }
}

// The panel, the orders and the network messages all read the selection, and a recalled
// group becomes the selection: a corpse must be in none of them.
void gameinterface::drop_dead_units() {
    const auto dead = [](const unit& u) { return u.get_health() <= 0; };
    drop_from_selection(dead);
    // Groups need no deselect and no count: those belong to the selection, which has been dealt
    // with above.
    for (thingptrlist<unit>& group : m_groups) {
        std::lock_guard guard(group);
        nodeptr<unit> at;
        group.get_first(at);
        while (unit* u = group.get(at)) {
            if (dead(*u))
                group.remove(at);
            else
                group.increment(at);
        }
    }
}

gameinterface::unitsnapshot gameinterface::snapshot_selection() { return snapshot(m_selection); }

// Takes two points and acts when both fall in the same cell, so a drag from one cell to another
// changes nothing. The cell layout depends on the number of selected units; with none or one there
// is nothing to choose.
void gameinterface::click_selection_window(int x1, int y1, int x0, int y0) {
    const unitsnapshot units = snapshot_selection();
    const int n = static_cast<int>(units.size());
    const int wx = m_selectionWindowX;
    const int wy = m_selectionWindowY;
    const int w = m_selectionWindowWidth;
    const int h = m_selectionWindowHeight;
    const auto both_in = [&](int left, int right, int top, int bottom) {
        return x1 >= left && x1 <= right && x0 >= left && x0 <= right && y1 >= top && y1 <= bottom && y0 >= top &&
               y0 <= bottom;
    };
    if (n == 2) {
        // The left half stands for units[0], the right for units[1]. With wx = 100 and w = 200 the
        // middle is 200: two points at x = 150 drop units[1] and keep units[0]. Height is not
        // tested.
        const int middle = wx + w / 2;
        unit* dropped = nullptr;
        if (x1 < middle && x0 < middle)
            dropped = units[1];
        else if (x1 >= middle && x0 >= middle)
            dropped = units[0];
        if (dropped != nullptr)
            select_only(dropped == units[0] ? units[1] : units[0]);
    } else if (n >= 3 && n <= 4) {
        // One row of quarter-width cells, one pixel further apart than q: for w = 200 they start
        // at 0, 51, 102 and 153 from wx. Again x alone decides.
        const int q = w / 4;
        for (int k = 0; k < n && wx + k * (q + 1) < wx + q * n; ++k) {
            const int a = wx + k * (q + 1);
            if (x1 >= a && x1 <= a + q + 1 && x0 >= a && x0 <= a + q + 1) {
                select_only(units[static_cast<std::size_t>(k)]);
                return;
            }
        }
    } else if (n >= 5 && n <= 28) {
        // Two rows of 14. For w = 280, q is 20, so unit 16 is in column 2 of row 1, 42 pixels from
        // the left. Neighbouring cells share an edge, and the lower index wins there.
        const int q = w / 14;
        const int r = h / 2;
        for (int i = 0; i < n; ++i) {
            const int left = wx + (i % 14) * (q + 1);
            const int top = wy + (i / 14) * (r + 1);
            if (both_in(left, left + q + 1, top, top + r + 1)) {
                select_only(units[static_cast<std::size_t>(i)]);
                return;
            }
        }
    } else if (n >= 29) {
        // From 29 units on, a cell stands for a whole kind, and a click keeps its units instead of
        // a single one. Points on a cell's edge are outside it here.
        const int columns = group_columns();
        int cell = 0;
        for (const unitgroup& kind : group_selection(units)) {
            const int left = wx + (cell % columns) * group_width;
            const int top = wy + (cell / columns) * group_height;
            ++cell;
            if (x1 > left && x1 < left + group_width && x0 > left && x0 < left + group_width && y1 > top &&
                y1 < top + group_width && y0 > top && y0 < top + group_width) {
                keep_group(kind.shown->get_type(), kind.shown->is_hero());
                return;
            }
        }
    }
}

// One group per unit type and hero status, in the order the kinds first come in the
// selection, so that a kind never shows twice however the sort left it; a group shows its
// last unit.
std::vector<gameinterface::unitgroup> gameinterface::group_selection(const unitsnapshot& units) {
    std::vector<unitgroup> groups;
    // Two kinds arriving as A, B, A give two groups: A with a count of 2, showing the later unit,
    // then B with 1.
    for (unit* u : units) {
        const auto same_kind = [u](const unitgroup& g) {
            return g.shown->get_type() == u->get_type() && g.shown->is_hero() == u->is_hero();
        };
        const auto found = std::find_if(groups.begin(), groups.end(), same_kind);
        if (found == groups.end()) {
            groups.push_back({u, 1});
        } else {
            found->shown = u;
            ++found->count;
        }
    }
    return groups;
}

// The ground is tested at every path-finding cell (half a tile) the building covers.
bool gameinterface::can_place_building(int x, int y, int builder) {
    if (m_buildTemplate == nullptr || theGlobals.thePathfinding == nullptr || theGlobals.theMission == nullptr)
        return false;
    const advbinsprite& picture = m_buildTemplate->get_animation();
    if (x + picture.get_offset_x() - m_viewX + m_viewportX > m_viewportWidth ||
        y + picture.get_offset_y() - m_viewY + m_viewportY > m_viewportHeight)
        return false;
    const tileset& tiles = theGlobals.theMission->get_map().get_tileset();
    // At least 1, or the loops below would not advance. Tiles 32 wide give steps of 16, so a
    // picture 64 wide is tested at 0, 16, 32 and 48 from x.
    const int step_x = std::max(tiles.get_tile_width() / 2, 1);
    const int step_y = std::max(tiles.get_tile_height() / 2, 1);
    for (int py = y; py < y + picture.get_frame_height(); py += step_y)
        for (int px = x; px < x + picture.get_frame_width(); px += step_x)
            if (!theGlobals.thePathfinding->is_passable(px, py))
                return false;
    const unitsnapshot selected = snapshot_selection();
    // An index outside the selection, such as -1, exempts no unit. order_building passes 0, the
    // first selected unit, so the builder does not block its own site.
    const unit* own = builder >= 0 && builder < static_cast<int>(selected.size())
                          ? selected[static_cast<std::size_t>(builder)]
                          : nullptr;
    const platform::rect site = moved(m_buildTemplate->get_frame_rect(), x, y);
    thingptrlist<unit>* visible = theGlobals.theVisibleUnitList;
    // Without a list of visible units the ground test alone decides.
    if (visible == nullptr)
        return true;
    for (const unit& u : visible->locked()) {
        const platform::rect area =
            moved(u.get_frame_rect(), static_cast<int>(u.get_draw_x()), static_cast<int>(u.get_draw_y()));
        // Corpses do not block, nor does a unit whose frame just touches the site.
        if (&u != own && u.get_health() > 0 && overlap(site, area))
            return false;
    }
    return true;
}

// Turning capture on or off empties the text, so what was typed must be fetched with take_text
// before this is called again.
void gameinterface::set_capture(bool on, int owner) {
    m_captureOwner = owner;
    m_captureOn = on;
    m_capture.clear();
}

void gameinterface::add_char(char c) {
    // Once capture_size characters are held, further ones are dropped and the text so far stays.
    if (m_captureOn && static_cast<int>(m_capture.size()) < capture_size)
        m_capture += c;
}

void gameinterface::add_key(std::uintptr_t key) {
    // A code of 0 means the key gives no character, and nothing is added.
    if (const char code = field_key_code(key))
        add_char(code);
}

// Null tells another owner that the text is not theirs, and capture goes on. For the right owner
// capture ends but the text stays; the pointer leads into m_capture and holds until that string
// next changes, as in set_capture.
const char* gameinterface::take_text(int owner) {
    if (owner != m_captureOwner)
        return nullptr;
    m_captureOn = false;
    return m_capture.c_str();
}

void gameinterface::add_chat_line(std::uint32_t length, const std::uint8_t* text) {
    // The length is given, so the bytes need no closing zero. Null text becomes an empty line.
    const std::string line = text != nullptr ? std::string(reinterpret_cast<const char*>(text), length) : std::string();
    // Older lines move up by one line height to free the bottom place: with m_chatY at 400 and a
    // height of 16, the previous line goes to 384 and the one before it to 368.
    for (chatfield& older : m_chatLines.locked())
        older.set_position(m_chatX, older.get_y() - m_chatHeight);
    nodeptr<chatfield> end;
    m_chatLines.get_last(end);
    // Stepping past the last node makes add_new put the line at the end of the list, keeping the
    // lines oldest first.
    m_chatLines.increment(end);
    if (m_chatLines.add_new(end, m_chatLife)) {
        chatfield* added = m_chatLines.get(end);
        added->set_position(m_chatX, m_chatY);
        added->set_text(line.c_str());
    }
}
