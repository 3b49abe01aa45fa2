/*
 * Passes pictures between two threads by copying them under one mutex; a newer picture replaces
 * one not yet shown.
 */
#include "game/minimapsweep.h"

void minimapsweep::publish(const bitmap& finished) {
    std::lock_guard guard(m_mutex);
    // The result of the copy becomes the flag, so a failed copy leaves nothing to show.
    m_fresh = m_picture.copy_from(finished);
}

bool minimapsweep::show(bitmap& target) {
    std::lock_guard guard(m_mutex);
    if (!m_fresh)
        return false;
    // Cleared before drawing, so a picture is tried once even if the blit fails.
    m_fresh = false;
    return m_picture.blit(target, 0, 0);
}

bool minimapsweep::unseen() {
    std::lock_guard guard(m_mutex);
    return m_fresh;
}
