/*
 * Keeps one sink for the whole program in a function-local static, so it exists from its first use
 * on.
 */
#include "interface/serverlink.h"

#include <utility>

namespace {

netmsg_sink& server_sink() {
    static netmsg_sink sink;
    return sink;
}

} // namespace

void set_server_sink(netmsg_sink sink) { server_sink() = std::move(sink); }

bool send_to_server(const netmsg& message) {
    const netmsg_sink& sink = server_sink();
    return sink ? sink(message) : false;
}
