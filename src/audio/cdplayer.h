#pragma once
// The CD drive's audio. The game only ever sets its play mode; the other controls are there
// for the editor's tools. Each one asks the drive and reports what the drive answered: where
// there is no CD audio every request fails (logged) and nothing plays.

class cdplayer {
public:
    // Drive 'e', set to play its tracks continuously.
    cdplayer();
    cdplayer(const cdplayer&) = delete;
    cdplayer& operator=(const cdplayer&) = delete;

    // Asks the drive to play on from track to track, whether sound is on or not.
    void set_continuous();

    // Resumes a paused track, otherwise plays the current track.
    bool play();
    bool pause();
    bool stop();
    bool eject();
    // The volume (0 .. 255) moves by n, or is set, held within its range, and goes to the
    // drive. A negative n is refused (logged) and changes nothing.
    bool inc_volume(int n);
    bool dec_volume(int n);
    bool set_volume(int volume);
    int get_volume() const { return m_volume; }
    // The track the drive is playing; 0 when it cannot tell.
    int get_track() const;
    // Becomes the track to play when the drive has it (1 .. its track count); otherwise
    // logged and kept.
    bool set_track(int track);
    int get_selected_track() const { return m_track; }
    // Play modes: the same track over, each track once, tracks in random order.
    bool set_looped();
    bool set_once();
    bool set_random();

private:
    bool send_volume(const char* failure);

    char m_drive = 'e';
    int m_track = 1;
    int m_volume = 255;
    bool m_paused = false;
};
