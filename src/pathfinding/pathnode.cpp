/*
 * Takes path cells from their pool and frees shared trails by counting holders.
 */
#include "pathfinding/pathnode.h"

#include "foundation/globals.h"
#include "foundation/log.h"
#include "pathfinding/pooled.h"

void* pathnode::operator new(std::size_t size) noexcept {
    return pooled_new(theGlobals.thePathNodePool, size, "pathnode");
}

void pathnode::operator delete(void* node) noexcept { pooled_delete(theGlobals.thePathNodePool, node); }

// A loop, not recursion: trails run as long as the path.
bool pathnode::release_trail(pathnode* newest) {
    for (pathnode* cell = newest; cell != nullptr;) {
        if (cell->refCount <= 0) {
            write_log("pathnode::release_trail() Bad reference count on a trail cell.\n");
            return false;
        }
        // With two holders the count drops from 2 to 1 and the walk stops, so this cell and the
        // older ones stay for the other.
        if (--cell->refCount > 0)
            return true;
        // The deleted cell held the older one; the next pass drops that hold.
        pathnode* older = cell->next;
        delete cell;
        cell = older;
    }
    return true;
}
