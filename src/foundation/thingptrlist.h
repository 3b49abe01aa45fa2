#pragma once
// The engine's container for collections that several threads walk and change: a doubly
// linked list of pointers to T with a lock of its own, walked through positions (nodeptr).
// Removing an element never invalidates a position: a removed node stays, invalid, while a
// position stands on it; walks skip such nodes.
//
// A node made by add only refers to its thing; one made by add_copy or add_new owns a new
// object and deletes it when the node goes (after removal, once no position stands on it).
//
// Usual walk:
//     nodeptr<unit> at;
//     list.get_first(at);
//     while (unit* u = list.get(at)) { ...; list.increment(at); }
// A walk that removes the current element calls remove instead of increment for that step.
//
// Every operation takes the list's lock, which is re-entrant; a caller may hold it around a
// whole walk (the list is Lockable). Lock order: the global lock first, then a list's.
//
// A walk over the whole list goes faster holding the lock once, for as long as it lasts:
//     for (unit& u : list.locked()) { ...; }
//     list.for_each([](unit& u) { return !found; });  // the same; false stops the walk
//     for (unit* u : snapshot(list)) { ...; }           // a copy, taken under one hold
// Its body must not take the global lock unless it holds it already (lock order), nor take
// another list's lock where some thread may hold that one while it waits for this one (holding
// the global lock around such walks rules it out). Elements the body adds or removes are seen or
// skipped as a per-element walk would; the walk keeps its current node alive. Walks that must
// not hold the list's lock while they work stay per-element.

#include "foundation/genericnode.h"
#include "foundation/log.h"
#include "foundation/nodeptr.h"
#include "platform/sync.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

// A fresh value for a list's version, taken from one count shared by every list.
inline std::uint64_t next_list_version() {
    static std::atomic<std::uint64_t> last{0};
    return last.fetch_add(1, std::memory_order_relaxed) + 1;
}

// What every list is, whatever it holds: deleting through it runs the list's own destructor,
// so the globals object frees its lists without knowing the things in them.
class anythingptrlist {
public:
    virtual ~anythingptrlist() = default;
};

template <class T>
class thingptrlist : public anythingptrlist {
public:
    thingptrlist() = default;
    // Refers to the same things, in the same order, owning none of them.
    thingptrlist(const thingptrlist& source);
    // Empties this list, then refers to source's things in order, owning none of them. A
    // list assigned to itself stays as it is.
    thingptrlist& operator=(const thingptrlist& source);
    // Removes every element and detaches the positions still on the list.
    ~thingptrlist() override;

    // Inserts thing before the position (past the end appends) and puts the position on it.
    // False when the position is not this list's or no node can be had; the list is unchanged.
    bool add(nodeptr<T>& position, T* thing);
    // As add, with a node from genericnode<T>::create (false for none); the list takes it over
    // and releases it when refusing it.
    bool insert_node(nodeptr<T>& position, genericnode<T>* node);
    // As add, with a copy of source owned by its node.
    bool add_copy(nodeptr<T>& position, const T& source);
    // As add, with a T made from args and owned by its node.
    template <class... Args>
    bool add_new(nodeptr<T>& position, Args&&... args);

    // Removes the element at the position and moves the position to the next one. A position
    // past the end, or on an element already removed, is only moved on. False for a position
    // of another list.
    bool remove(nodeptr<T>& position);
    // As remove, but the element is handed to the caller, who owns it from then on (null for a
    // position on no element). Lists that own their elements use it to keep one alive elsewhere.
    T* take(nodeptr<T>& position);
    void clear();

