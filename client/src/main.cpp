// The client program. It runs from the game's root folder, where it finds its settings and
// data. With SDL's dummy video and audio drivers it runs without a display or a sound card.

#include "clientprogram.h"
#include "platform/messagebox.h"
#include "platform/terminationrequests.h"
#include "platform/windowmessages.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

void print_help() {
    std::printf("Usage: client [--frames N] [--help]\n"
                "  --frames N  quit by itself after N frames (0: run until the window closes)\n"
                "  --help      show this text\n");
}

struct options {
    unsigned long frames = 0;
    bool help = false;
    bool bad = false;
};

options read_options(int argc, char** argv) {
    options read;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0) {
            read.help = true;
        } else if (std::strcmp(argv[i], "--frames") == 0 && i + 1 < argc) {
            char* end = nullptr;
            read.frames = std::strtoul(argv[++i], &end, 10);
            read.bad = read.bad || *end != '\0' || read.frames > 0xFFFFFFFFul;
        } else {
            read.bad = true;
        }
    }
    return read;
}

} // namespace

int main(int argc, char** argv) {
    const options chosen = read_options(argc, argv);
    if (chosen.help || chosen.bad) {
        print_help();
        return chosen.bad ? 2 : 0;
    }
    clientprogram program;
    // SIGTERM and SIGINT close the window, as the player's close box does, and any message box
    // the program waits on, which would otherwise hold the end up. Made before any thread.
    platform::termination_requests stop_requests([&program] {
        program.get_window().post(platform::MSG_CLOSE);
        platform::close_message_boxes();
    });
    if (!program.start_up())
        return 1;
    program.run(static_cast<std::uint32_t>(chosen.frames));
    program.shut_down();
    return 0;
}
