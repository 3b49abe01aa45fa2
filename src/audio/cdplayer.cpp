#include "audio/cdplayer.h"

#include "platform/audio.h"

cdplayer::cdplayer() { set_continuous(); }

// There is no CD audio here; the request is made anyway so a driver with CD audio would
// honour it, and its refusal is no error worth a log line at every start.
void cdplayer::set_continuous() { platform::cd_set_play_mode(m_drive, 0); }
