/*
 * Passes each control on to the CD drive and keeps the little the class must remember itself: the
 * chosen track, the volume and whether playback is paused. The paused flag decides whether play
 * resumes or starts the chosen track. It is set only once the drive has agreed to pause, but a
 * stop clears it whatever the drive answers.
 */
#include "audio/cdplayer.h"

#include "foundation/log.h"
#include "platform/audio.h"

#include <algorithm>

namespace {

// Values for the drive's play mode; set_continuous passes 0.
constexpr int PLAY_ONCE = 1;
constexpr int PLAY_LOOPED = 2;
constexpr int PLAY_RANDOM = 3;

} // namespace

cdplayer::cdplayer() { set_continuous(); }

// There is no CD audio here; the request is made anyway so a driver with CD audio would
// honour it, and its refusal is no error worth a log line at every start.
void cdplayer::set_continuous() { platform::cd_set_play_mode(m_drive, 0); }

bool cdplayer::play() {
    if (m_paused) {
        if (!platform::cd_set_paused(m_drive, false)) {
            write_log("cdplayer::play() Error unpausing CD track.\n");
            return false;
        }
        // Cleared only after the drive has resumed, so after a refusal the next play tries to
        // resume again.
        m_paused = false;
        return true;
    }
    if (!platform::cd_play(m_drive, m_track)) {
        write_log("cdplayer::play() Error playing CD track.\n");
        return false;
    }
    return true;
}

bool cdplayer::pause() {
    if (m_paused)
        return true;
    if (!platform::cd_set_paused(m_drive, true)) {
        write_log("cdplayer::play() Error unpausing CD track.\n");
        return false;
    }
    m_paused = true;
    return true;
}

bool cdplayer::stop() {
    // Cleared before the drive is asked: even after a failed stop, the next play starts the chosen
    // track instead of resuming.
    m_paused = false;
    if (!platform::cd_stop(m_drive)) {
        write_log("cdplayer::stop() Failed to stop CD playback.\n");
        return false;
    }
    return true;
}

bool cdplayer::eject() {
    if (!platform::cd_eject(m_drive)) {
        write_log("cdplayer::eject() Failed to eject drive.\n");
        return false;
    }
    return true;
}

bool cdplayer::inc_volume(int n) {
    if (n < 0) {
        write_log("cdplayer::inc_volume. Negative value passed in.\n");
        return false;
    }
    // Capping n first keeps the sum from overflowing on a huge n; 200 plus 100 is then held at
    // 255.
    m_volume = std::min(255, m_volume + std::min(n, 255));
    return send_volume("cdplayer::dec_volume() Failed to set playback volume.\n");
}

bool cdplayer::dec_volume(int n) {
    if (n < 0) {
        write_log("cdplayer::dec_volume. Negative value passed in.\n");
        return false;
    }
    m_volume = std::max(0, m_volume - std::min(n, 255));
    return send_volume("cdplayer::dec_volume() Failed to set playback volume.\n");
}

bool cdplayer::set_volume(int volume) {
    // Stored before the drive is asked, so get_volume reports the requested volume even when the
    // drive refuses it.
    m_volume = std::clamp(volume, 0, 255);
    return send_volume("cdplayer::set_volume() Failed to set playback volume.\n");
}

bool cdplayer::send_volume(const char* failure) {
    if (platform::cd_set_volume(m_drive, m_volume))
        return true;
    write_log("%s", failure);
    return false;
}

int cdplayer::get_track() const { return platform::cd_current_track(m_drive); }

bool cdplayer::set_track(int track) {
    const int count = platform::cd_track_count(m_drive);
    // A count of 0 is taken as the drive failing to answer, and is logged apart from a track out
    // of range.
    if (count == 0) {
        write_log("cdplayer::set_track() Error getting number of tracks from drive %c\n", m_drive);
        return false;
    }
    if (track < 1 || track > count) {
        write_log("cdplayer::set_track() Invalid track value passed in: %i\n", track);
        return false;
    }
    // Nothing is sent to the drive yet. While paused, the next play still resumes the old track;
    // the new one starts with the play after it, or after a stop.
    m_track = track;
    return true;
}

// The three mode setters return a refusal without logging it.
bool cdplayer::set_looped() { return platform::cd_set_play_mode(m_drive, PLAY_LOOPED); }

bool cdplayer::set_once() { return platform::cd_set_play_mode(m_drive, PLAY_ONCE); }

bool cdplayer::set_random() { return platform::cd_set_play_mode(m_drive, PLAY_RANDOM); }
