#pragma once
// The sound effects of a unit type: for each occasion a list of indices into the sound-effect
// bin, one of which is picked at random when the occasion comes. Units copy their template's
// lists. A type never starts an effect over its last one.

#include "audio/sound.h"

#include <vector>

class unitsfx {
public:
    void add_selected(int index) { m_selected.push_back(index); }
    void add_confirmation(int index) { m_confirmation.push_back(index); }
    void add_report(int index) { m_report.push_back(index); }
    void add_distress(int index) { m_distress.push_back(index); }
    void add_complete(int index) { m_complete.push_back(index); }
    void add_attack(int index) { m_attack.push_back(index); }

    void clear_selected() { m_selected.clear(); }
    void clear_report() { m_report.clear(); }
    void clear_distress() { m_distress.clear(); }
    void clear_complete() { m_complete.clear(); }
    void clear_attack() { m_attack.clear(); }

    // Acknowledgements of a unit of the given owner, heard only outside network games and only
    // for the local player's units and those of owner 0. False when the list is empty;
    // otherwise true, or what playing the sound reports.
    bool play_selected(int owner, const sound_origin& origin);
    bool play_confirmation(int owner, const sound_origin& origin);
    bool play_report(int owner, const sound_origin& origin);
    bool play_distress(int owner, const sound_origin& origin);
    bool play_complete(int owner, const sound_origin& origin);
    // Heard for every unit.
    bool play_attack(const sound_origin& origin);

    const std::vector<int>& get_selected() const { return m_selected; }
    const std::vector<int>& get_confirmation() const { return m_confirmation; }
    const std::vector<int>& get_report() const { return m_report; }
    const std::vector<int>& get_distress() const { return m_distress; }
    const std::vector<int>& get_complete() const { return m_complete; }
    const std::vector<int>& get_attack() const { return m_attack; }

    // Whether the effect picked last is still playing.
    bool is_playing() const;

private:
    bool play(const std::vector<int>& list, bool heard, const sound_origin& origin);

    std::vector<int> m_selected;
    std::vector<int> m_confirmation;
    std::vector<int> m_report;
    std::vector<int> m_distress;
    std::vector<int> m_complete;
    std::vector<int> m_attack;
    int m_lastPlayed = -1;  // bin index picked last
};
