/*
 * Sound is built here as buffers of floats at the fixed sample rate. Tones and noise bursts each
 * fill a new buffer, shaping the raw wave with an exponential decay and a 10 ms fade that avoids a
 * click at the end. Mixing then adds such buffers into a longer one without limiting the sum, so
 * overlapping sounds can pass 1.
 */
#include "datagen/synth.h"

#include <algorithm>
#include <cmath>

namespace datagen {

namespace {

constexpr float two_pi = 6.28318531f;
constexpr float release_seconds = 0.01f;

// Phase counts whole cycles, not radians, and only its fraction matters. The triangle runs from -1
// at 0 to 1 at 0.5 and back.
float oscillate(wave shape, float phase) {
    const float t = phase - std::floor(phase);
    switch (shape) {
    case wave::triangle:
        return t < 0.5f ? 4.0f * t - 1.0f : 3.0f - 4.0f * t;
    case wave::square:
        return t < 0.5f ? 0.6f : -0.6f;
    case wave::saw:
        return (2.0f * t - 1.0f) * 0.6f;
    case wave::sine:
        break;
    }
    return std::sin(two_pi * t);
}

std::size_t length_of(float seconds) { return static_cast<std::size_t>(std::max(seconds, 0.0f) * sample_rate); }

} // namespace

samples play(const note& n) {
    samples out(length_of(n.seconds));
    float phase = 0.0f;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const float t = static_cast<float>(i) / sample_rate;
        const float progress = static_cast<float>(i) / static_cast<float>(out.size());
        const float frequency = n.frequency + (n.endFrequency - n.frequency) * progress;
        // Summing the steps keeps a sweep smooth; frequency times t would overshoot the intended
        // pitch as the frequency changes.
        phase += frequency / sample_rate;
        float level = n.volume * std::exp(-n.decay * t);
        if (t < n.attack)
            level *= t / n.attack;
        if (t > n.seconds - release_seconds)
            level *= std::max(n.seconds - t, 0.0f) / release_seconds;
        out[i] = oscillate(n.shape, phase) * level;
    }
    return out;
}

samples noise_burst(float seconds, float brightness, float volume, float decay, std::uint32_t seed) {
    samples out(length_of(seconds));
    std::uint32_t state = seed * 2654435761u + 1u;
    float filtered = 0.0f;
    for (std::size_t i = 0; i < out.size(); ++i) {
        state = state * 1664525u + 1013904223u;
        // The top 24 bits of the state, divided by 2^23, give -1 up to just under 1.
        const float white = static_cast<float>(state >> 8) / 8388608.0f - 1.0f;
        filtered += (white - filtered) * brightness;
        const float t = static_cast<float>(i) / sample_rate;
        float level = volume * std::exp(-decay * t);
        if (t > seconds - release_seconds)
            level *= std::max(seconds - t, 0.0f) / release_seconds;
        out[i] = filtered * level;
    }
    return out;
}

void mix_into(samples& target, const samples& source, float atSeconds) {
    const std::size_t start = length_of(atSeconds);
    if (target.size() < start + source.size())
        target.resize(start + source.size(), 0.0f);
    for (std::size_t i = 0; i < source.size(); ++i)
        target[start + i] += source[i];
}

} // namespace datagen
