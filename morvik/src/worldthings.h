#pragma once
// Taking one thing out of the world's lists, as the editor does.

#include "foundation/thingptrlist.h"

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
