#pragma once
// Where a unit that leaves a building stands. Every unit made or upgraded by a building walked
// to the one point below it, so units that came out one after another stood on one pixel,
// drawn as one and boxed together. Each now takes the nearest spot of a fixed ring around the
// door that no other unit stands on or is walking to. The spots come in a fixed order and the
// quad-tree answers in a fixed order, so the same world gives the same spot on the server and
// on every client.

#include <cstdint>

class unit;

struct doorspot {
    std::int32_t x = 0;
    std::int32_t y = 0;
};

// The building's door: below its centre by 3/4 of its frame height.
doorspot door_of(const unit& building);
// The spot nearest (door_x, door_y), on passable ground, a ring step of two of the leaving
// unit's radii apart, where no other living unit that can move stands or is walking to closer
// than the two units' radii (a unit's radius is its size, the radius of its selection ring,
// which it has with or without a picture). Every near spot taken: the door itself.
doorspot free_spot_near(const unit& leaving, std::int32_t door_x, std::int32_t door_y);
