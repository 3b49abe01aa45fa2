#include "audio/unitsfx.h"

#include "foundation/globals.h"
#include "foundation/resourcebin.h"

#include <cstdlib>

namespace {

// Out-of-range indices give the bin's silent default sound.
sound* sfx(int index) {
    resourcebin<sound>* bin = theGlobals.theSfxBin;
    return bin == nullptr ? nullptr : &(*bin)[index];
}

// Acknowledgements are for the local player alone, and not heard at all over the network.
bool acknowledgement_heard(int owner) {
    return !theGlobals.theNetworkGame && (owner == theGlobals.theLocalPlayer || owner == 0);
}

} // namespace

bool unitsfx::play_selected(int owner, const sound_origin& origin) {
    return play(m_selected, acknowledgement_heard(owner), origin);
}

bool unitsfx::play_confirmation(int owner, const sound_origin& origin) {
    return play(m_confirmation, acknowledgement_heard(owner), origin);
}

bool unitsfx::play_report(int owner, const sound_origin& origin) {
    return play(m_report, acknowledgement_heard(owner), origin);
}

bool unitsfx::play_distress(int owner, const sound_origin& origin) {
    return play(m_distress, acknowledgement_heard(owner), origin);
}

bool unitsfx::play_complete(int owner, const sound_origin& origin) {
    return play(m_complete, acknowledgement_heard(owner), origin);
}

bool unitsfx::play_attack(const sound_origin& origin) { return play(m_attack, true, origin); }

bool unitsfx::is_playing() const {
    // Only the client plays: elsewhere the bin is empty, and nothing is ever playing.
    if (m_lastPlayed < 0 || theGlobals.theBuildMode != buildmode::client)
        return false;
    sound* last = sfx(m_lastPlayed);
    return last != nullptr && last->is_playing();
}

bool unitsfx::play(const std::vector<int>& list, bool heard, const sound_origin& origin) {
    if (is_playing())
        return true;
    if (list.empty())
        return false;
    // The server and the editor pick and remember too, but play nothing.
    m_lastPlayed = list[static_cast<std::size_t>(std::rand()) % list.size()];
    if (!heard || theGlobals.theBuildMode != buildmode::client)
        return true;
    sound* effect = sfx(m_lastPlayed);
    if (effect == nullptr || effect->is_playing())
        return true;
    return effect->play(origin);
}
