#pragma once
// A position in a thingptrlist: the list it belongs to and the node it stands on (none means
// past the end). A position holds a reference on its node, so a node removed under it lives
// on until the position moves. Every list operation checks that the position is its own.
//
// A list knows its positions: one destroyed before them detaches them (they are left on no
// node of no list) rather than leaving them on freed nodes behind a freed lock.
//
// The members below use the list's lock and its record of positions: include
// foundation/thingptrlist.h to use positions.

#include "foundation/genericnode.h"
#include "foundation/log.h"

#include <mutex>

template <class T>
class thingptrlist;

template <class T>
class nodeptr {
public:
    nodeptr() = default;
    // A copy belongs to the same list and stands on the same node.
    nodeptr(const nodeptr& other);
    nodeptr& operator=(const nodeptr& other);
    ~nodeptr();

    // Stands on node or, when it has been removed, on the first valid node after it (past the
    // end when there is none). A position of no list stays as it is (logged).
    void point_to(genericnode<T>* node);
    // Leaves its node: the position is then past the end of its list.
    void release();

    bool is_end() const { return m_node == nullptr; }
    bool operator==(const nodeptr& other) const { return m_node == other.m_node; }

private:
    friend class thingptrlist<T>;

    // Belongs to list from now on, leaving any other list first.
    void join(thingptrlist<T>* list);
    void leave();
    // Caller holds the list's lock.
    void detach();
    void set_node(genericnode<T>* node);

    thingptrlist<T>* m_list = nullptr;
    genericnode<T>* m_node = nullptr;
    nodeptr* m_prevPosition = nullptr;  // the list's record of its positions
    nodeptr* m_nextPosition = nullptr;
};

template <class T>
nodeptr<T>::nodeptr(const nodeptr& other) {
    if (other.m_list != nullptr)
        *this = other;
}

template <class T>
nodeptr<T>& nodeptr<T>::operator=(const nodeptr& other) {
    if (this == &other)
        return *this;
    thingptrlist<T>* list = other.m_list;
    if (list == nullptr) {
        write_log("nodeptr::operator = - Error: NULL associated list.\n");
        return *this;
    }
    join(list);
    std::lock_guard guard(list->m_lock);
    point_to(other.m_node);
    return *this;
}

template <class T>
nodeptr<T>::~nodeptr() {
    leave();
}

template <class T>
void nodeptr<T>::point_to(genericnode<T>* node) {
    if (m_list == nullptr) {
        write_log("nodeptr::point_to - Error: NULL associated list.\n");
        return;
    }
    std::lock_guard guard(m_list->m_lock);
    while (node != nullptr && !node->valid)
        node = node->next;
    set_node(node);
}

template <class T>
void nodeptr<T>::release() {
    if (m_list == nullptr)
        return;
    std::lock_guard guard(m_list->m_lock);
    set_node(nullptr);
}

template <class T>
void nodeptr<T>::join(thingptrlist<T>* list) {
    if (m_list == list)
        return;
    leave();
    std::lock_guard guard(list->m_lock);
    m_nextPosition = list->m_positions;
    if (m_nextPosition != nullptr)
        m_nextPosition->m_prevPosition = this;
    list->m_positions = this;
    m_list = list;
}

template <class T>
void nodeptr<T>::leave() {
    thingptrlist<T>* list = m_list;
    if (list == nullptr)
        return;
    std::lock_guard guard(list->m_lock);
    detach();
}

template <class T>
void nodeptr<T>::detach() {
    (m_prevPosition != nullptr ? m_prevPosition->m_nextPosition : m_list->m_positions) = m_nextPosition;
    if (m_nextPosition != nullptr)
        m_nextPosition->m_prevPosition = m_prevPosition;
    m_prevPosition = m_nextPosition = nullptr;
    m_list = nullptr;
    // Last, since freeing the node may delete a thing that owns positions of this list.
    set_node(nullptr);
}

template <class T>
void nodeptr<T>::set_node(genericnode<T>* node) {
    if (node != nullptr)
        node->add_reference();
    genericnode<T>* old = m_node;
    m_node = node;
    if (old != nullptr)
        old->release();
}
