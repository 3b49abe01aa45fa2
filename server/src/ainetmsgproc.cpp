/*
 * Reacts to one message on a computer player's connection: its size is checked first, unit
 * messages are dropped, and a switch on the id deals with the rest. Messages whose data matters
 * here are decoded by read_as and given to a small handler that changes the connection, while
 * pings and name requests are answered on the same socket. The connected message sets the net
 * number that player_joined compares with, so it has to come first for the computer player's own
 * record to be recognised.
 */
#include "ainetmsgproc.h"

#include "foundation/log.h"
#include "netmsg/netmsg.h"
#include "netmsg/netmsgbuilders.h"
#include "netmsg/netmsgformat.h"
#include "netmsg/netmsgids.h"
#include "network/cclient.h"
#include "network/netsock.h"
#include "network/unitnetmsgproc.h"

#include <mutex>
#include <optional>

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

void player_joined(const netmsgs::player_joined& message, aiconnection& connection) {
    cclient joiner;
    joiner.set_net_number(message.number);
    joiner.set_name(static_cast<std::uint32_t>(message.words.size()),
                    reinterpret_cast<const std::uint8_t*>(message.words.data()));
    // 0 marks the connection's own player and 1 another one, until a player_is message puts the
    // player index in its place.
    joiner.set_local_number(message.number == connection.net_number ? 0 : 1);
    nodeptr<cclient> front;
    connection.records.get_first(front);
    connection.records.add_copy(front, joiner);
}

void player_disconnected(const netmsgs::player_disconnected& message, aiconnection& connection) {
    // Held from the search to the removal, because find_record leaves a position in the list that
    // must stay valid until remove uses it.
    std::lock_guard guard(connection.records);
    nodeptr<cclient> at;
    if (find_record(connection.records, message.number, at))
        connection.records.remove(at);
}

void player_is(const netmsgs::player_is& message, aiconnection& connection) {
    std::lock_guard guard(connection.records);
    nodeptr<cclient> at;
    // Index 3 is stored as 3, but 255 becomes -1, so that a record without a mission player
    // doesn't look like one with a very high index. find_record has already passed over null
    // records, so get can be used directly.
    if (find_record(connection.records, message.net_number, at))
        connection.records.get(at)->set_local_number(message.player_index == no_player_slot ? -1
                                                                                           : message.player_index);
}

// Hands the message, read as its description, to handle with the connection.
template <class Message>
void read_as(const netmsg& message, aiconnection& connection, void (*handle)(const Message&, aiconnection&)) {
    // A message that can't be decoded gives an empty optional and leaves the connection as it was.
    if (const std::optional<Message> read = netmsgs::decode<Message>(message))
        handle(*read, connection);
}

void connected(const netmsgs::connected& message, aiconnection& connection) { connection.net_number = message.net_number; }

void send_name(netsock& socket, const std::string& name) {
    netmsg reply;
    if (netmsg_my_name(&reply, name.c_str()))
        socket.send_netmessage(reply);
}

} // namespace

void ai_client_netmsg_proc(const netmsg& message, netsock& socket, aiconnection& connection) {
    const std::uint16_t id = message.get_id();
    // With a table size of 9, a message of 8 bytes or one without contents stops here, before a
    // handler reads it. Ids with a table size of 0 or 1 skip the test.
    if (netmsg::table_size(id) > 1 && (message.get_contents() == nullptr || message.get_size() < netmsg::table_size(id))) {
        write_log("client_netmsg_proc - Message %i cut short.\n", id);
        return;
    }
    // Comes before the switch, where these ids would fall to the default case and be logged as
    // unhandled.
    if (is_unit_netmsg(id))
        return;
    switch (id) {
    case NM_CONNECTED:
        read_as<netmsgs::connected>(message, connection, connected);
        break;
    case NM_PING:
        if (const std::optional<netmsgs::ping> ping = netmsgs::decode<netmsgs::ping>(message))
            socket.send_netmessage(netmsgs::encode(netmsgs::pong{ping->sent}));
        break;
    case NM_GET_NAME:
        send_name(socket, connection.name);
        break;
    case NM_PLAYER_JOINED:
        read_as<netmsgs::player_joined>(message, connection, player_joined);
        break;
    case NM_PLAYER_DISCONNECTED:
        read_as<netmsgs::player_disconnected>(message, connection, player_disconnected);
        break;
    case NM_PLAYER_IS:
        read_as<netmsgs::player_is>(message, connection, player_is);
        break;
    // Known ids that need no reaction are named so that the default case logs only unexpected
    // ones.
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
