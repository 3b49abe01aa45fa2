/*
 * Runs the loading screen's thread and draws its frames. The thread first waits for a message that
 * names the window and the back buffer, then repeatedly reads the shared progress value, draws
 * caption, bar and picture into that buffer and flips it to the window. The loading code steers it
 * through the progress number alone. Messages are taken before each frame, so a stop is noticed
 * before anything more is drawn.
 */
#include "game/loadingscreen.h"

#include "foundation/globals.h"
#include "foundation/log.h"
#include "foundation/settings.h"
#include "foundation/thread.h"
#include "foundation/workerloop.h"
#include "game/mainsettings.h"
#include "graphics/bitmap.h"
#include "graphics/ddrawwrapper.h"
#include "platform/sync.h"
#include "platform/text.h"

#include <optional>
#include <string>

namespace {

constexpr std::uint32_t frame_ms = 20;
constexpr rgb outline_colour = make_rgb(194, 138, 54);
constexpr rgb bar_colour = make_rgb(166, 206, 53);

struct captionrow {
    std::int32_t progress;
    const char* caption;
};

// Rows are found by exact value, so their order does not matter and 2 may stand after 10.
constexpr captionrow captions[] = {
    {1, "Initializing Interface"}, {10, "Loading Graphics"},   {2, "Starting Game"},
    {15, "Loading Mission"},       {45, "Loading Projectiles"}, {55, "Initializing Pathfinding"},
    {70, "Starting AI"},           {90, "Initializing Interface"}, {99, "Cleaning Up"},
};

void draw_caption(bitmap& screen, const char* caption) {
    // There is no caption until a progress value with a row of its own has been seen.
    if (caption == nullptr || !screen.has_surface())
        return;
    platform::text_style style;
    style.face = "Arial";
    style.height = 20;
    style.weight = 500;
    style.colour = 0x00FFFFFF;
    platform::draw_text(*screen.get_surface(), 100, 470, caption, style);
}

void load_background(bitmap& background) {
    std::optional<std::string> file =
        theGlobals.theSettings->get_string(GAME_SETTINGS_FILE, "loading screen", "background image");
    // A missing key is no reason to stop: the background stays without a surface and the bar is
    // drawn on plain black.
    if (!file) {
        write_log("loading_screen_thread - Error: settings for the loading screen were not found\n");
        return;
    }
    background.load(*file);
}

struct screenstate {
    platform::window* window = nullptr;
    bitmap screen;
};

void take_stuff(const threadmsg& message, screenstate& state) {
    loadingscreenstuff stuff;
    if (message.get_id() != TM_STUFF)
        return;
    // An incomplete message leaves the earlier window and screen in use.
    if (!message.read(stuff) || stuff.window == nullptr || stuff.screen == nullptr) {
        write_log("loading_screen_thread - Error: TM_STUFF, missing contents.\n");
        return;
    }
    state.window = stuff.window;
    // Shares the back buffer's surface: the frames go where the display shows them.
    state.screen = *stuff.screen;
}

} // namespace

const char* loading_caption(std::int32_t progress) {
    for (const captionrow& row : captions) {
        // Progress 15 gives "Loading Mission"; 16 matches nothing and gives null.
        if (row.progress == progress)
            return row.caption;
    }
    return nullptr;
}

void draw_loading_frame(bitmap& screen, bitmap& background, std::int32_t progress, const char*& caption) {
    // The captions are string literals, so the caller can keep the pointer from frame to frame.
    if (const char* chosen = loading_caption(progress))
        caption = chosen;
    screen.clear(make_rgb(0, 0, 0));
    draw_caption(screen, caption);
    screen.draw_rect(100, 500, 600, 20, outline_colour);
    screen.draw_rect(101, 501, 599, 19, outline_colour);
    // The bar is 597 pixels wide at 100; at 50 it is 298.5, cut to 298. Progress is not clamped
    // here, so callers keep it within 0 to 100.
    screen.draw_rect_filled(102, 502, static_cast<int>(static_cast<float>(progress) / 100.0f * 597.0f), 17,
                            bar_colour);
    if (background.has_surface())
        background.blit(screen, 65, 130);
}

void loading_screen_thread(void* argument) {
    auto& queue = *static_cast<threadmsgqueue*>(argument);
    platform::event* done = thread_procedure_start(queue);
    if (done == nullptr)
        return;
    bitmap background;
    load_background(background);
    screenstate state;
    const char* caption = nullptr;
    while (!take_messages(queue, [&state](const threadmsg& message) { take_stuff(message, state); })) {
        if (state.window != nullptr) {
            // Progress is read once a frame, so caption and bar agree. A value that is replaced
            // before the next frame is never seen, and its caption is skipped.
            draw_loading_frame(state.screen, background, theGlobals.theLoadingProgress.load(), caption);
            ddraw.flip(state.window);
        }
        queue.wait_stop(frame_ms);
    }
    // Set after the last flip, so whoever waits on it knows that this thread draws no more.
    done->set();
}
