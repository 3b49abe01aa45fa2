/*
 * Assembles the complete file in memory, header first and then the samples, and writes it out in
 * one go. Sizes are computed from the sample count up front, so no header field is patched later.
 */
#include "datagen/wavfile.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>

namespace datagen {

namespace {

// Low byte first whatever the host's byte order: 0x1234 in 2 bytes appends 0x34, then 0x12.
void put(std::string& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out += static_cast<char>(value >> (8 * i) & 0xFF);
}

} // namespace

bool write_wav(const std::string& path, const std::vector<float>& samples, int sampleRate) {
    constexpr int channels = 1;
    constexpr int bytesPerSample = 2;
    const auto dataSize = static_cast<std::uint32_t>(samples.size() * bytesPerSample);
    std::string bytes = "RIFF";
    // Counts what follows this field: 4 for WAVE, 24 for the format chunk, 8 for the data chunk's
    // header.
    put(bytes, 36 + dataSize, 4);
    bytes += "WAVEfmt ";
    put(bytes, 16, 4);
    put(bytes, 1, 2); // PCM
    put(bytes, channels, 2);
    put(bytes, static_cast<std::uint32_t>(sampleRate), 4);
    put(bytes, static_cast<std::uint32_t>(sampleRate * channels * bytesPerSample), 4);
    put(bytes, channels * bytesPerSample, 2);
    put(bytes, 8 * bytesPerSample, 2);
    bytes += "data";
    put(bytes, dataSize, 4);
    for (float sample : samples) {
        // Clamping first keeps the result within 16 bits; -1 becomes -32767.
        const auto value = static_cast<std::int16_t>(std::lround(std::clamp(sample, -1.0f, 1.0f) * 32767.0f));
        put(bytes, static_cast<std::uint16_t>(value), 2);
    }

    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), error);
    std::ofstream file(path, std::ios::binary);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(file);
}

} // namespace datagen
