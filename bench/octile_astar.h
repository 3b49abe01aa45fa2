#pragma once
// The yardstick of the path-finding benchmark: a textbook A* over an 8-connected grid with
// octile costs (1 straight, sqrt 2 diagonal) and the octile distance as heuristic, on a binary
// heap. Moves follow the game's walk: a step may enter any free neighbour, a diagonal one
// between two blocked cells included. Per-search marks carry a generation stamp, so a search
// costs what it touches. Its costs are optimal; the benchmark measures the game's paths by them.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

class octile_astar {
public:
    struct outcome {
        bool found = false;
        double cost = 0;          // the optimal length, in cells
        std::size_t touched = 0;  // cells given a cost
        std::size_t cells = 0;    // cells on the path, both ends included
    };

    // free: width x height cells, row by row, non-zero for free.
    octile_astar(std::int32_t width, std::int32_t height, const std::vector<std::uint8_t>& free)
        : m_width(width), m_height(height), m_free(free), m_cost(free.size()), m_parent(free.size()),
          m_seen(free.size(), 0), m_closed(free.size(), 0) {}

    outcome search(std::int32_t startX, std::int32_t startY, std::int32_t goalX, std::int32_t goalY) {
        next_generation();
        outcome result;
        m_open.clear();
        const std::size_t start = index(startX, startY);
        const std::size_t goal = index(goalX, goalY);
        if (!m_free[start] || !m_free[goal])
            return result;
        reach(start, startX, startY, start, 0.0, goalX, goalY, result);
        while (!m_open.empty()) {
            std::pop_heap(m_open.begin(), m_open.end(), later);
            const entry best = m_open.back();
            m_open.pop_back();
            if (m_closed[best.cell] == m_generation || best.cost > m_cost[best.cell])
                continue;
            m_closed[best.cell] = m_generation;
            if (best.cell == goal) {
                result.found = true;
                result.cost = best.cost;
                result.cells = trace_back(start, goal);
                return result;
            }
            expand(best, goalX, goalY, result);
        }
        return result;
    }

private:
    struct entry {
        double estimate;  // cost so far plus the heuristic
        double cost;
        std::size_t cell;
    };

    // The heap's order: lowest estimate first, and among equal ones the deepest.
    static bool later(const entry& a, const entry& b) {
        return a.estimate != b.estimate ? a.estimate > b.estimate : a.cost < b.cost;
    }

    static constexpr double SQRT2 = 1.41421356237309504880;

    static double octile(std::int32_t dx, std::int32_t dy) {
        const std::int32_t ax = std::abs(dx);
        const std::int32_t ay = std::abs(dy);
        return std::max(ax, ay) - std::min(ax, ay) + SQRT2 * std::min(ax, ay);
    }

    std::size_t index(std::int32_t x, std::int32_t y) const {
        return static_cast<std::size_t>(y) * static_cast<std::size_t>(m_width) + static_cast<std::size_t>(x);
    }

    void next_generation() {
        if (++m_generation == 0) {
            std::fill(m_seen.begin(), m_seen.end(), 0);
            std::fill(m_closed.begin(), m_closed.end(), 0);
            m_generation = 1;
        }
    }

    void reach(std::size_t cell, std::int32_t x, std::int32_t y, std::size_t from, double cost, std::int32_t goalX,
               std::int32_t goalY, outcome& result) {
        if (m_seen[cell] == m_generation && m_cost[cell] <= cost)
            return;
        if (m_seen[cell] != m_generation)
            ++result.touched;
        m_seen[cell] = m_generation;
        m_cost[cell] = cost;
        m_parent[cell] = from;
        m_open.push_back({cost + octile(goalX - x, goalY - y), cost, cell});
        std::push_heap(m_open.begin(), m_open.end(), later);
    }

    void expand(const entry& best, std::int32_t goalX, std::int32_t goalY, outcome& result) {
        const auto x = static_cast<std::int32_t>(best.cell % static_cast<std::size_t>(m_width));
        const auto y = static_cast<std::int32_t>(best.cell / static_cast<std::size_t>(m_width));
        for (std::int32_t dy = -1; dy <= 1; ++dy) {
            for (std::int32_t dx = -1; dx <= 1; ++dx) {
                const std::int32_t nx = x + dx;
                const std::int32_t ny = y + dy;
                if ((dx == 0 && dy == 0) || nx < 0 || ny < 0 || nx >= m_width || ny >= m_height)
                    continue;
                const std::size_t next = index(nx, ny);
                if (!m_free[next] || m_closed[next] == m_generation)
                    continue;
                const double step = dx != 0 && dy != 0 ? SQRT2 : 1.0;
                reach(next, nx, ny, best.cell, best.cost + step, goalX, goalY, result);
            }
        }
    }

    std::size_t trace_back(std::size_t start, std::size_t goal) {
        m_path.clear();
        for (std::size_t cell = goal; cell != start; cell = m_parent[cell])
            m_path.push_back(cell);
        m_path.push_back(start);
        std::reverse(m_path.begin(), m_path.end());
        return m_path.size();
    }

    std::int32_t m_width;
    std::int32_t m_height;
    const std::vector<std::uint8_t>& m_free;
    std::vector<double> m_cost;
    std::vector<std::size_t> m_parent;
    std::vector<std::uint32_t> m_seen;    // a cost and parent of this search
    std::vector<std::uint32_t> m_closed;  // expanded by this search
    std::uint32_t m_generation = 0;
    std::vector<entry> m_open;
    std::vector<std::size_t> m_path;
};
