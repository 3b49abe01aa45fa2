#pragma once
// Holds the engine's global lock for a scope. Before the globals exist there is no lock and
// nothing to exclude, so the guard does nothing.

#include "foundation/globals.h"
#include "platform/sync.h"

class global_lock_guard {
public:
    global_lock_guard() : m_lock(theGlobals.theGlobalLock) {
        if (m_lock != nullptr)
            m_lock->lock();
    }
    ~global_lock_guard() {
        if (m_lock != nullptr)
            m_lock->unlock();
    }
    global_lock_guard(const global_lock_guard&) = delete;
    global_lock_guard& operator=(const global_lock_guard&) = delete;

private:
    platform::recursive_lock* m_lock;
};
