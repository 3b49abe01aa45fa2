#pragma once
// Finds the units near a map cell without walking every unit. The map's cells are cut into
// equal blocks, the leaves of a complete quad-tree of fixed shape; each leaf keeps the units
// whose cell lies in it, in the order they entered it (target choice breaks ties by that
// order). As the tree is complete and never changes shape between init and clear, the leaves
// live in one flat row-major array and a cell finds its leaf by division instead of by descent.
//
// A unit is added when it spawns and moved whenever its cell changes; it must be removed (or
// the tree cleared) before the unit is deleted.
//
// Beside each unit the tree keeps a record of what other units' scans read of it. In a dense
// crowd a scan looks at hundreds of units; reading each one's object was a cache miss apiece
// once the units outgrew the cache, while the records lie packed together. The unit writes its
// record whenever one of these fields changes (unit::note_scanned); its command queue tells it
// when it stops or takes an order.

#include <cstdint>
#include <mutex>
#include <vector>

class unit;

struct scanrecord {
    unit* member = nullptr;
    float x = 0.0f;
    float y = 0.0f;
    std::int32_t owner = -1;
    float health = 0.0f;
    std::int32_t state = 0;
    // No order to carry out: the queue is empty or starts with CMD_STOP.
    bool stopped = true;
    // A building: only these can cover a spot with their picture.
    bool building = false;
};

class quadtree {
public:
    quadtree() = default;
    ~quadtree() = default;
    quadtree(const quadtree&) = delete;
    quadtree& operator=(const quadtree&) = delete;

    // Builds the tree over a map of width x height cells, each a power of two from 2 up. The
    // levels grow while half the shorter side, halved again per level, stays at least
    // minimum_side. False (and no tree) for other sizes or a minimum side below 1.
    bool init(int width, int height, int minimum_side);
    // Empties every leaf and forgets the map's size.
    void clear();

    // Appends the unit to the leaf of its cell (a cell off the map counts as the nearest cell
    // on it) with a fresh record of it; slot, when given, receives the record's number for
    // refresh. False without a tree.
    bool add(unit* member, std::uint32_t* slot = nullptr);
    // Moves the unit from the leaf of its old cell to the leaf of its current one. True when it
    // is in the right leaf afterwards; false without a tree or when the unit was not in the
    // old cell's leaf (nothing changes then).
    bool move(unit* member, int old_cell_x, int old_cell_y);
    // Takes the unit out of the leaf of its current cell; false when it was not there.
    bool remove(const unit* member);
    // Stores the unit's fresh record (unit::scan_record) in its slot. A slot that is no longer
    // this unit's (the tree was cleared or rebuilt since) is left alone.
    void refresh(const scanrecord& fresh, std::uint32_t slot);

    // Replaces out with the units of every leaf that the square of cells from (x - radius,
    // y - radius) to (x + radius, y + radius) overlaps: leaf rows from the top, leaves of a
    // row from the left, each leaf's units in the order they entered it. The caller checks
    // distances itself.
    void get_units_in_square(int x, int y, int radius, std::vector<unit*>& out) const;
    // The same units in the same order, as copies of their records.
    void get_records_in_square(int x, int y, int radius, std::vector<scanrecord>& out) const;

    bool is_built() const { return m_width > 0; }
    int get_width() const { return m_width; }
    int get_height() const { return m_height; }
    // The number of levels of the complete tree, the root's level counting as one.
    int get_levels() const { return m_levels; }
    int get_leaf_width() const { return m_leafWidth; }
    int get_leaf_height() const { return m_leafHeight; }

private:
    // The leaf holding the cell, the cell first moved onto the map.
    std::size_t leaf_of(int cell_x, int cell_y) const;
    // Calls visit with the record of every unit get_units_in_square names, in its order.
    template <typename Visit>
    void visit_square(int x, int y, int radius, Visit visit) const;
    // Takes the slot out of the leaf; false when no record there is the unit's.
    bool take_out(std::vector<std::uint32_t>& leaf, const unit* member, std::uint32_t* slot);

    int m_width = 0;
    int m_height = 0;
    int m_levels = 0;
    int m_leafWidth = 0;
    int m_leafHeight = 0;
    int m_leavesAcross = 0;
    std::vector<std::vector<std::uint32_t>> m_leaves; // record slots in the order the units entered
    std::vector<scanrecord> m_records;
    std::vector<std::uint32_t> m_freeSlots;
    mutable std::mutex m_lock; // guards the leaves' contents; the shape is fixed while units run
};
