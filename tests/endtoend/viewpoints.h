#pragma once
// Where the things of a running game show in the client's window, and which of them a test
// player looks for: a player reads these off the screen.

#include "scriptedplayer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class clientprogram;
class player;
class unit;

// Where a unit shows in the view, when it does: a point of its picture that no other unit's
// picture covers, so that a click there means this unit.
std::optional<point> on_screen(const unit& shown);
// Where the unit stands, as a point of the view: on its picture, over the cell under its feet.
point feet_of(const unit& member);
// Bare ground near a unit, for an order to the place rather than to a unit.
std::optional<point> ground_near(const unit& near);
// The living units of the owner that match.
std::vector<unit*> units_of(std::int32_t owner, const std::function<bool(const unit&)>& match);
bool has_command(unit& member, std::int32_t kind);
// Whether something is selected and every selected unit matches.
bool selected_only(const std::function<bool(const unit&)>& match);
unit* nearest(const unit& from, const std::vector<unit*>& candidates);
// A box on screen around the middles of the units' pictures, kept inside the viewport.
std::pair<point, point> box_around(const std::vector<unit*>& members);
// The food cell nearest the unit, as a point of the view.
std::optional<point> nearest_food(const unit& near);
// Boxes the units in and right-clicks the food cell nearest the first of them; fails when the
// box took other units too or no food is left.
testing::AssertionResult send_to_nearest_food(scripted_player& you, const std::vector<unit*>& members);
// The game picture's "width" or "height", whatever the window's size.
int screen_size(const char* side);
// The middle of a command button of the panel, from its cell in the layout file.
point command_button(const char* section);
// The middle of the panel's command cell (column, row), 0 to 2 from the top left.
point command_cell(int column, int row);
// The chat area's lines, oldest first.
std::vector<std::string> chat_lines();
// Whether the last frame shows the chat line with the text where the chat area writes it:
// every pixel that the letters cover wholly is white there.
bool shows_chat_text(clientprogram& program, const std::string& text);
// The window's pixels as <name>.bmp in the folder DROSK_SHOTS names, when it names one.
void save_shot(clientprogram& program, const std::string& name);
// The minimap pixel over a world point: the minimap sits in the panel's bottom-left corner.
point minimap_point(float world_x, float world_y);
// The pixels of the selection ring that the last frame shows under the unit, by colour: green
// for the player's own units, red for everyone else's.
struct ringpixels {
    int own = 0;
    int foreign = 0;
};
ringpixels ring_pixels(clientprogram& program, const unit& member);
// With the builder selected: the building type picked from its build buttons and placed on
// free ground in view beside it. Fails when the builder has no button for the type or there
// is no room.
testing::AssertionResult place_building(scripted_player& you, const player& owner, const unit& builder,
                                        std::int32_t type);
