/*
 * Handles the messages that clients send to the server. server_netmsg_proc looks up the message's
 * id to get its handling, drops the message if the game state does not allow it, finds the
 * sender's record by its socket and runs the handler on a request holding all three. Handlers
 * change the sender's record, relay chat, or pass orders to the mission; those that set a name or
 * a ready mark then run the server's start checks, so a game starts from inside the message that
 * completed the conditions.
 */
#include "servernetproc.h"

#include "consoleoutput.h"
#include "foundation/globallock.h"
#include "foundation/globals.h"
#include "foundation/log.h"
#include "foundation/printable.h"
#include "foundation/thingptrlist.h"
#include "netmsg/netmsg.h"
#include "netmsg/netmsgbuilders.h"
#include "netmsg/netmsgformat.h"
#include "platform/clock.h"
#include "server.h"
#include "serverunitorders.h"
#include "world/command.h"
#include "world/mission.h"
#include "world/player.h"
#include "world/unit.h"

#include <optional>
#include <string>

namespace {

// The most a chat message's one length byte can say.
constexpr std::size_t max_text = 255;
constexpr std::uint32_t stamp_mask = 0xFFFFFF;

// One bit for each server state, so that a handling can allow several: the lobby is 1, loading 2,
// in game 4, and in_any 7. A new state needs its bit here and in in_any.
enum stateset : unsigned {
    in_lobby = 1u << SERVERSTATE_LOBBY,
    in_loading = 1u << SERVERSTATE_LOADING,
    in_game = 1u << SERVERSTATE_IN_GAME,
    in_any = in_lobby | in_loading | in_game,
};

// Lives for one handler call and owns nothing: server_netmsg_proc keeps the server, message and
// record in reach meanwhile.
struct request {
    server& host;
    const netmsg& message;
    sclient* sender;  // null when the connection has no record

