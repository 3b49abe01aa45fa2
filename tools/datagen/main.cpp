// datagen: writes the game's generated pictures and sounds into the working directory, the
// game's root folder. With --if-older-than <generator>, does nothing while the data there is
// complete and newer than that file (the build runs it that way on every build).

#include "datagen/gamedata.h"

#include <cstring>
#include <filesystem>
#include <iostream>

int main(int argc, char** argv) {
    const std::filesystem::path root = std::filesystem::current_path();
    if (argc == 3 && std::strcmp(argv[1], "--if-older-than") == 0) {
        std::error_code error;
        const auto generatorTime = std::filesystem::last_write_time(argv[2], error);
        if (!error && !datagen::game_data_stale(root, generatorTime))
            return 0;
    } else if (argc != 1) {
        std::cerr << "usage: datagen [--if-older-than <file>]\n";
        return 2;
    }
    return datagen::write_game_data(root) ? 0 : 1;
}
