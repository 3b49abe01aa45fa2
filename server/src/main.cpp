// The dedicated server. It runs from the game's root folder, where it finds
// "server/settings/settings.ini", and needs no display: its host window is a hidden one. The
// operator types commands at standard input; the end of that input, SIGTERM and SIGINT shut
// the server down as quit does. Exit code 0 after a shutdown, 1 when the server could not
// start.

#include "console.h"
#include "consoleoutput.h"
#include "consolethread.h"
#include "foundation/globallock.h"
#include "foundation/globals.h"
#include "foundation/log.h"
#include "foundation/thread.h"
#include "foundation/threadmsgids.h"
#include "network/netsock.h"
#include "pingthread.h"
#include "platform/messagebox.h"
#include "platform/shutdown.h"
#include "platform/socketpoller.h"
#include "platform/terminationrequests.h"
#include "platform/window.h"
#include "server.h"
#include "serverwinstuff.h"
#include "startup.h"

#include <cstdio>
#include <memory>

namespace {

// Connections are accepted, read and closed through the host window (0x39).
constexpr std::uint32_t listener_events = platform::SOCKET_EVENT_READ | platform::SOCKET_EVENT_ACCEPT |
                                          platform::SOCKET_EVENT_CONNECT | platform::SOCKET_EVENT_CLOSE;

// A server that cannot take connections has nothing to serve: it stops instead.
bool start_listening(netsock& listener, platform::window& host, std::uint16_t port) {
    if (listener.async_select(&host.queue(), listener_events) && listener.start_listening(port))
        return true;
    write_log("Error: Failed to listen on game port %i.\n", port);
    char text[96];
    std::snprintf(text, sizeof text, "Error: Failed to listen on game port %i.", port);
    platform::show_message_box(SERVER_CAPTION, text, platform::message_icon::error);
    return false;
}

void run_message_loop(platform::window& host) {
    write_log("\nEntering main message loop...\n\n");
    for (;;) {
        const platform::window_message message = host.get_message();
        if (message.id == platform::MSG_QUIT)
            break;
        host.dispatch(message);
    }
    write_log("\nOut of main message loop.\n\n");
}

// Everything of a run between the globals' start and their end; false when it could not start.
bool serve(platform::window& host) {
    std::uint16_t port = 0;
    console operator_console;
    if (!load_server_settings(port) || !start_host_window(host) || !operator_console.initialize(&host))
        return false;
    auto listener = std::make_unique<netsock>();
    if (!start_listening(*listener, host, port))
        return false;
    theGlobals.theServer->set_host_window(&host);
    attach_console_output(&operator_console);
    set_console_for_thread(&operator_console);
    thread console_reader;
    thread pinger;
    console_reader.start(console_thread);
    pinger.start(ping_client_thread);
    const pingstuff stuff{&host, naming_limit_ms()};
    pinger.post(TM_STUFF, sizeof stuff, &stuff);
    run_message_loop(host);
    theGlobals.theServer->kill();
    console_reader.stop();
    pinger.stop();
    set_console_for_thread(nullptr);
    attach_console_output(nullptr);
    {
        // The connections close in the lock order of every walk of the records: the global
        // lock first, then the list's.
        global_lock_guard guard;
        theGlobals.theServer->get_clients().clear();
    }
    theGlobals.theServer->set_host_window(nullptr);
    listener.reset();
    host.destroy();
    return true;
}

} // namespace

int main() {
    // The connections post their socket events into the host window's queue until the server
    // object closes them with the globals: the window outlives both.
    platform::window host;
    // Before any thread starts, so that none of them takes the signals.
    platform::termination_requests stop_requests([&host] { host.post(MSG_SERVER_QUIT); });
    server::install_in_globals();
    bool started = theGlobals.create_all(buildmode::server) && theGlobals.theServer != nullptr;
    started = started && serve(host);
    theGlobals.destroy_all();
    platform::shut_down();
    return started ? 0 : 1;
}
