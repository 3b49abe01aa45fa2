/*
 * Links and frees path lists at the head of one chain, so no operation has to search it.
 */
#include "pathfinding/masterpathlist.h"

#include "foundation/log.h"
#include "pathfinding/pathlist.h"
#include "pathfinding/pathnode.h"

// Every list goes, not the first alone: the chain owns them all.
masterpathlist::~masterpathlist() { clear(); }

bool masterpathlist::add(pathlist* list) {
    if (list == nullptr) {
        write_log("masterpathlist::add() Error, NULL pointer passed in.\n");
        return false;
    }
    list->m_prevList = nullptr;
    list->m_nextList = m_head;
    if (m_head != nullptr)
        m_head->m_prevList = list;
    m_head = list;
    return true;
}

bool masterpathlist::add(const pathnode& cell) {
    // The list's own operator new is noexcept, so a failed allocation gives null here instead of
    // throwing.
    pathlist* list = new pathlist;
    if (list == nullptr)
        return false;
    if (!list->add(cell.x, cell.y)) {
        // The list is not in the chain yet, so clear() would never reach it.
        delete list;
        return false;
    }
    return add(list);
}

void masterpathlist::clear() {
    while (m_head != nullptr) {
        pathlist* next = m_head->m_nextList;
        delete m_head;
        m_head = next;
    }
}
