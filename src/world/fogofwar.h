#pragma once
// One player's fog of war: a counter per map cell. -1 = never seen, 0 = seen before but not
// now, n > 0 = seen now through n sight areas. Units add their sight with reveal and take it
// away with hide, so overlapping sight areas count up and a cell drops back to 0 only when the
// last of them leaves.
//
// The game thread changes the counters while the minimap thread reads them; each counter is a
// relaxed atomic so those reads are well defined. Only one thread writes.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

class fogofwar {
public:
    static constexpr int NO_GRID = -2;
    static constexpr int NEVER_SEEN = -1;

    fogofwar() = default;
    // An equal, independent grid (none when the source has none).
    fogofwar(const fogofwar& other);
    fogofwar& operator=(const fogofwar& other);

    // A new grid of width x height cells, all never seen. A side below 1 leaves no grid and
    // gives false.
    bool init(int width, int height);

    void reveal(int x, int y);
    void hide(int x, int y);
    // The same for the cell index y x width + x; an index outside the grid changes nothing.
    void see(int index);
    void unsee(int index);
    // NO_GRID without a grid, NEVER_SEEN for a cell outside it, else the counter.
    int get(int x, int y) const;
    // The same for the cell index y x width + x.
    int get_index(int index) const;
    // Nothing is seen now: every counter above 0 becomes 0 (before a player's fog is rebuilt).
    void clear();

    int get_width() const { return m_width; }
    int get_height() const { return m_height; }

private:
    bool contains(int x, int y) const;
    bool contains_index(int index) const;
    std::size_t cell_count() const;
    std::atomic<std::int32_t>& cell(int x, int y) const;

    int m_height = 0;
    int m_width = 0;
    std::unique_ptr<std::atomic<std::int32_t>[]> m_grid;
};
