#include "world/fogofwar.h"

#include <cstddef>
#include <new>

namespace {

constexpr auto relaxed = std::memory_order_relaxed;

} // namespace

bool fogofwar::init(int width, int height) {
    m_grid.reset();
    m_width = 0;
    m_height = 0;
    if (width < 1 || height < 1)
        return false;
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

std::atomic<std::int32_t>& fogofwar::cell(int x, int y) const {
    return m_grid[static_cast<std::size_t>(y) * static_cast<std::size_t>(m_width) + static_cast<std::size_t>(x)];
}

void fogofwar::reveal(int x, int y) {
    if (!contains(x, y))
        return;
    std::atomic<std::int32_t>& counter = cell(x, y);
    const std::int32_t value = counter.load(relaxed);
    counter.store(value < 0 ? 1 : value + 1, relaxed);
}

void fogofwar::hide(int x, int y) {
    if (!contains(x, y))
        return;
    std::atomic<std::int32_t>& counter = cell(x, y);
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
    if (index < 0 || index / m_width >= m_height)
        return NEVER_SEEN;
    return m_grid[static_cast<std::size_t>(index)].load(relaxed);
}

void fogofwar::clear() {
    if (!m_grid)
        return;
    const std::size_t count = static_cast<std::size_t>(m_width) * static_cast<std::size_t>(m_height);
    for (std::size_t i = 0; i < count; ++i)
        if (m_grid[i].load(relaxed) > 0)
            m_grid[i].store(0, relaxed);
}
