#pragma once
// One cell of a path. The record serves two ways: as an element of a pathlist (linked both
// ways), and as a cell of a crawler's trail, where next leads to the older cell and trails
// share their older part. On a trail refCount counts the holders of the cell: crawlers whose
// newest cell it is, and newer cells whose next it is; a new cell has none. Records come from
// thePathNodePool.

#include <cstddef>
#include <cstdint>

class pathnode {
public:
    pathnode(std::int32_t cellX, std::int32_t cellY) : x(cellX), y(cellY) {}
    virtual ~pathnode() = default;
    pathnode(const pathnode&) = delete;
    pathnode& operator=(const pathnode&) = delete;

    static void* operator new(std::size_t size) noexcept;
    static void operator delete(void* node) noexcept;

    // Drops one hold on a trail cell. The last hold frees the cell and drops its hold on the
    // older one, and so on down the trail. False (logged) when a cell has no hold left to drop.
    static bool release_trail(pathnode* newest);

    std::int32_t x;
    std::int32_t y;
    std::int32_t refCount = 0;
    pathnode* next = nullptr;
    pathnode* prev = nullptr;
};
