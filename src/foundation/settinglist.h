#pragma once
// A singly linked list of settings nodes that owns them. New nodes go at the tail; lookups
// walk from the head, compare names exactly (case matters) and the first match wins. Every
// step takes the global lock, so loaders on several threads can share one tree.

#include <cstdint>
#include <memory>
#include <string_view>

class settingnode;
class settinglistnode;
class stringsettingnode;
class intsettingnode;
class doublesettingnode;

class settinglist {
public:
    settinglist();
    ~settinglist();
    settinglist(const settinglist&) = delete;
    // Replaces this list's nodes by a deep copy of other's, in order. Nodes of an unknown
    // kind are left out.
    settinglist& operator=(const settinglist& other);

    void append(std::unique_ptr<settingnode> node);
    // A new list node holding a copy of children (empty when children is null).
    settinglistnode* add_list(std::string_view name, const settinglist* children);
    stringsettingnode* add_string(std::string_view name, std::string_view text);
    intsettingnode* add_int(std::string_view name, std::int32_t value);
    doublesettingnode* add_double(std::string_view name, double value);

    // The first node of that name, or null.
    settingnode* find(std::string_view name) const;
    // The head, to walk the list with settingnode::next under the global lock.
    settingnode* first() const;
    // Unlinks and deletes the head; false when the list is empty.
    bool remove_first();
    void clear();

private:
    template <class Node, class... Args>
    Node* add(Args&&... args);

    std::unique_ptr<settingnode> m_head;
    settingnode* m_tail = nullptr;
};