    // Usable without a record too, unlike the sender pointer itself.
    std::string sender_name() const { return sender != nullptr ? sender->get_shown_name() : sclient::unnamed; }
};

// A pong from a connection without a record is nobody's.
void pong(request& got) {
    // A pong that cannot be decoded leaves the last ping as it was.
    const std::optional<netmsgs::pong> answer = netmsgs::decode<netmsgs::pong>(got.message);
    if (got.sender != nullptr && answer)
        got.sender->set_ping(answer->sent.milliseconds, platform::time_ms() & stamp_mask);
}

// The first name stays: a later NM_MY_NAME on the same connection is logged and dropped.
void my_name(request& got) {
    if (got.sender->has_name()) {
        write_log("Clients not allowed to change names right now.\n");
        return;
    }
    // On a malformed message the connection stays unnamed, so it may still send a proper name, and
    // all_ready holds the start back until it does.
    const std::optional<netmsgs::my_name> named = netmsgs::decode<netmsgs::my_name>(got.message);
    if (!named)
        return;
    got.sender->set_name(reinterpret_cast<const std::uint8_t*>(named->words.data()),
                         static_cast<std::uint32_t>(named->words.size()));
    // Read back from the record, so that the players and the operator are told the name the record
    // now shows.
    const std::string name = got.sender->get_shown_name();
    netmsg joined;
    netmsg_player_joined(&joined, got.sender->get_net_number(), name.c_str());
    // The sender is in the list as well and hears its own joining.
    got.host.send_to_all(joined);
    write_log("Client says it's name is: %s\n", name.c_str());
    console_print("Player '%s' connected.\n", name.c_str());
    // Its ready mark may have come first (a computer player's does), and counts from now on.
    if (got.sender->is_ready())
        console_print("Player '%s' ready.\n", name.c_str());
    // The name can be the last thing missing: all_ready asks for a mark and a name, and a computer
    // player's mark may already be there.
    got.host.start_if_ready();
}

// A connection is a player once it has named itself: the operator hears of an earlier mark
// with the name.
void ready(request& got) {
    // Set before the start checks below, which read it.
    got.sender->set_ready(true);
    write_log("Client says it's ready.\n");
    if (got.sender->has_name())
        console_print("Player '%s' ready.\n", got.sender_name().c_str());
    // The mark means "willing to start" in the lobby and "has loaded" while loading.
    // start_if_ready clears the marks between the two, so each client must send NM_READY again
    // after loading.
    if (got.host.get_game_state() == SERVERSTATE_LOADING)
        got.host.start_if_loaded();
    else
        got.host.start_if_ready();
}

// No start check follows, since taking a mark away cannot make everyone ready.
void not_ready(request& got) {
    got.sender->set_ready(false);
    write_log("Client says it's not ready.\n");
    if (got.sender->has_name())
        console_print("Player '%s' not ready.\n", got.sender_name().c_str());
}

void surrender(request&) { write_log("server_netmsg_proc - NM_SURRENDER: Not implemented yet.\n"); }

// Whether the sender's chat line goes to the console and the logs: a player's flood would
// fill the disk. The lines left out are told, as a count, before the next that goes.
bool chat_is_logged(request& got) {
    if (got.sender == nullptr || !got.sender->may_log_chat(platform::time_ms()))
        return false;
    got.sender->print_unlogged_chat();
    return true;
}

void chat_all(request& got) {
    const std::optional<netmsgs::chat_all> said = netmsgs::decode<netmsgs::chat_all>(got.message);
    if (!said)
        return;
    // The name counts towards the limit: a name of 10 characters and the ": " leave 243 of the 255
    // for the words.
    std::string line = got.sender_name() + ": " + said->words;
    // Cut, not wrapped: the length byte says at most 255.
    if (line.size() > max_text)
        line.resize(max_text);
    netmsg relayed;
    netmsg_chat(&relayed, got.sender->get_net_number(), static_cast<std::uint8_t>(line.size()), line.c_str());
    got.host.send_to_all(relayed);
    // The log limit holds back the console copy alone; the players have been sent the line by now.
    if (chat_is_logged(got))
        console_print("%s: %s\n", got.sender_name().c_str(), printable(said->words).c_str());
}

void chat_ally(request& got) {
    // The table lets this message through without a record; chat_is_logged refuses a null sender,
    // so the code below has one.
    if (!chat_is_logged(got))
        return;
    write_log("server_netmsg_proc - NM_CHAT_ALLY: Not implemented yet.\n");
    if (const std::optional<netmsgs::chat_ally> said = netmsgs::decode<netmsgs::chat_ally>(got.message))
        console_print("%s > ALLY: %s\n", got.sender_name().c_str(), printable(said->words).c_str());
}

void chat_user(request& got) {
    const std::optional<netmsgs::chat_user> said = netmsgs::decode<netmsgs::chat_user>(got.message);
    if (!said)
        return;
    // Asked once and kept, so that one answer covers both the missing receiver and the relayed
    // line.
    const bool logged = chat_is_logged(got);
    sclient* receiver = got.host.get_client_by_id(said->number);
    if (receiver == nullptr) {
        if (logged)
            write_log("server_netmsg_proc - NM_CHAT_USER: Couldn't find client number %i.\n", said->number);
        return;
    }
    netmsg relayed;
    netmsg_chat(&relayed, got.sender->get_net_number(), static_cast<std::uint8_t>(said->words.size()),
                said->words.c_str());
    // Goes to the receiver alone, without the name in front that chat_all adds: the sender's net
    // number tells who spoke.
    receiver->get_socket().send_netmessage(relayed);
    if (logged)
        console_print("%s > %s: %s\n", got.sender_name().c_str(), receiver->get_shown_name().c_str(),
                      printable(said->words).c_str());
}

// The operator hears of the leaving once, when the connection closes.
void disconnect(request& got) {
    // The record stays in the list here; on_close removes it through remove_client when the socket
    // closes.
    write_log("server_netmsg_proc - NM_DISCONNECT: Not implemented.\n");
    write_log("Player '%s' disconnected.\n", got.sender_name().c_str());
}

// The first storehouse of the sender's player trades at once.
void trade(request& got, std::int32_t kind, const char* invalid_player) {
    // Held from the lookup of the mission to the order, so that the player and the unit found are
    // used under the same lock.
    global_lock_guard guard;
    mission* current = theGlobals.theMission;
    // Net numbers lead to the mission's players; there may be no mission, or no player of that
    // number in it.
    player* trader = current != nullptr ? current->get_player(got.sender->get_net_number()) : nullptr;
    if (trader == nullptr) {
        write_log("%s", invalid_player);
        return;
    }
    for (unit& member : trader->get_units().locked()) {
        // One message makes one trade: the walk ends at the first storehouse in list order, and a
        // player without one trades nothing.
        if (member.get_status().storehouse) {
            member.order(kind, false);
            return;
        }
    }
}

void buy(request& got) { trade(got, CMD_BUY, "server_netmsg_proc - NM_PBUY: Invalid player.\n"); }
void sell(request& got) { trade(got, CMD_SELL, "server_netmsg_proc - NM_PSELL: Invalid player.\n"); }

// The acting player's number comes from the connection's record and is passed beside the message.
void unit_order(request& got) { server_unit_netmsg_proc(got.message, got.sender->get_net_number()); }

// What server_netmsg_proc must know before it runs a handler; the name serves its log lines.
struct handling {
    const char* name;
    // A set of stateset bits; in a state whose bit is missing the message is logged and ignored.
    unsigned states;
    // When true, the handler may use the sender unchecked; when false, it must expect null.
    bool needs_sender;
    // Null for a message that is accepted and does nothing.
    void (*run)(request&);
};

// The messages a client may send; null for the rest.
const handling* handling_of(std::uint16_t id) {
    // The entries are static because their addresses are returned and used after this function
    // ends.
    static const handling nop{"NM_NOP", in_any, false, nullptr};
    static const handling pong_handling{"NM_PONG", in_any, false, pong};
    static const handling name_handling{"NM_MY_NAME", in_lobby, true, my_name};
    static const handling ready_handling{"NM_READY", in_lobby | in_loading, true, ready};
    static const handling not_ready_handling{"NM_NOT_READY", in_lobby, true, not_ready};
    static const handling surrender_handling{"NM_SURRENDER", in_game, false, surrender};
    static const handling chat_all_handling{"NM_CHAT_ALL", in_any, true, chat_all};
    static const handling chat_ally_handling{"NM_CHAT_ALLY", in_any, false, chat_ally};
    static const handling chat_user_handling{"NM_CHAT_USER", in_any, true, chat_user};
    static const handling disconnect_handling{"NM_DISCONNECT", in_any, true, disconnect};
    static const handling buy_handling{"NM_PBUY", in_game, true, buy};
    static const handling sell_handling{"NM_PSELL", in_game, true, sell};
    // Every unit order shares this entry, so the log names the group and not the single order.
    static const handling order_handling{"NM_U*", in_game, true, unit_order};
    switch (id) {
    case NM_NOP: return &nop;
    case NM_PONG: return &pong_handling;
    case NM_MY_NAME: return &name_handling;
    case NM_READY: return &ready_handling;
    case NM_NOT_READY: return &not_ready_handling;
    case NM_SURRENDER: return &surrender_handling;
    case NM_CHAT_ALL: return &chat_all_handling;
    case NM_CHAT_ALLY: return &chat_ally_handling;
    case NM_CHAT_USER: return &chat_user_handling;
    case NM_DISCONNECT: return &disconnect_handling;
    case NM_PBUY: return &buy_handling;
    case NM_PSELL: return &sell_handling;
    default: return is_unit_order(id) ? &order_handling : nullptr;
    }
}

} // namespace

