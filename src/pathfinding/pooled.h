#pragma once
// The path-finder's records (cells, path lists, crawlers, crawler lists) are made and dropped
// many times per request; each kind comes from a pool of its own in the globals, never from
// the general heap. These helpers back the classes' own operator new and delete.

#include "foundation/log.h"
#include "foundation/memorymanager.h"

#include <cstddef>

// An object of the pool, or null (logged) when there is no pool or it cannot grow.
inline void* pooled_new(memorymanager* pool, std::size_t size, const char* kind) {
    if (pool == nullptr) {
        write_log("%s - Error: no pool to make the object from.\n", kind);
        return nullptr;
    }
    return pool->get_new_object(size);
}

inline void pooled_delete(memorymanager* pool, void* object) {
    if (object != nullptr && pool != nullptr)
        pool->release_object(object);
}
