#pragma once
// The per-frame entry points of a running game: advance the units, projectiles and players by
// one frame, gather what is in view in drawing order, and draw the frame. The client's main
// loop calls them in this order: update_units, (the interface), update_projectiles,
// update_players, build_visible_doodad_list, mission::regrow_food, draw_game_frame. The
// server's game thread calls the same functions.
//
// The visible lists are filled by the updates and emptied by draw_game_frame as it draws, so
// they are empty between frames.

#include "platform/surface.h"

#include <cstdint>
#include <memory>
#include <vector>

class bitmap;
class ddrawwrapper;
class unit;
template <class T>
class thingptrlist;

namespace platform {
class window;
}

// The state of the loop of the game being played.
struct gameloopstate {
    // Milliseconds toward the next judging of lost and won players.
    std::int32_t judge_timer = 0;
    // Server: the connected clients (computer players included); only the first this many
    // players are judged.
    std::int32_t connected_players = 0;
    // Corpses no longer shown, out of the unit list so that they cost no frame anything; kept
    // alive because orders, projectiles and lists of other parts may still point at them.
    std::vector<std::unique_ptr<unit>> graveyard;
};

// The loop state of the running game.
gameloopstate& game_loop();
// Back to the state of a game not yet started (each new game, after the world is cleared).
void reset_game_loop();
// The end of a game, in the client and on the server, under the global lock: every world list
// emptied (the units and projectiles deleted), the interface's selection dropped, the armor,
// hero fame and projectile tables freed and the loop state reset. The mission stays until the
// next load replaces it.
void clear_game_world();

// The interface's view rectangle in world pixels; empty without an interface.
platform::rect get_view_rect();

void update_units(std::uint32_t dt);
void update_projectiles(std::uint32_t dt);
void update_players(std::uint32_t dt);
void build_visible_doodad_list();
// Draws the frame into surface and shows it through the display (none headless). A status
// line (the server's frame rate and load) is drawn over the frame, low on the left.
void draw_game_frame(bitmap& surface, ddrawwrapper* display, platform::window* window, std::uint32_t dt,
                     const char* status_line = nullptr);

// Box selection, as update_units carries it out unit by unit: when the box holds any of the
// selecting player's mobile units the selection is exactly those, otherwise every immobile unit
// of that player in the box.
class boxselection {
public:
    // box: world pixels.
    boxselection(thingptrlist<unit>& selection, const platform::rect& box);
    void offer(unit& candidate);
    std::int32_t get_count() const { return m_count; }

private:
    bool in_box(unit& candidate) const;
    void drop_buildings();
    void take(unit& candidate);

    thingptrlist<unit>& m_selection;
    platform::rect m_box;
    std::int32_t m_count = 0;
    bool m_buildingsOnly = true;
};
