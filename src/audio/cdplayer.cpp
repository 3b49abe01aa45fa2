#include "audio/cdplayer.h"

#include "foundation/log.h"
#include "platform/audio.h"

cdplayer::cdplayer() { set_continuous(); }

void cdplayer::set_continuous() {
    if (!platform::cd_set_play_mode(m_drive, 0))
        write_log("cdplayer::set_continuous() CD audio is not available; drive %c keeps its play mode.\n", m_drive);
}
