#include "ainetmsgproc.h"

#include "foundation/log.h"
#include "network/cclient.h"
#include "network/netmsg.h"
#include "network/netmsgbuilders.h"
#include "network/netmsgids.h"
#include "network/netsock.h"
#include "network/unitnetmsgproc.h"

#include <mutex>

namespace {

// The player byte of NM_PLAYER_IS for a connection without a mission player.
constexpr std::uint8_t no_player_slot = 255;

// Puts at on the first record with the net number; false when there is none. The caller
// holds the list.
bool find_record(thingptrlist<cclient>& records, std::int32_t net_number, nodeptr<cclient>& at) {
    for (records.get_first(at); !at.is_end(); records.increment(at)) {
        const cclient* record = records.get(at);
        if (record != nullptr && record->get_net_number() == net_number)
            return true;
    }
    return false;
}

void player_joined(const netmsg& message, aiconnection& connection) {
    const std::uint8_t* contents = message.get_contents();
    cclient joiner;
    joiner.set_net_number(contents[0]);
    joiner.set_name(contents[1], contents + 2);
    joiner.set_local_number(contents[0] == connection.net_number ? 0 : 1);
    nodeptr<cclient> front;
    connection.records.get_first(front);
    connection.records.add_copy(front, joiner);
}

void player_disconnected(std::uint8_t net_number, aiconnection& connection) {
    std::lock_guard guard(connection.records);
    nodeptr<cclient> at;
    if (find_record(connection.records, net_number, at))
        connection.records.remove(at);
}

void player_is(const std::uint8_t* contents, aiconnection& connection) {
    std::lock_guard guard(connection.records);
    nodeptr<cclient> at;
    if (find_record(connection.records, contents[0], at))
        connection.records.get(at)->set_local_number(contents[1] == no_player_slot ? -1 : contents[1]);
}

void send_name(netsock& socket, const std::string& name) {
    netmsg reply;
    if (netmsg_my_name(&reply, name.c_str()))
        socket.send_netmessage(reply);
}

} // namespace

void ai_client_netmsg_proc(const netmsg& message, netsock& socket, aiconnection& connection) {
    const std::uint16_t id = message.get_id();
    if (netmsg::table_size(id) > 1 && (message.get_contents() == nullptr || message.get_size() < netmsg::table_size(id))) {
        write_log("client_netmsg_proc - Message %i cut short.\n", id);
        return;
    }
    if (is_unit_netmsg(id))
        return;
    switch (id) {
    case NM_CONNECTED:
        connection.net_number = message.get_contents()[0];
        break;
    case NM_PING:
        socket.send_netmsg(NM_PONG, message.get_contents());
        break;
    case NM_GET_NAME:
        send_name(socket, connection.name);
        break;
    case NM_PLAYER_JOINED:
        player_joined(message, connection);
        break;
    case NM_PLAYER_DISCONNECTED:
        player_disconnected(message.get_contents()[0], connection);
        break;
    case NM_PLAYER_IS:
        player_is(message.get_contents(), connection);
        break;
    case NM_NOP:
    case NM_UNUSED_21:
    case NM_UNUSED_55:
    case NM_GAME_IN_PROGRESS:
    case NM_KICK_PLAYER:
    case NM_MAP_FILENAME:
    case NM_START_GAME:
    case NM_CHAT:
    case NM_PLAYER_LOST:
    case NM_PLAYER_WON:
    case NM_PGOLD:
    case NM_PFOOD:
    case NM_PFAME:
        break;
    default:
        write_log("client_netmsg_proc - Unhandled message: %i\n", id);
        break;
    }
}
