#pragma once
// A path: a doubly linked list of cells, each its own pathnode from thePathNodePool. The list
// owns its cells. Lists made with new come from thePathListPool.

#include <cstddef>
#include <cstdint>

class pathnode;

class pathlist {
public:
    pathlist() = default;
    virtual ~pathlist();
    pathlist(const pathlist&) = delete;
    pathlist& operator=(const pathlist&) = delete;

    static void* operator new(std::size_t size) noexcept;
    static void operator delete(void* list) noexcept;

    // Appends the cell, which the list then owns. False (logged) for null.
    bool add(pathnode* node);
    // Appends a new cell. False (logged) when none can be made.
    bool add(std::int32_t x, std::int32_t y);
    // Appends copies of other's cells, its last first. False (logged) when other is empty or
    // a copy cannot be made.
    bool add_rev(const pathlist& other);
    // Unlinks and frees one of the list's cells. False (logged) for null.
    bool remove(pathnode* node);
    void clear();

    pathnode* get_first() const { return m_first; }
    pathnode* get_last() const { return m_last; }
    std::int32_t get_count() const { return m_count; }
    // The neighbours in a masterpathlist's chain of lists; null outside one.
    pathlist* get_next_list() const { return m_nextList; }
    pathlist* get_prev_list() const { return m_prevList; }

private:
    friend class masterpathlist;  // links the lists of its chain

    pathnode* m_first = nullptr;
    pathnode* m_last = nullptr;
    std::int32_t m_count = 0;
    pathlist* m_nextList = nullptr;
    pathlist* m_prevList = nullptr;
};
