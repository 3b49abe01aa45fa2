/*
 * Plays the background music from a worker thread that alternates between taking its queued
 * messages and looking at the current track. Loading opens the first track, a play message starts
 * it, and each later pass may close an ended track or begin the next. The player's flags carry the
 * state from pass to pass. After a failure they turn its steps into no-ops, while the loop runs on
 * until it is told to stop.
 */
#include "musicthread.h"

#include "audio/music.h"
#include "audio/musicwrapper.h"
#include "foundation/globals.h"
#include "foundation/log.h"
#include "foundation/settings.h"
#include "foundation/thread.h"
#include "foundation/timer.h"
#include "foundation/workerloop.h"
#include "game/mainsettings.h"
#include "platform/sync.h"

#include <string>

namespace {

// The wait between passes, so a track's end is noticed up to about 200 ms late and the pause can
// overrun by as much.
constexpr std::uint32_t poll_ms = 200;

class musicplayer {
public:
    void load() {
        const std::string audio =
            theGlobals.theSettings->get_string(GAME_SETTINGS_FILE, "settings files", "audio").value_or("");
        musicwrapper& wrapper = *theGlobals.theMusicWrapper;
        m_ok = wrapper.load_tracks(*theGlobals.theSettings, audio.c_str());
        // With no tracks there is nothing to play: the thread idles until it is stopped.
        m_hasTracks = wrapper.get_num_tracks() > 0;
        if (m_ok && m_hasTracks && !theGlobals.theMusic->initialize(wrapper.get_track(0))) {
            write_log("music_thread - Failed to load streaming sounds\n");
            m_ok = false;
        }
        write_log(m_ok ? "music_thread - no problems loading the music.\n"
                       : "music_thread - Problems occoured while loading the music.\n");
    }

    void play() {
        if (!m_ok || !m_hasTracks)
            return;
        music& track = *theGlobals.theMusic;
        track.set_continuous(true);
        if (!track.play()) {
            write_log("music_thread() Error playing background music.\n");
            m_ok = false;
        }
        // Until this is set, follow_tracks would take the silence before TM_PLAY for the end of a
        // track.
        m_started = true;
    }

    // Between tracks: the ended one is closed at once, the next begins after the pause.
    void follow_tracks() {
        music& track = *theGlobals.theMusic;
        if (!m_ok || !m_started || !track.get_continuous() || track.is_playing())
            return;
        const std::uint32_t now = theGlobals.theTimer->get_time();
        if (!m_waiting) {
            track.close();
            // close forgets the continuous flag; the pause belongs to continuous play.
            track.set_continuous(true);
            m_waitStart = now;
            // Unsigned subtraction keeps the pause right when the clock wraps: from 4294967000 to
            // 4704 is 5000 ms, not yet over, and at 4705 the next track starts.
            m_waiting = true;
        } else if (now - m_waitStart > MUSIC_PAUSE_MS) {
            const int index = theGlobals.theMusicWrapper->next_track();
            // A track must be opened before it can play. If either step fails, the music ends for
            // good; no other track is tried.
            if (!track.initialize(theGlobals.theMusicWrapper->get_track(index)) || !track.play()) {
                write_log("music_thread() Error playing soundtrack: %i", index);
                m_ok = false;
            }
            m_waiting = false;
        }
    }

private:
    bool m_ok = true;
    bool m_hasTracks = false;
    bool m_started = false;
    bool m_waiting = false;
    std::uint32_t m_waitStart = 0;
};

} // namespace

void music_thread(void* argument) {
    auto& queue = *static_cast<threadmsgqueue*>(argument);
    platform::event* done = thread_procedure_start(queue);
    if (done == nullptr)
        return;
    musicplayer player;
    player.load();
    // A player that failed goes on taking its messages, so the queue stays short until TM_STOP.
    while (!take_messages(queue, [&player](const threadmsg& message) {
        if (message.get_id() == TM_PLAY)
            player.play();
    })) {
        player.follow_tracks();
        queue.wait_stop(poll_ms);
    }
    // Close before signalling: whoever waits for this event may free the globals next.
    theGlobals.theMusic->close();
    done->set();
}
