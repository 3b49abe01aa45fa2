#pragma once
// The minimap thread of a running game: sweeps the unit list one unit per step, drawing every
// unit the local player sees as a 2 x 2 dot in its owner's colour over the mission's preview,
// and hands each finished sweep to the main thread. It begins the next sweep only once the
// main thread has shown the last.

#include "foundation/nodeptr.h"
#include "graphics/bitmap.h"

class minimapsweep;
class unit;

class minimapworker {
public:
    // A picture of width x height; finished sweeps go to out.
    minimapworker(int width, int height, minimapsweep& out);
    // One unit, or at the end of a sweep the hand-over and a fresh preview. True when this
    // step began a new sweep.
    bool step();
    bitmap& picture() { return m_picture; }

private:
    void begin_sweep();
    void draw_unit(const unit& shown);

    bitmap m_picture;
    minimapsweep& m_out;
    nodeptr<unit> m_at;
    bool m_pastEnd = true;
};

// TM_STUFF of the minimap thread: the minimapsweep* its sweeps go to (the sender's), posted
// right after the start; the thread waits for it. The picture is the size of the
// interface's minimap.
void minimap_thread(void* queue);
