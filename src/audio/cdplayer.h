#pragma once
// The CD drive's audio. Only the play mode is ever set, and there is no CD audio on this
// system, so the player records that in the log and goes on without it.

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
