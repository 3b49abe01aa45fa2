/*
 * Synthesises the game's sound effects and two pieces of music from code and writes them as WAV
 * files. Small recipes layer tones from play and bursts from noise_burst with mix_into, at start
 * times in seconds; effects() binds them to file names with fixed pitches and seeds.
 * plan_sound_art only queues the writers, so a sound is computed when its writer runs. The queued
 * effect writers refer to entries of the table in effects(), which therefore has to outlive the
 * plan.
 */
#include "datagen/soundart.h"

#include "datagen/synth.h"
#include "datagen/wavfile.h"

#include <array>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace datagen {

namespace {

// --- effect recipes ------------------------------------------------------------------------

// Quick notes one after another.
samples notes(const std::vector<float>& frequencies, float each, wave shape, float volume) {
    samples out;
    float at = 0.0f;
    for (float frequency : frequencies) {
        // A note lasts 1.4 times the step, so it rings on into the next one. With a step of 0.07
        // the first runs to 0.098 while the second starts at 0.07.
        mix_into(out, play({frequency, frequency, each * 1.4f, shape, volume, 0.004f, 6.0f}), at);
        at += each;
    }
    return out;
}

// The order of the two pitches tells the replies apart: a worker's selection rises from 523 to 659
// and the confirmation falls back.
samples blips(float from, float to) { return notes({from, to}, 0.07f, wave::triangle, 0.45f); }

samples clink(float frequency, std::uint32_t seed) {
    samples out = play({frequency, frequency, 0.25f, wave::sine, 0.35f, 0.002f, 14.0f});
    // The overtone is not a whole multiple of the base (880 gives 2376), which makes the ring
    // metallic, and it ends after half the time.
    mix_into(out, play({frequency * 2.7f, frequency * 2.7f, 0.12f, wave::sine, 0.15f, 0.002f, 30.0f}), 0.0f);
    mix_into(out, noise_burst(0.03f, 0.9f, 0.3f, 60.0f, seed), 0.0f);
    return out;
}

// The pitch slides from the first frequency to the second, so passing a lower second one gives the
// falling voice; the death sound uses the widest fall, 300 to 90.
samples grunt(float from, float to, std::uint32_t seed) {
    samples out = play({from, to, 0.2f, wave::saw, 0.45f, 0.01f, 4.0f});
    mix_into(out, noise_burst(0.15f, 0.2f, 0.15f, 10.0f, seed), 0.0f);
    return out;
}

samples pluck(float frequency) {
    samples out = play({frequency, frequency, 0.3f, wave::triangle, 0.45f, 0.002f, 12.0f});
    // An octave above at half the length brightens the start and leaves the plain tone to ring
    // out.
    mix_into(out, play({frequency * 2.0f, frequency * 2.0f, 0.15f, wave::sine, 0.15f, 0.002f, 25.0f}), 0.0f);
    return out;
}

samples chime(float a, float b) {
    samples out = play({a, a, 0.7f, wave::sine, 0.3f, 0.01f, 4.0f});
    // The second tone enters 0.05 later and lasts 0.6, ending at 0.65, so the first, at 0.7, still
    // sets the length.
    mix_into(out, play({b, b, 0.6f, wave::sine, 0.2f, 0.01f, 5.0f}), 0.05f);
    return out;
}

samples fanfare(const std::vector<float>& frequencies) { return notes(frequencies, 0.11f, wave::square, 0.3f); }

// The tone drops to 0.7 of its pitch, 110 to 77 for a building, under a burst of noise for the
// impact.
samples thud(float frequency, std::uint32_t seed) {
    samples out = play({frequency, frequency * 0.7f, 0.25f, wave::sine, 0.7f, 0.002f, 12.0f});
    mix_into(out, noise_burst(0.08f, 0.15f, 0.4f, 30.0f, seed), 0.0f);
    return out;
}

samples bell() {
    samples out;
    for (float partial : {1.0f, 2.5f, 3.76f})
        mix_into(out, play({440.0f * partial, 440.0f * partial, 1.0f, wave::sine, 0.25f / partial, 0.002f, 3.0f}), 0.0f);
    return out;
}

samples chord(const std::vector<float>& frequencies, float seconds) {
    samples out;
    for (float frequency : frequencies)
        mix_into(out, play({frequency, frequency, seconds, wave::sine, 0.16f, 0.08f, 2.0f}), 0.0f);
    return out;
}

samples warning(float high, float low) {
    samples out;
    for (int i = 0; i < 2; ++i) {
        // Two rounds of high and low start at 0, 0.12, 0.24 and 0.36. Each tone lasts 0.1, and the
        // gap of 0.02 keeps four separate beeps even when both pitches are equal, as in the
        // refusal sound.
        mix_into(out, play({high, high, 0.1f, wave::square, 0.3f, 0.003f, 0.0f}), static_cast<float>(i) * 0.24f);
        mix_into(out, play({low, low, 0.1f, wave::square, 0.3f, 0.003f, 0.0f}), static_cast<float>(i) * 0.24f + 0.12f);
    }
    return out;
}

samples hit(float ring, float body, std::uint32_t seed) {
    samples out = noise_burst(0.12f, 0.8f, 0.6f, 30.0f, seed);
    mix_into(out, play({ring, ring, 0.3f, wave::sine, 0.2f, 0.001f, 12.0f}), 0.0f);
    // A body of 0 means no low tone: the sword hits leave it out, while the tower shot adds one
    // falling from 90 to 72.
    if (body > 0.0f)
        mix_into(out, play({body, body * 0.8f, 0.2f, wave::sine, 0.5f, 0.002f, 14.0f}), 0.0f);
    return out;
}

samples twang(float from, float to, std::uint32_t seed) {
    samples out = play({from, to, 0.25f, wave::triangle, 0.45f, 0.001f, 10.0f});
    // The noise comes in 0.02 after the string, so the release is heard first.
    mix_into(out, noise_burst(0.2f, 0.5f, 0.2f, 12.0f, seed), 0.02f);
    return out;
}

samples rustle(std::uint32_t seed) {
    samples out;
    for (int i = 0; i < 3; ++i)
        mix_into(out, noise_burst(0.1f, 0.35f, 0.35f, 20.0f, seed + static_cast<std::uint32_t>(i)),
                 static_cast<float>(i) * 0.08f);
    return out;
}

samples knocks_and_chime() {
    samples out;
    // The knocks start at 0, 0.14 and 0.28. The last one ends at 0.53, so the chime at 0.45
    // overlaps its tail instead of following a pause.
    for (int i = 0; i < 3; ++i)
        mix_into(out, thud(220.0f, 40u + static_cast<std::uint32_t>(i)), static_cast<float>(i) * 0.14f);
    mix_into(out, chime(784.0f, 1046.0f), 0.45f);
    return out;
}

samples horn(float root) {
    samples out = play({root, root, 0.6f, wave::saw, 0.3f, 0.04f, 1.5f});
    // The second voice is a fifth above the root, 262 with 393, and quieter, so the root stays the
    // pitch that is heard.
    mix_into(out, play({root * 1.5f, root * 1.5f, 0.6f, wave::saw, 0.2f, 0.04f, 1.5f}), 0.0f);
    return out;
}

samples collapse(std::uint32_t seed) {
    samples out = noise_burst(0.9f, 0.05f, 0.8f, 3.0f, seed);
    // Three thuds at 70, 85 and 100 fall 0.2 apart within the long rumble.
    for (int i = 0; i < 3; ++i)
        mix_into(out, thud(70.0f + 15.0f * static_cast<float>(i), seed + static_cast<std::uint32_t>(i)),
                 static_cast<float>(i) * 0.2f);
    return out;
}

samples coins(float a, float b) {
    samples out;
    for (int i = 0; i < 3; ++i)
        mix_into(out, play({i % 2 == 0 ? a : b, i % 2 == 0 ? a : b, 0.15f, wave::sine, 0.25f, 0.001f, 25.0f}),
                 static_cast<float>(i) * 0.07f);
    return out;
}

// The name becomes the file name under sfx/, and make builds the samples anew on each call.
struct effect {
    const char* name;
    std::function<samples()> make;
};

// In the order of the sound-effect bin; the game plays entry 46 when it refuses a payment.
const std::vector<effect>& effects() {
    // Built once and kept until the program ends, which the references taken in plan_sound_art
    // rely on. Positions count from 0, which makes "refused" entry 46; inserting or removing a row
    // before it would shift it, so new sounds belong at the end.
    static const std::vector<effect> all = {
        {"worker_select", [] { return blips(523.0f, 659.0f); }},
        {"worker_confirm", [] { return blips(659.0f, 523.0f); }},
        {"worker_report", [] { return notes({523.0f, 659.0f, 784.0f}, 0.1f, wave::triangle, 0.4f); }},
        {"soldier_select", [] { return clink(880.0f, 1u); }},
        {"soldier_confirm", [] { return grunt(140.0f, 110.0f, 2u); }},
        {"soldier_report", [] { return notes({392.0f, 523.0f}, 0.14f, wave::square, 0.3f); }},
        {"archer_select", [] { return pluck(740.0f); }},
        {"archer_confirm", [] { return pluck(587.0f); }},
        {"healer_select", [] { return chime(880.0f, 1320.0f); }},
        {"healer_confirm", [] { return chime(784.0f, 1175.0f); }},
        {"hero_select", [] { return fanfare({392.0f, 523.0f, 659.0f}); }},
        {"hero_confirm", [] { return fanfare({523.0f, 392.0f}); }},
        {"hero_report", [] { return fanfare({523.0f, 659.0f, 784.0f, 1046.0f}); }},
        {"building_select", [] { return thud(110.0f, 3u); }},
        {"keep_select", [] { return bell(); }},
        {"temple_select", [] { return chord({523.0f, 659.0f, 784.0f}, 0.9f); }},
        {"distress", [] { return warning(220.0f, 196.0f); }},
        {"distress_low", [] { return play({330.0f, 220.0f, 0.4f, wave::triangle, 0.4f, 0.01f, 2.0f}); }},
        {"complete", [] { return knocks_and_chime(); }},
        {"unit_ready", [] { return horn(262.0f); }},
        {"sword_hit", [] { return hit(1760.0f, 0.0f, 4u); }},
        {"sword_hit_high", [] { return hit(1980.0f, 0.0f, 5u); }},
        {"bow_shot", [] { return twang(300.0f, 180.0f, 6u); }},
        {"heal", [] { return notes({1046.0f, 1318.0f, 1568.0f, 2093.0f}, 0.06f, wave::sine, 0.3f); }},
        {"tower_shot", [] { return hit(600.0f, 90.0f, 7u); }},
        {"hammer", [] { return thud(200.0f, 8u); }},
        {"harvest", [] { return rustle(9u); }},
        {"hero_strike", [] { return hit(1200.0f, 100.0f, 10u); }},
        {"worker_select_2", [] { return blips(587.0f, 740.0f); }},
        {"worker_confirm_2", [] { return blips(740.0f, 587.0f); }},
        {"soldier_select_2", [] { return clink(990.0f, 11u); }},
        {"soldier_confirm_2", [] { return grunt(160.0f, 120.0f, 12u); }},
        {"archer_select_2", [] { return pluck(880.0f); }},
        {"archer_confirm_2", [] { return pluck(659.0f); }},
        {"healer_select_2", [] { return chime(988.0f, 1480.0f); }},
        {"healer_confirm_2", [] { return chime(659.0f, 988.0f); }},
        {"hero_select_2", [] { return fanfare({440.0f, 554.0f, 659.0f}); }},
        {"hero_confirm_2", [] { return fanfare({659.0f, 440.0f}); }},
        {"building_select_2", [] { return thud(130.0f, 13u); }},
        {"house_select", [] { return play({180.0f, 240.0f, 0.3f, wave::saw, 0.25f, 0.02f, 3.0f}); }},
        {"barracks_select", [] { return notes({80.0f, 80.0f}, 0.15f, wave::sine, 0.7f); }},
        {"storehouse_select", [] { return coins(2600.0f, 3100.0f); }},
        {"sword_hit_low", [] { return hit(1500.0f, 0.0f, 14u); }},
        {"bow_shot_2", [] { return twang(340.0f, 200.0f, 15u); }},
        {"death", [] { return grunt(300.0f, 90.0f, 16u); }},
        {"collapse", [] { return collapse(17u); }},
        {"refused", [] { return warning(110.0f, 110.0f); }},
        {"trade", [] { return coins(2200.0f, 2800.0f); }},
    };
    return all;
}

// --- music ---------------------------------------------------------------------------------

float pitch(int semitonesFromA4) { return 440.0f * std::pow(2.0f, static_cast<float>(semitonesFromA4) / 12.0f); }

// A calm loop: a pad of four chords, a walking bass and a pentatonic tune over them.
samples theme() {
    constexpr float beat = 0.75f;
    // Semitones from A4: A minor, F, C and G major, one per bar of four beats. The pad plays them
    // an octave lower and holds each for the full bar of 3 seconds.
    const std::array<std::array<int, 3>, 4> chords{{{0, 3, 7}, {-4, 0, 3}, {-9, -5, -2}, {-2, 2, 5}}};
    const std::array<int, 16> tune{12, 10, 7, 10, 12, 15, 12, 10, 7, 5, 3, 5, 7, 10, 7, 3};
    samples out;
    for (int bar = 0; bar < 4; ++bar) {
        const auto& c = chords[static_cast<std::size_t>(bar)];
        for (int tone : c)
            mix_into(out, play({pitch(tone - 12), pitch(tone - 12), beat * 4.0f, wave::triangle, 0.1f, 0.3f, 0.3f}),
                     static_cast<float>(bar) * beat * 4.0f);
        for (int step = 0; step < 4; ++step) {
            // The bass alternates between the chord's first and third tone, two octaves down: in
            // the first bar 110 and about 165.
            const int bass = c[static_cast<std::size_t>(step % 2 == 0 ? 0 : 2)] - 24;
            mix_into(out, play({pitch(bass), pitch(bass), beat * 0.9f, wave::sine, 0.3f, 0.01f, 1.5f}),
                     (static_cast<float>(bar * 4 + step)) * beat);
            const int melody = tune[static_cast<std::size_t>(bar * 4 + step)] - 12;
            mix_into(out, play({pitch(melody), pitch(melody), beat * 0.8f, wave::sine, 0.22f, 0.02f, 1.8f}),
                     (static_cast<float>(bar * 4 + step)) * beat);
        }
    }
    // Sixteen beats of 0.75 make exactly 12 seconds. Fixing the length here, whatever the last
    // notes' tails leave, keeps the beat steady when the loop starts over.
    out.resize(static_cast<std::size_t>(16.0f * beat * sample_rate));
    return out;
}

// A march: drums on every beat, a bass on the roots and a square-wave tune.
samples march() {
    constexpr float beat = 0.5f;
    const std::array<int, 4> roots{-7, -7, -2, -4};
    const std::array<int, 16> tune{5, 5, 8, 10, 12, 10, 8, 5, 3, 5, 7, 8, 7, 5, 3, 0};
    samples out;
    // The tune has 16 notes but the march runs 20 beats; the last four are drums and bass alone,
    // leading back to the start.
    for (int step = 0; step < 20; ++step) {
        const float at = static_cast<float>(step) * beat;
        mix_into(out, play({90.0f, 50.0f, 0.25f, wave::sine, 0.6f, 0.002f, 10.0f}), at);
        // Odd beats use twice the even beats' values in two places, 0.12 and 0.3 against 0.06 and
        // 0.15, which gives the drum its alternation. The seed changes with each beat.
        mix_into(out, noise_burst(step % 2 == 0 ? 0.06f : 0.12f, 0.6f, step % 2 == 0 ? 0.15f : 0.3f, 25.0f,
                                  100u + static_cast<std::uint32_t>(step)),
                 at);
        // Each root holds for four beats. The remainder wraps steps 16 to 19 back to the first
        // root; without it they would read past the array.
        const int root = roots[static_cast<std::size_t>(step / 4 % 4)] - 24;
        mix_into(out, play({pitch(root), pitch(root), beat * 0.8f, wave::triangle, 0.3f, 0.01f, 2.0f}), at);
        if (step < 16) {
            const int melody = tune[static_cast<std::size_t>(step)] - 12;
            mix_into(out, play({pitch(melody), pitch(melody), beat * 0.7f, wave::square, 0.12f, 0.01f, 2.0f}), at);
        }
    }
    // Twenty beats of 0.5 give exactly 10 seconds.
    out.resize(static_cast<std::size_t>(20.0f * beat * sample_rate));
    return out;
}

} // namespace

void plan_sound_art(dataplan& plan) {
    // The lambda captures e by reference, which stays valid because it names an element of the
    // static table and not a loop copy. Taking e by value in the loop, or returning the table by
    // value, would leave the writers with dangling references.
    for (const effect& e : effects())
        plan.push_back({std::string("sfx/") + e.name + ".wav",
                        [&e](const std::string& path) { return write_wav(path, e.make(), sample_rate); }});
    plan.push_back({"music/theme.wav", [](const std::string& path) { return write_wav(path, theme(), sample_rate); }});
    plan.push_back({"music/march.wav", [](const std::string& path) { return write_wav(path, march(), sample_rate); }});
}

} // namespace datagen
