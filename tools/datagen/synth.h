#pragma once
// A small synthesiser for the game's sound effects and music: tones with an envelope, sweeps,
// noise bursts and mixing, as sample buffers in -1..1. Noise comes from a fixed-seed
// generator, so the same recipe gives the same samples on every run.

#include <cstdint>
#include <vector>

namespace datagen {

inline constexpr int sample_rate = 22050;

enum class wave { sine, triangle, square, saw };

using samples = std::vector<float>;

// A note from frequency to endFrequency (equal for a steady tone), with a linear attack, an
// exponential decay towards release and a short linear release.
struct note {
    float frequency = 440.0f;
    float endFrequency = 440.0f;
    float seconds = 0.2f;
    wave shape = wave::sine;
    float volume = 0.5f;
    float attack = 0.005f;
    float decay = 0.0f;  // 1/s; 0 holds the level
};

samples play(const note& n);
// White noise through a one-pole low-pass (brightness 0..1, 1 = unfiltered), decaying.
samples noise_burst(float seconds, float brightness, float volume, float decay, std::uint32_t seed);
// Adds source into target from the given time on, growing target as needed.
void mix_into(samples& target, const samples& source, float atSeconds);

} // namespace datagen
