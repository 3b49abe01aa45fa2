// Mission headers arrive in files from other players: the header reader must refuse or read
// any bytes without reading past them or overrunning its fixed fields.

#include "world/missionfile.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    missionheader header;
    if (read_mission_header({data, size}, "fuzz.crp", header)) {
        // The fields must hold terminated texts and a whole preview.
        if (std::strlen(header.name) >= sizeof header.name || std::strlen(header.description) >= sizeof header.description ||
            header.preview.size() != static_cast<std::size_t>(MISSION_PREVIEW_SIDE) * MISSION_PREVIEW_SIDE ||
            header.players < 1 || header.players > MISSION_PLAYERS_MAX)
            __builtin_trap();
    }
    return 0;
}
