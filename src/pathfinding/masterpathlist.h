#pragma once
// A chain of path lists, newest first, linked through the lists' own chain links. The chain
// owns its lists and deletes them (back into thePathListPool) when cleared or destroyed.

class pathlist;
class pathnode;

class masterpathlist {
public:
    masterpathlist() = default;
    ~masterpathlist();
    masterpathlist(const masterpathlist&) = delete;
    masterpathlist& operator=(const masterpathlist&) = delete;

    // Puts the list, which the chain then owns, in front. False (logged) for null.
    bool add(pathlist* list);
    // Puts a new list in front holding one new cell at the cell's x and y. False (logged) when
    // the list or the cell cannot be made.
    bool add(const pathnode& cell);
    // Deletes every list of the chain, the first first.
    void clear();

    pathlist* get_head() const { return m_head; }

private:
    pathlist* m_head = nullptr;
};