// On success the position is left on the record found, which keeps that record alive for the
// caller. Records are matched by the address of their netsock, not by the handle's number.
bool find_client_by_socket(nodeptr<sclient>& position, const netsock* socket) {
    server* host = theGlobals.theServer;
    if (host == nullptr || socket == nullptr)
        return false;
    thingptrlist<sclient>& clients = host->get_clients();
    // A step off a record removed meanwhile may delete it: see server's lock order.
    global_lock_guard guard;
    clients.get_first(position);
    for (sclient* record = clients.get(position); record != nullptr; clients.increment(position), record = clients.get(position))
        if (&record->get_socket() == socket)
            return true;
    return false;
}

// The checks run from id to state to sender, and the first that fails ends the handling with a log
// line.
void server_netmsg_proc(const netmsg& message, netsock& from) {
    server* host = theGlobals.theServer;
    if (host == nullptr)
        return;
    const std::uint16_t id = message.get_id();
    const handling* handled = handling_of(id);
    if (handled == nullptr) {
        write_log("server_netmsg_proc - Unhandled message: %i\n", id);
        return;
    }
    // NM_READY allows 1 | 2 = 3; in game the state's bit is 1 << 2 = 4, and 3 & 4 is 0, so it is
    // ignored.
    if ((handled->states & (1u << host->get_game_state())) == 0) {
        write_log("server_netmsg_proc - %s: Message recieved in wrong state.  Ignored.\n", handled->name);
        return;
    }
    // The position keeps the record alive while it is handled.
    nodeptr<sclient> at;
    // Looked for even when not required: pong and chat_ally use the record when there is one.
    sclient* sender = find_client_by_socket(at, &from) ? host->get_clients().get(at) : nullptr;
    if (handled->needs_sender && sender == nullptr) {
        write_log("server_netmsg_proc - %s: Unable to find associated client.\n", handled->name);
        return;
    }
    request got{*host, message, sender};
    if (handled->run != nullptr)
        handled->run(got);
}