    // Make the position one of this list's, on its first or last element (past the end when
    // the list is empty).
    void get_first(nodeptr<T>& position);
    void get_last(nodeptr<T>& position);
    // The thing at the position, also when it has been removed meanwhile; null past the end
    // and for a position of another list.
    T* get(const nodeptr<T>& position) const;
    // To the next valid element, or past the end after the last one. False past the end.
    bool increment(nodeptr<T>& position);
    // To the nearest valid element before the position (the last one from past the end).
    // False when there is none; the position stays.
    bool decrement(nodeptr<T>& position);
    class lockedwalk;
    // The valid elements in order, for a range-for that holds the lock until it ends.
    lockedwalk locked() const { return lockedwalk(*this); }
    // Calls visit for every valid element in order under one hold of the lock; a visit that
    // returns false ends the walk.
    template <class Visit>
    void for_each(Visit visit) const;
    // The number of valid elements.
    int count() const;
    // Changes whenever an element is added or removed; no two lists ever share a value, so a
    // record made from one list is known stale for any other.
    std::uint64_t get_version() const { return m_version.load(std::memory_order_relaxed); }
    // Warns when the first or last element is one that has been removed.
    void check_node_ptrs() const;

    void lock() const { m_lock.lock(); }
    void unlock() const { m_lock.unlock(); }

private:
    friend class nodeptr<T>;

    bool is_own(const nodeptr<T>& position, const char* operation) const;
    // check_node_ptrs for a caller holding the lock.
    void check_ends() const;
    // Caller holds the lock and has checked the position.
    void link_before(nodeptr<T>& position, genericnode<T>* node);

    void bump_version() { m_version.store(next_list_version(), std::memory_order_relaxed); }

    genericnode<T>* m_first = nullptr;
    genericnode<T>* m_last = nullptr;
    std::atomic<std::uint64_t> m_version{next_list_version()};
    nodeptr<T>* m_positions = nullptr;  // every position of this list, for detaching
    mutable platform::recursive_lock m_lock;
};

template <class T>
class thingptrlist<T>::lockedwalk {
public:
    class iterator {
    public:
        explicit iterator(genericnode<T>* node) : m_node(node) { hold(); }
        iterator(const iterator&) = delete;
        iterator& operator=(const iterator&) = delete;
        ~iterator() { let_go(); }

        T& operator*() const { return *m_node->thing; }
        iterator& operator++() {
            genericnode<T>* next = m_node->next;
            while (next != nullptr && !next->valid)
                next = next->next;
            let_go();
            m_node = next;
            hold();
            return *this;
        }
        bool operator!=(const iterator& other) const { return m_node != other.m_node; }

    private:
        // The reference keeps the node, and so its way on, alive should the body remove it.
        void hold() {
            if (m_node != nullptr)
                m_node->add_reference();
        }
        void let_go() {
            if (m_node != nullptr)
                m_node->release();
        }

        genericnode<T>* m_node;
    };

    explicit lockedwalk(const thingptrlist& list) : m_list(list), m_guard(list.m_lock) {}
    lockedwalk(const lockedwalk&) = delete;
    lockedwalk& operator=(const lockedwalk&) = delete;

    iterator begin() const { return iterator(m_list.m_first); }
    iterator end() const { return iterator(nullptr); }

private:
    const thingptrlist& m_list;
    std::lock_guard<platform::recursive_lock> m_guard;
};

// The list's things in order, copied under one hold of its lock: for work that must not hold
// the lock, or that changes the list as it goes.
template <class T>
std::vector<T*> snapshot(const thingptrlist<T>& list) {
    std::vector<T*> things;
    for (T& thing : list.locked())
        things.push_back(&thing);
    return things;
}

template <class T>
thingptrlist<T>::thingptrlist(const thingptrlist& source) {
    std::lock_guard guard(source.m_lock);
    nodeptr<T> end;
    get_first(end);
    for (genericnode<T>* node = source.m_first; node != nullptr; node = node->next)
        if (add(end, node->thing))
            increment(end);
}

template <class T>
thingptrlist<T>& thingptrlist<T>::operator=(const thingptrlist& source) {
    if (this == &source)
        return *this;
    // Taken out under the source's lock alone: holding two list locks at once invites
    // lock-order deadlocks.
    std::vector<T*> things;
    {
        std::lock_guard guard(source.m_lock);
        for (genericnode<T>* node = source.m_first; node != nullptr; node = node->next)
            things.push_back(node->thing);
    }
    nodeptr<T> end;
    std::lock_guard guard(m_lock);
    clear();
    get_first(end);
    for (T* thing : things)
        if (add(end, thing))
            increment(end);
    return *this;
}

