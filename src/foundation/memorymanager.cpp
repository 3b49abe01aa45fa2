/*
 * Hands out fixed-size slots from a free list threaded through the unused slots themselves, and
 * adds a page when that list is empty. Pages form a second chain through their headers, which the
 * destructor walks to free them. In a checked pool m_released mirrors the free list with one flag
 * per slot, and find_object turns an address into the index of its flag.
 */
#include "foundation/memorymanager.h"

#include "foundation/log.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

namespace {

constexpr std::size_t alignment = alignof(std::max_align_t);
constexpr std::size_t max_size = std::numeric_limits<std::size_t>::max();

// Rounds size up to the alignment every pooled object needs; 0 when that overflows.
constexpr std::size_t aligned(std::size_t size) {
    // With an alignment of 16, a size of 20 gives (20 + 15) / 16 * 16 = 32, and 16 stays 16. The
    // range test comes first because the addition would wrap near max_size.
    return size > max_size - (alignment - 1) ? 0 : (size + alignment - 1) / alignment * alignment;
}

// The page header holds the next page's address and keeps the first object aligned.
constexpr std::size_t page_header = aligned(sizeof(void*));

// Header plus objects; 0 when there are no objects or the page would not fit in size_t.
constexpr std::size_t page_size(std::size_t slot, std::size_t objects) {
    // Dividing the room left by the slot size keeps the test itself from overflowing, as slot *
    // objects could.
    if (slot == 0 || objects == 0 || objects > (max_size - page_header) / slot)
        return 0;
    return page_header + slot * objects;
}

void*& link_of(void* block) { return *static_cast<void**>(block); }

} // namespace

// Members are initialized in the order the class declares them, and m_pageBytes is computed from
// m_slotSize, so that order must stay. A page that cannot be made ends the preallocation but not
// the construction; get_new_object tries again when it needs one.
memorymanager::memorymanager(std::size_t object_size, std::size_t objects_per_page, std::size_t initial_pages,
                             bool checked)
    : m_objectSize(object_size),
      m_slotSize(aligned(std::max(object_size, sizeof(void*)))),
      m_objectsPerPage(objects_per_page),
      m_pageBytes(page_size(m_slotSize, objects_per_page)),
      m_checked(checked) {
    std::lock_guard guard(m_mutex);
    for (std::size_t page = 0; page < initial_pages; ++page)
        if (!make_page_locked())
            break;
}

memorymanager::~memorymanager() {
    std::size_t total = m_pageCount * m_objectsPerPage;
    if (m_checked && m_freeCount < total)
        write_log("memorymanager::~memorymanager - Warning: MEMORY LEAK!  %zu out of %zu objects not released.\n",
                  total - m_freeCount, total);
    while (m_pages != nullptr) {
        // The link lies inside the page, so it is read before the page is freed.
        void* next = link_of(m_pages);
        ::operator delete(m_pages);
        m_pages = next;
    }
}

bool memorymanager::make_new_page() {
    std::lock_guard guard(m_mutex);
    return make_page_locked();
}

// The caller holds m_mutex. That mutex is not recursive, so get_new_object comes here directly
// instead of through make_new_page.
bool memorymanager::make_page_locked() {
    if (m_pageBytes == 0) {
        write_log("memorymanager::make_new_page() - Error: page size out of range (%zu objects of %zu bytes).\n",
                  m_objectsPerPage, m_objectSize);
        return false;
    }
    void* page = ::operator new(m_pageBytes, std::nothrow);
    if (page == nullptr) {
        write_log("memorymanager::make_new_page() - Error: out of system memory!!!\n");
        return false;
    }
    link_of(page) = m_pages;
    m_pages = page;
    std::byte* objects = static_cast<std::byte*>(page) + page_header;
    // Pushed last to first so that the page's objects come out in address order.
    for (std::size_t slot = m_objectsPerPage; slot-- > 0;) {
        void* object = objects + slot * m_slotSize;
        link_of(object) = m_freeList;
        m_freeList = object;
    }
    m_freeCount += m_objectsPerPage;
    if (m_checked) {
        // The key is the address of the first object, not of the page header. The page's number is
        // the count before the increment below, so the first page is number 0.
        m_pageNumbers.emplace(reinterpret_cast<std::uintptr_t>(objects), m_pageCount);
        m_released.resize(m_released.size() + m_objectsPerPage, true);
    }
    ++m_pageCount;
    return true;
}

void* memorymanager::get_new_object(std::size_t size) {
    if (size != m_objectSize) {
        write_log("memorymanager::get_new_object - Error: attempting to allocate invalid sized object.  %zu bytes - "
                  "only %zu bytes are supported by this memory manager.\n",
                  size, m_objectSize);
        return nullptr;
    }
    std::lock_guard guard(m_mutex);
    if (m_freeList == nullptr && !make_page_locked())
        return nullptr;
    void* object = m_freeList;
    // The link is read before the memset below wipes it.
    m_freeList = link_of(object);
    --m_freeCount;
    if (m_checked) {
        // The index cannot be -1 here, since a checked pool records each page as it puts the
        // page's slots on the free list.
        m_released[static_cast<std::size_t>(find_object(object))] = false;
        std::memset(object, 0, m_slotSize);
    }
    return object;
}

void memorymanager::release_object(void* object) {
    std::lock_guard guard(m_mutex);
    if (m_checked) {
        if (!may_release(object))
            return;
        m_released[static_cast<std::size_t>(find_object(object))] = true;
        // The fill covers the whole slot, so the free-list link has to be written after it.
        std::memset(object, 0xAA, m_slotSize);
    }
    link_of(object) = m_freeList;
    m_freeList = object;
    ++m_freeCount;
}

std::ptrdiff_t memorymanager::find_object(const void* object) const {
    auto address = reinterpret_cast<std::uintptr_t>(object);
    // upper_bound finds the first page that starts beyond the address, so only the page before it
    // can hold the object.
    auto page = m_pageNumbers.upper_bound(address);
    if (page == m_pageNumbers.begin())
        return -1;
    --page;
    std::uintptr_t offset = address - page->first;
    // With 32-byte slots and 100 objects per page, offset 64 in page 2 gives index 2 * 100 + 2 =
    // 202. Offset 70 is refused because it points inside a slot.
    if (offset >= m_objectsPerPage * m_slotSize || offset % m_slotSize != 0)
        return -1;
    return static_cast<std::ptrdiff_t>(page->second * m_objectsPerPage + offset / m_slotSize);
}

bool memorymanager::may_release(void* object) const {
    std::ptrdiff_t index = find_object(object);
    if (index < 0) {
        write_log("memorymanager::release_object - Error: attempting to release an object that is not part of this "
                  "memory manager (%p).  Object not released.\n",
                  object);
        return false;
    }
    if (m_released[static_cast<std::size_t>(index)]) {
        write_log("memorymanager::release_object - Error: attempting to release an object that has already been "
                  "released.\n");
        return false;
    }
    return true;
}
