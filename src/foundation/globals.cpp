#include "foundation/globals.h"

#include "foundation/logger.h"
#include "platform/messagebox.h"
#include "platform/sync.h"

#include <new>

globals theGlobals;

namespace {

template <class T, class... Args>
bool create(T*& slot, Args&&... args) {
    if (slot == nullptr)
        slot = new (std::nothrow) T(std::forward<Args>(args)...);
    return slot != nullptr;
}

template <class T>
void destroy(T*& slot) {
    delete slot;
    slot = nullptr;
}

} // namespace

globals::~globals() { destroy_all(); }

bool globals::create_all(buildmode mode) {
    theBuildMode = mode;
    bool ok = create(theGlobalLock);
    ok = create(theLog, mode == buildmode::client) && ok;
    return ok;
}

void globals::destroy_all() {
    destroy(theGlobalLock);
    destroy(theLog);
}
