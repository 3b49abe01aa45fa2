#pragma once
// One file of the game's generated data: where it goes, relative to the game's root folder,
// and how to write it there.

#include <functional>
#include <string>
#include <vector>

namespace datagen {

struct datafile {
    std::string path;
    // Writes the file at the full path given; false when it could not be written.
    std::function<bool(const std::string&)> write;
};

using dataplan = std::vector<datafile>;

} // namespace datagen
