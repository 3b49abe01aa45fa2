#include "game/minimapthread.h"

#include "foundation/globallock.h"
#include "foundation/globals.h"
#include "foundation/thingptrlist.h"
#include "foundation/thread.h"
#include "foundation/workerloop.h"
#include "game/minimapsweep.h"
#include "interface/gameinterface.h"
#include "platform/clock.h"
#include "platform/sync.h"
#include "world/map.h"
#include "world/mission.h"
#include "world/player.h"
#include "world/unit.h"

namespace {

// The thread gives way after this many steps, and rests a little after each sweep so that a
// small unit list does not keep a processor busy.
constexpr int steps_per_yield = 51;
constexpr std::uint32_t sweep_rest_ms = 2;
// How often it looks again whether its last picture has been shown.
constexpr std::uint32_t unseen_rest_ms = 20;

} // namespace

minimapworker::minimapworker(int width, int height, minimapsweep& out) : m_out(out) { m_picture.create(width, height); }

bool minimapworker::step() {
    // The units are read under the global lock, as the main loop changes them under it.
    global_lock_guard guard;
    thingptrlist<unit>* units = theGlobals.theUnitList;
    if (units == nullptr)
        return false;
    const unit* current = m_pastEnd ? nullptr : units->get(m_at);
    if (current == nullptr) {
        begin_sweep();
        return true;
    }
    draw_unit(*current);
    m_pastEnd = !units->increment(m_at);
    return false;
}

void minimapworker::begin_sweep() {
    m_out.publish(m_picture);
    if (theGlobals.theMission != nullptr)
        theGlobals.theMission->draw_preview(m_picture, 0, 0);
    theGlobals.theUnitList->get_first(m_at);
    m_pastEnd = theGlobals.theUnitList->get(m_at) == nullptr;
}

void minimapworker::draw_unit(const unit& shown) {
    mission* world = theGlobals.theMission;
    // The fallen stay in the unit list a while as bodies and ruins; they hold nothing.
    const bool fallen = shown.get_state() == US_DYING || shown.get_state() == US_DEAD;
    if (world == nullptr || fallen || !shown.is_visible_to(theGlobals.theLocalPlayer.load()))
        return;
    const map& ground = world->get_map();
    const int map_width = ground.get_pixel_width();
    const int map_height = ground.get_pixel_height();
    const player* owner = world->get_player(shown.get_owner());
    if (map_width <= 0 || map_height <= 0 || owner == nullptr)
        return;
    const int px = static_cast<int>(shown.get_x() * static_cast<float>(m_picture.get_width()) /
                                    static_cast<float>(map_width));
    const int py = static_cast<int>(shown.get_y() * static_cast<float>(m_picture.get_height()) /
                                    static_cast<float>(map_height));
    const rgb colour = owner->get_color();
    // A unit on the map's right or bottom edge lands just off the picture: only the pixels on
    // it are drawn.
    for (const int y : {py - 1, py}) {
        for (const int x : {px - 1, px}) {
            if (x >= 0 && y >= 0 && x < m_picture.get_width() && y < m_picture.get_height())
                m_picture.set_pixel(x, y, colour);
        }
    }
}

void minimap_thread(void* argument) {
    auto& queue = *static_cast<threadmsgqueue*>(argument);
    platform::event* done = thread_procedure_start(queue);
    if (done == nullptr)
        return;
    // The sweeps' destination is posted right after the start; nothing is drawn before it.
    minimapsweep* out = nullptr;
    threadmsg message;
    bool stopped = false;
    while (out == nullptr && !stopped) {
        stopped = !queue.get(message);
        if (message.get_id() == TM_STUFF)
            message.read(out);
    }
    if (!stopped) {
        bitmap& shown = theGlobals.theInterface->get_minimap_surface();
        minimapworker worker(shown.get_width(), shown.get_height(), *out);
        for (int steps = 1; !take_messages(queue); ++steps) {
            if (worker.step()) {
                // While no frame shows the minimap (a server's game window that no one sees
                // draws none), the next sweep would only replace a picture no one took.
                bool ending = queue.wait_stop(sweep_rest_ms);
                while (!ending && out->unseen())
                    ending = queue.wait_stop(unseen_rest_ms);
            } else if (steps % steps_per_yield == 0) {
                platform::sleep_ms(0);
            }
        }
    }
    done->set();
}
