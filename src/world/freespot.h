#pragma once
// Where a unit stands without standing on another. Every unit made or upgraded by a building
// walked to the one point below it, and units queued at a busy building waited at the one
// point where they reached it, so they stood on one pixel, drawn as one and boxed together.
// Each now takes the nearest spot of a fixed ring around that point that no other unit stands
// on or is walking to. The spots come in a fixed order and the quad-tree answers in a fixed
// order, so the same world gives the same spot on the server and on every client.

#include <cstdint>
#include <functional>

class unit;

struct freespot {
    std::int32_t x = 0;
    std::int32_t y = 0;
};

// The building's door: below its centre by 3/4 of its frame height.
freespot door_of(const unit& building);
// The spot nearest (x, y), on passable ground, a ring step of two of the leaving
// unit's radii apart, where no other living unit that can move stands or is walking to closer
// than the two units' radii (a unit's radius is its size, the radius of its selection ring,
// which it has with or without a picture), off every living building's picture (the path-finder
// walks through buildings), and that accept takes (every spot without one).
// Every near spot taken: (x, y) itself.
freespot free_spot_near(const unit& leaving, std::int32_t x, std::int32_t y,
                        const std::function<bool(const freespot&)>& accept = {});
// Whether another living unit that can move stands on the unit's spot or walks to it, or the
// spot lies on a living building's picture.
bool is_crowded(const unit& member);
// Whether the unit stands on a living building's picture.
bool on_building(const unit& member);
// How far from the point free_spot_near may place the unit at most.
std::int32_t free_spot_reach(const unit& member);
