/*
 * Draws the loading screen from a thread of its own until it is told to stop. The pictures are
 * loaded first; the window and the back buffer arrive in a TM_STUFF message, and until then the
 * passes draw nothing. Each pass takes the messages, draws a frame if the window can be seen, and
 * waits.
 */
#include "gameloadingscreen.h"

#include "foundation/globals.h"
#include "foundation/log.h"
#include "foundation/settings.h"
#include "foundation/thread.h"
#include "foundation/workerloop.h"
#include "game/loadingscreen.h"
#include "graphics/bitmap.h"
#include "graphics/ddrawwrapper.h"
#include "graphics/sprite.h"
#include "platform/clock.h"
#include "platform/sync.h"
#include "platform/window.h"
#include "server.h"
#include "world/datafiles.h"

#include <cstdint>
#include <optional>
#include <string>

namespace {

constexpr std::uint32_t frame_ms = 20;

struct screenart {
    bitmap background;
    sprite animation;
};

// False, logged, when a key is missing: the screen then shows nothing.
bool load_art(screenart& art) {
    const settings* store = world_settings();
    const char* section = "loading screen";
    std::optional<std::string> background;
    std::optional<std::string> animation;
    std::optional<std::int32_t> frames, fps, x, y;
    // Without a store the values stay empty, and the check below reports that like a missing key.
    if (store != nullptr) {
        background = store->get_string(GAME_SETTINGS_FILE, section, "background image");
        animation = store->get_string(GAME_SETTINGS_FILE, section, "loading animation");
        frames = store->get_int(GAME_SETTINGS_FILE, section, "LA num frames");
        fps = store->get_int(GAME_SETTINGS_FILE, section, "LA fps");
        x = store->get_int(GAME_SETTINGS_FILE, section, "LA location X");
        y = store->get_int(GAME_SETTINGS_FILE, section, "LA location Y");
    }
    if (!background || !animation || !frames || !fps || !x || !y) {
        write_log("loading_screen_thread - Error: settings for the loading screen were not found\n");
        return false;
    }
    art.background.load(*background);
    art.animation.load(*animation);
    art.animation.set_num_frames(*frames);
    art.animation.set_fps(*fps);
    art.animation.set_loops(-1);
    art.animation.set_position(*x, *y);
    return true;
}

struct screenstate {
    platform::window* window = nullptr;
    bitmap screen;
};

// Other messages and incomplete ones leave the state as it was. The window is borrowed, so the
// sender must end this thread before destroying it.
void take_stuff(const threadmsg& message, screenstate& state) {
    if (message.get_id() != TM_STUFF)
        return;
    loadingscreenstuff stuff;
    if (!message.read(stuff) || stuff.window == nullptr || stuff.screen == nullptr) {
        write_log("loading_screen_thread - Error: TM_STUFF, missing contents.\n");
        return;
    }
    state.window = stuff.window;
    // Shares the back buffer's surface: the frames go where the display shows them.
    state.screen = *stuff.screen;
}

bool to_be_seen(const platform::window& shown) {
    return !shown.is_hidden() && theGlobals.theServer != nullptr && theGlobals.theServer->is_window_visible();
}

} // namespace

namespace host {

void server_loading_screen_thread(void* argument) {
    auto& queue = *static_cast<threadmsgqueue*>(argument);
    platform::event* done = thread_procedure_start(queue);
    if (done == nullptr)
        return;
    screenart art;
    // Without art the loop still runs, so that the thread takes its messages and ends by the
    // normal stop.
    const bool shows = load_art(art);
    screenstate state;
    std::uint32_t previous = platform::time_ms();
    while (!take_messages(queue, [&state](const threadmsg& message) { take_stuff(message, state); })) {
        const std::uint32_t now = platform::time_ms();
        if (shows && state.window != nullptr && to_be_seen(*state.window)) {
            art.background.blit(state.screen, 0, 0);
            // The unsigned difference stays right when the millisecond count wraps to 0.
            art.animation.draw(state.screen, static_cast<int>(now - previous));
            ddraw.flip(state.window);
        }
        // Moves on in unseen passes too: a window shown again after 5 seconds advances the
        // animation by about 20 ms, not 5000.
        previous = now;
        queue.wait_stop(frame_ms);
    }
    // Only after the last draw, since the game thread uses the same back buffer once this thread
    // has stopped.
    done->set();
}

} // namespace host
