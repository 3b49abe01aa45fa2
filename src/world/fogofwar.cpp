/*
 * Stores one counter per map cell in a single row-major array. Assignment and init both drop the
 * old grid first and set the sides only once the new one is filled, so a failed allocation leaves
 * no grid and sides of 0. The coordinate calls check both axes, then hand a cell index to see and
 * unsee, which do the counting.
 */
#include "world/fogofwar.h"

#include <cstddef>
#include <new>

namespace {

constexpr auto relaxed = std::memory_order_relaxed;

} // namespace

fogofwar::fogofwar(const fogofwar& other) { *this = other; }

fogofwar& fogofwar::operator=(const fogofwar& other) {
    // Freeing first would lose the grid a self-assignment means to copy.
    if (this == &other)
        return *this;
    m_grid.reset();
    m_width = 0;
    m_height = 0;
    if (!other.m_grid)
        return *this;
    const std::size_t count = other.cell_count();
    m_grid.reset(new (std::nothrow) std::atomic<std::int32_t>[count]);
    if (!m_grid)
        return *this;
    for (std::size_t i = 0; i < count; ++i)
        m_grid[i].store(other.m_grid[i].load(relaxed), relaxed);
    m_width = other.m_width;
    m_height = other.m_height;
    return *this;
}

bool fogofwar::init(int width, int height) {
    m_grid.reset();
    m_width = 0;
    m_height = 0;
    if (width < 1 || height < 1)
        return false;
    // Each side is widened before multiplying, so a large map's count doesn't overflow int.
    const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    m_grid.reset(new (std::nothrow) std::atomic<std::int32_t>[count]);
    if (!m_grid)
        return false;
    for (std::size_t i = 0; i < count; ++i)
        m_grid[i].store(NEVER_SEEN, relaxed);
    m_width = width;
    m_height = height;
    return true;
}

bool fogofwar::contains(int x, int y) const { return m_grid && x >= 0 && x < m_width && y >= 0 && y < m_height; }

// The grid test comes first because the width is 0 without a grid. Dividing avoids an overflowing
// width x height: in a 10 x 5 grid, index 49 gives row 4, inside, and 50 gives row 5, outside.
bool fogofwar::contains_index(int index) const { return m_grid && index >= 0 && index / m_width < m_height; }

std::size_t fogofwar::cell_count() const {
    return static_cast<std::size_t>(m_width) * static_cast<std::size_t>(m_height);
}

std::atomic<std::int32_t>& fogofwar::cell(int x, int y) const {
    return m_grid[static_cast<std::size_t>(y) * static_cast<std::size_t>(m_width) + static_cast<std::size_t>(x)];
}

void fogofwar::reveal(int x, int y) {
    // Both axes are checked here because an x past the edge makes a valid index in the next row:
    // at width 10, (10, 0) would become cell (0, 1).
    if (contains(x, y))
        see(y * m_width + x);
}

void fogofwar::hide(int x, int y) {
    if (contains(x, y))
        unsee(y * m_width + x);
}

void fogofwar::see(int index) {
    if (!contains_index(index))
        return;
    std::atomic<std::int32_t>& counter = m_grid[static_cast<std::size_t>(index)];
    const std::int32_t value = counter.load(relaxed);
    // Adding 1 to a never-seen -1 would give 0, so the first sight goes straight to 1.
    counter.store(value < 0 ? 1 : value + 1, relaxed);
}

void fogofwar::unsee(int index) {
    if (!contains_index(index))
        return;
    std::atomic<std::int32_t>& counter = m_grid[static_cast<std::size_t>(index)];
    const std::int32_t value = counter.load(relaxed);
    // The floor is 0, so hiding a never-seen cell marks it seen before.
    counter.store(value <= 1 ? 0 : value - 1, relaxed);
}

int fogofwar::get(int x, int y) const {
    if (!m_grid)
        return NO_GRID;
    if (!contains(x, y))
        return NEVER_SEEN;
    return cell(x, y).load(relaxed);
}

int fogofwar::get_index(int index) const {
    if (!m_grid)
        return NO_GRID;
    if (!contains_index(index))
        return NEVER_SEEN;
    return m_grid[static_cast<std::size_t>(index)].load(relaxed);
}

void fogofwar::clear() {
    if (!m_grid)
        return;
    const std::size_t count = cell_count();
    // Never-seen cells stay -1, so clearing explores nothing.
    for (std::size_t i = 0; i < count; ++i)
        if (m_grid[i].load(relaxed) > 0)
            m_grid[i].store(0, relaxed);
}
