#pragma once
// Walks over the world's lists as the editor uses them: a snapshot of the things, and taking
// one thing out.

#include "foundation/thingptrlist.h"

#include <vector>

template <class T>
std::vector<T*> things_of(thingptrlist<T>& list) {
    std::vector<T*> things;
    for (T& each : list.locked())
        things.push_back(&each);
    return things;
}

// Removes the first element that is thing; a list that owns its things frees it.
template <class T>
void remove_thing(thingptrlist<T>& list, const T* thing) {
    nodeptr<T> at;
    list.get_first(at);
    for (T* each = list.get(at); each != nullptr; list.increment(at), each = list.get(at))
        if (each == thing) {
            list.remove(at);
            return;
        }
}
