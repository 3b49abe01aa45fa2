#pragma once
// Writes sound as a RIFF WAVE file: 16-bit signed PCM, mono, little-endian, as every sound
// loader reads it.

#include <string>
#include <vector>

namespace datagen {

// samples run from -1 to 1 and are clipped there; false when the file cannot be written.
bool write_wav(const std::string& path, const std::vector<float>& samples, int sampleRate);

} // namespace datagen
