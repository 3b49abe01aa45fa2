#pragma once
// One element of a thingptrlist. Nodes count their references so that a node removed while a
// position still stands on it lives on, invalid, until the last reference goes; positions can
// then still read its thing and step off it.
//
// References on a node: one held by its list while the node is valid, one per position
// standing on it, and one per link to it from a removed node (a removed node keeps its prev
// and next so that positions on it can step off). Links between valid nodes hold none: the
// list's own reference keeps those alive. Counts change only under the lock of the node's list.

#include "foundation/globals.h"
#include "foundation/log.h"
#include "foundation/memorymanager.h"

#include <cstddef>
#include <cstdint>
#include <new>
#include <vector>

template <class T>
class genericnode {
public:
    T* thing;
    genericnode* prev = nullptr;
    genericnode* next = nullptr;
    std::int32_t refCount = 1;  // the list's own reference
    bool valid = true;
    bool owns_thing;  // the thing is deleted with the node

    // A node from theNodePool holding thing, with the list's reference on it; null when the
    // pool cannot give one (logged).
    static genericnode* create(T* thing, bool owns_thing);

    void add_reference() { ++refCount; }
    // Drops one reference. The last one deletes the node, its thing when it owns it, and the
    // removed neighbours that only this node kept alive.
    void release();

private:
    genericnode(T* element, bool owned) : thing(element), owns_thing(owned) {}
    ~genericnode() = default;

    // True when that was the last reference.
    bool drop_reference();
    void dispose();
};

// Every element type has the same node layout, so one pool serves the lists of all of them.
inline constexpr std::size_t genericnode_size = sizeof(genericnode<void>);

template <class T>
genericnode<T>* genericnode<T>::create(T* thing, bool owns_thing) {
    static_assert(sizeof(genericnode) == genericnode_size);
    memorymanager* pool = theGlobals.theNodePool;
    if (pool == nullptr) {
        write_log("genericnode::create - Error: no node pool.\n");
        return nullptr;
    }
    void* memory = pool->get_new_object(genericnode_size);
    return memory == nullptr ? nullptr : new (memory) genericnode(thing, owns_thing);
}

template <class T>
bool genericnode<T>::drop_reference() {
    if (refCount <= 0) {
        write_log("genericnode::release - BAD REF COUNT!!!\n");
        return false;
    }
    return --refCount == 0;
}

template <class T>
void genericnode<T>::release() {
    if (!drop_reference())
        return;
    // A position left on the oldest of many removed nodes pins a chain of them, each kept by
    // the one before; freeing it one by one keeps the stack flat however long it is.
    std::vector<genericnode*> more;
    for (genericnode* dying = this; dying != nullptr;) {
        genericnode* neighbours[] = {dying->prev, dying->next};
        dying->dispose();
        dying = nullptr;
        for (genericnode* neighbour : neighbours) {
            if (neighbour == nullptr || !neighbour->drop_reference())
                continue;
            if (dying == nullptr)
                dying = neighbour;
            else
                more.push_back(neighbour);
        }
        if (dying == nullptr && !more.empty()) {
            dying = more.back();
            more.pop_back();
        }
    }
}

template <class T>
void genericnode<T>::dispose() {
    T* owned = owns_thing ? thing : nullptr;
    this->~genericnode();
    theGlobals.theNodePool->release_object(this);
    delete owned;
}