template <class T>
thingptrlist<T>::~thingptrlist() {
    std::lock_guard guard(m_lock);
    clear();
    while (m_positions != nullptr)
        m_positions->detach();
}

template <class T>
bool thingptrlist<T>::add(nodeptr<T>& position, T* thing) {
    std::lock_guard guard(m_lock);
    if (!is_own(position, "thingptrlist::add"))
        return false;
    genericnode<T>* node = genericnode<T>::create(thing, false);
    if (node == nullptr)
        return false;
    link_before(position, node);
    return true;
}

template <class T>
bool thingptrlist<T>::insert_node(nodeptr<T>& position, genericnode<T>* node) {
    if (node == nullptr)
        return false;
    std::lock_guard guard(m_lock);
    if (!is_own(position, "thingptrlist::add")) {
        node->release();
        return false;
    }
    link_before(position, node);
    return true;
}

template <class T>
bool thingptrlist<T>::add_copy(nodeptr<T>& position, const T& source) {
    return add_new(position, source);
}

template <class T>
template <class... Args>
bool thingptrlist<T>::add_new(nodeptr<T>& position, Args&&... args) {
    std::lock_guard guard(m_lock);
    // Checked before anything is made, so a refused element costs nothing and leaks nothing.
    if (!is_own(position, "thingptrlist::add"))
        return false;
    genericnode<T>* node = genericnode<T>::create(nullptr, true);
    if (node == nullptr)
        return false;
    node->thing = new (std::nothrow) T(std::forward<Args>(args)...);
    if (node->thing == nullptr) {
        write_log("thingptrlist::add - Error: out of system memory.  Node not added.\n");
        node->release();
        return false;
    }
    link_before(position, node);
    return true;
}

template <class T>
T* thingptrlist<T>::take(nodeptr<T>& position) {
    std::lock_guard guard(m_lock);
    genericnode<T>* node = is_own(position, "thingptrlist::take") ? position.m_node : nullptr;
    if (node == nullptr || !node->valid)
        return nullptr;
    T* thing = node->thing;
    node->owns_thing = false;
    remove(position);
    return thing;
}

template <class T>
bool thingptrlist<T>::remove(nodeptr<T>& position) {
    std::lock_guard guard(m_lock);
    if (!is_own(position, "thingptrlist::remove"))
        return false;
    check_node_ptrs();
    genericnode<T>* node = position.m_node;
    if (node == nullptr)
        return true;
    if (!node->valid) {
        // Someone else removed what this position stood on: the caller's element is gone
        // already, and the next one is not the caller's to remove unseen.
        position.point_to(node->next);
        return true;
    }
    (node->prev != nullptr ? node->prev->next : m_first) = node->next;
    (node->next != nullptr ? node->next->prev : m_last) = node->prev;
    node->valid = false;
    bump_version();
    // The removed node keeps its links so positions on it can step off; now that no valid
    // node links to it, those links keep its neighbours alive.
    if (node->prev != nullptr)
        node->prev->add_reference();
    if (node->next != nullptr)
        node->next->add_reference();
    position.point_to(node->next);
    node->release();
    return true;
}

template <class T>
void thingptrlist<T>::clear() {
    std::lock_guard guard(m_lock);
    nodeptr<T> position;
    get_first(position);
    while (!position.is_end())
        remove(position);
}

template <class T>
void thingptrlist<T>::get_first(nodeptr<T>& position) {
    // Joined before this lock is taken: leaving another list takes that list's lock, and
    // holding two list locks at once would invite lock-order deadlocks.
    position.join(this);
    std::lock_guard guard(m_lock);
    position.point_to(m_first);
}

