#pragma once
// The CD drive's audio. The game only ever sets its play mode.

class cdplayer {
public:
    // Drive 'e', set to play its tracks continuously.
    cdplayer();
    cdplayer(const cdplayer&) = delete;
    cdplayer& operator=(const cdplayer&) = delete;

    // Asks the drive to play on from track to track, whether sound is on or not.
    void set_continuous();

private:
    char m_drive = 'e';
};
