#pragma once
// A pool of fixed-size objects carved from pages, for the small objects the engine makes and
// drops many times per frame (list nodes, path-search records). Pages are taken from the heap
// as the pool runs dry and given back only when the pool goes.
//
// Lists of several threads share one pool, so every call takes the pool's own lock.
//
// A checked pool (editor, debug and test builds) also zero-fills each object it hands out,
// refuses releases of foreign, misplaced or already released objects, fills released objects
// with 0xAA, and reports objects still in use when it is destroyed.

#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <vector>

class memorymanager {
public:
    memorymanager(std::size_t object_size, std::size_t objects_per_page, std::size_t initial_pages,
                  bool checked = false);
    ~memorymanager();
    memorymanager(const memorymanager&) = delete;
    memorymanager& operator=(const memorymanager&) = delete;

    // Adds one page of free objects. False (logged) when the heap refuses it or the pool's
    // page size does not fit in memory.
    bool make_new_page();
    // An object of the pool's size, or null (logged) for any other size or when no page can
    // be made. The contents are not cleared unless the pool is checked.
    void* get_new_object(std::size_t size);
    // Gives an object back; the next request gets it first.
    void release_object(void* object);

private:
    bool make_page_locked();
    // Where object sits among the checked pool's objects, or -1 when it is not one of them.
    std::ptrdiff_t find_object(const void* object) const;
    bool may_release(void* object) const;

    const std::size_t m_objectSize;  // as the pooled class asks for it
    const std::size_t m_slotSize;    // rounded up for alignment and the free-list link
    const std::size_t m_objectsPerPage;
    const std::size_t m_pageBytes;   // 0 when a page would not fit in size_t
    const bool m_checked;

    void* m_pages = nullptr;     // each page starts with the address of the next one
    void* m_freeList = nullptr;  // each free object starts with the address of the next one
    std::size_t m_pageCount = 0;
    std::size_t m_freeCount = 0;

    // Checked pools only: first object address of each page -> page number, and for every
    // object (page number * objects per page + slot) whether it is on the free list.
    std::map<std::uintptr_t, std::size_t> m_pageNumbers;
    std::vector<bool> m_released;

    std::mutex m_mutex;
};