template <class T>
void thingptrlist<T>::get_last(nodeptr<T>& position) {
    position.join(this);
    std::lock_guard guard(m_lock);
    position.point_to(m_last);
}

template <class T>
T* thingptrlist<T>::get(const nodeptr<T>& position) const {
    std::lock_guard guard(m_lock);
    check_ends();
    if (!is_own(position, "thingptrlist::get"))
        return nullptr;
    return position.m_node != nullptr ? position.m_node->thing : nullptr;
}

template <class T>
bool thingptrlist<T>::increment(nodeptr<T>& position) {
    std::lock_guard guard(m_lock);
    if (!is_own(position, "thingptrlist::increment"))
        return false;
    genericnode<T>* node = position.m_node;
    if (node == nullptr)
        return false;
    if (!node->valid)
        write_log("thingptrlist::increment - Warning: invalid node problem.\n");
    // As point_to, without taking the lock again: every walk of every list comes through here.
    genericnode<T>* next = node->next;
    while (next != nullptr && !next->valid)
        next = next->next;
    position.set_node(next);
    return true;
}

template <class T>
bool thingptrlist<T>::decrement(nodeptr<T>& position) {
    std::lock_guard guard(m_lock);
    if (!is_own(position, "thingptrlist::decrement"))
        return false;
    genericnode<T>* before = position.m_node != nullptr ? position.m_node->prev : m_last;
    while (before != nullptr && !before->valid)
        before = before->prev;
    if (before == nullptr)
        return false;
    position.point_to(before);
    return true;
}

template <class T>
template <class Visit>
void thingptrlist<T>::for_each(Visit visit) const {
    for (T& thing : locked()) {
        if constexpr (std::is_same_v<decltype(visit(thing)), bool>) {
            if (!visit(thing))
                return;
        } else {
            visit(thing);
        }
    }
}

template <class T>
int thingptrlist<T>::count() const {
    std::lock_guard guard(m_lock);
    int elements = 0;
    for (genericnode<T>* node = m_first; node != nullptr; node = node->next)
        ++elements;
    return elements;
}

template <class T>
void thingptrlist<T>::check_node_ptrs() const {
    std::lock_guard guard(m_lock);
    check_ends();
}

template <class T>
void thingptrlist<T>::check_ends() const {
    if (m_first != nullptr && !m_first->valid)
        write_log("thingptrlist<nodetype>::check_node_ptrs - Warning: m_first is on an invalid node!\n");
    if (m_last != nullptr && !m_last->valid)
        write_log("thingptrlist<nodetype>::check_node_ptrs - Warning: m_last is on an invalid node!\n");
}

template <class T>
bool thingptrlist<T>::is_own(const nodeptr<T>& position, const char* operation) const {
    if (position.m_list == this)
        return true;
    write_log("%s - Error: attempting to work with incorrect list or nodeptr.\n", operation);
    return false;
}

template <class T>
void thingptrlist<T>::link_before(nodeptr<T>& position, genericnode<T>* node) {
    check_node_ptrs();
    // A position on a removed node inserts before the next valid one.
    if (position.m_node != nullptr && !position.m_node->valid)
        position.point_to(position.m_node->next);
    genericnode<T>* next = position.m_node;
    // Taken from the neighbour, not remembered by the position: another position may have
    // inserted before the same node since this one was placed.
    genericnode<T>* prev = next != nullptr ? next->prev : m_last;
    node->prev = prev;
    node->next = next;
    (prev != nullptr ? prev->next : m_first) = node;
    (next != nullptr ? next->prev : m_last) = node;
    bump_version();
    position.point_to(node);
}

// Adds thing after the last element or before the first; false as add.
template <class T>
bool append(thingptrlist<T>& list, T* thing) {
    nodeptr<T> end;
    list.get_last(end);
    list.increment(end);
    return list.add(end, thing);
}

template <class T>
bool prepend(thingptrlist<T>& list, T* thing) {
    nodeptr<T> front;
    list.get_first(front);
    return list.add(front, thing);
}
