#pragma once
// Finds the netsock that owns a socket handle, so that a socket event, which names only
// the handle, reaches its object. Shared by every thread; each step takes the global lock.

#include <forward_list>

class netsock;

class netsocklist {
public:
    netsocklist() = default;
    ~netsocklist();
    netsocklist(const netsocklist&) = delete;
    netsocklist& operator=(const netsocklist&) = delete;

    void add(int socket, netsock* owner);
    // The owner of the newest entry for the handle, null when none.
    netsock* find(int socket) const;
    // Moves the owner's entry to a new handle; false when the owner has no entry.
    bool change_entry(const netsock* owner, int socket);
    bool remove(const netsock* owner);
    void clear();

private:
    struct entry {
        int socket;
        netsock* owner;
    };
    std::forward_list<entry> m_entries;
};
