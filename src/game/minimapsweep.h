#pragma once
// Hands the minimap thread's finished picture to the main thread, which shows it in the
// interface's minimap between frames: the two never touch the same pixels at once.

#include "graphics/bitmap.h"

#include <mutex>

class minimapsweep {
public:
    // Minimap thread: keeps a copy of the finished picture.
    void publish(const bitmap& finished);
    // Main thread: draws the newest finished picture into target at (0, 0); false when none
    // has come since the last call.
    bool show(bitmap& target);
    // Minimap thread: whether the last finished picture is still waiting to be shown.
    bool unseen();

private:
    std::mutex m_mutex;
    bitmap m_picture;
    bool m_fresh = false;
};
