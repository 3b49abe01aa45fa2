/*
 * Builds and copies trees of settings held in singly linked lists: the list owns its head, each
 * node owns the next, and m_tail lets append work without a walk. Copying a list node assigns its
 * children list in turn, so a copy recurses through the whole depth. Methods that hold the global
 * lock call others that take it again, as clear does with remove_first, so the lock must let its
 * owner re-enter.
 */
#include "foundation/settinglist.h"

#include "foundation/globallock.h"
#include "foundation/settingnode.h"

namespace {

// A copy of node with everything it owns, or null for a kind this tree does not know.
std::unique_ptr<settingnode> copy_node(const settingnode& node) {
    // The casts below rely on kind() matching the node's real class.
    switch (node.kind()) {
    case ST_NODE:
        return std::make_unique<settingnode>(node.name());
    case ST_LIST: {
        auto list = std::make_unique<settinglistnode>(node.name());
        list->children() = static_cast<const settinglistnode&>(node).children();
        return list;
    }
    case ST_STRING:
        return std::make_unique<stringsettingnode>(node.name(), static_cast<const stringsettingnode&>(node).value());
    case ST_INT:
        return std::make_unique<intsettingnode>(node.name(), static_cast<const intsettingnode&>(node).value());
    case ST_DOUBLE:
        return std::make_unique<doublesettingnode>(node.name(), static_cast<const doublesettingnode&>(node).value());
    default:
        return nullptr;
    }
}

} // namespace

settinglist::settinglist() = default;

settinglist::~settinglist() { clear(); }

settinglist& settinglist::operator=(const settinglist& other) {
    // Without this test, clear() would delete the nodes about to be copied.
    if (this == &other)
        return *this;
    global_lock_guard guard;
    clear();
    for (const settingnode* node = other.m_head.get(); node != nullptr; node = node->next()) {
        if (auto copy = copy_node(*node))
            append(std::move(copy));
    }
    return *this;
}

void settinglist::append(std::unique_ptr<settingnode> node) {
    if (node == nullptr)
        return;
    global_lock_guard guard;
    settingnode* added = node.get();
    if (m_tail == nullptr)
        m_head = std::move(node);
    else
        m_tail->m_next = std::move(node);
    m_tail = added;
}

template <class Node, class... Args>
Node* settinglist::add(Args&&... args) {
    auto node = std::make_unique<Node>(std::forward<Args>(args)...);
    Node* added = node.get();
    append(std::move(node));
    return added;
}

settinglistnode* settinglist::add_list(std::string_view name, const settinglist* children) {
    auto node = std::make_unique<settinglistnode>(name);
    // The children are copied before the node is linked, so a lookup from another thread does not
    // find it half filled.
    if (children != nullptr)
        node->children() = *children;
    settinglistnode* added = node.get();
    append(std::move(node));
    return added;
}

stringsettingnode* settinglist::add_string(std::string_view name, std::string_view text) {
    return add<stringsettingnode>(name, text);
}

intsettingnode* settinglist::add_int(std::string_view name, std::int32_t value) {
    return add<intsettingnode>(name, value);
}

doublesettingnode* settinglist::add_double(std::string_view name, double value) {
    return add<doublesettingnode>(name, value);
}

// The guard ends with the call, so a caller that shares the list must itself hold the global lock
// while it uses the node.
settingnode* settinglist::find(std::string_view name) const {
    global_lock_guard guard;
    for (settingnode* node = m_head.get(); node != nullptr; node = node->next()) {
        if (node->name() == name)
            return node;
    }
    return nullptr;
}

settingnode* settinglist::first() const {
    global_lock_guard guard;
    return m_head.get();
}

bool settinglist::remove_first() {
    global_lock_guard guard;
    if (m_head == nullptr)
        return false;
    std::unique_ptr<settingnode> old = std::move(m_head);
    // Moving m_next out leaves the old node owning nothing, so its deletion does not take the rest
    // of the list along.
    m_head = std::move(old->m_next);
    // append takes a null m_tail to mean an empty list, so it must not keep pointing at the
    // removed node.
    if (m_head == nullptr)
        m_tail = nullptr;
    return true;
}

// One node at a time, so a long list never deletes itself recursively.
void settinglist::clear() {
    global_lock_guard guard;
    while (remove_first()) {
    }
}
