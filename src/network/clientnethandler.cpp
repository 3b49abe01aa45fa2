#include "network/clientnethandler.h"

#include "foundation/globals.h"
#include "foundation/log.h"
#include "foundation/printable.h"
#include "foundation/settings.h"
#include "foundation/thingptrlist.h"
#include "netmsg/netmsg.h"
#include "netmsg/netmsgbuilders.h"
#include "netmsg/netmsgformat.h"
#include "network/cclient.h"
#include "network/netinterface.h"
#include "network/netsock.h"
#include "network/unitnetmsgproc.h"
#include "world/datafiles.h"
#include "world/mission.h"
#include "world/player.h"
#include "world/refusal.h"

#include <atomic>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace {

// Atomic: every interface made installs it again, while the network thread may be reading it.
std::atomic<netinterface* (*)()> theNetInterfaceFinder{nullptr};

// The slot byte of NM_PLAYER_IS for a connection that plays no mission player.
constexpr std::uint8_t no_player_slot = 255;

// The server numbers connections from 1; 255 stands for the server itself in chat.
bool valid_net_number(std::uint8_t number, const char* message_name) {
    if (number >= 1 && number <= 254)
        return true;
    write_log("client_netmsg_proc - %s - Invalid net number %i.\n", message_name, number);
    return false;
}

// Names, chat lines and paths are shown and used as text: no NUL or control bytes.
bool clean_text(std::string_view text, const char* message_name) {
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) {
            write_log("client_netmsg_proc - %s - Text with control bytes refused.\n", message_name);
            return false;
        }
    }
    return true;
}

// Hands the message, read as its description, to handle.
template <class Message, class Handler>
void read_as(const netmsg& message, Handler handle) {
    if (const std::optional<Message> read = netmsgs::decode<Message>(message))
        handle(*read);
}

// The server names a mission file under the game's folder; anything else could open, or
// have the loader read, whatever file the server likes.
bool safe_mission_path(std::string_view path) {
    constexpr std::string_view extension = ".crp";
    bool safe = path.size() > extension.size() && path.substr(path.size() - extension.size()) == extension &&
                path.front() != '/' && path.front() != '\\' && path.find(':') == std::string_view::npos;
    for (std::size_t start = 0; safe && start <= path.size();) {
        const std::size_t end = path.find_first_of("/\\", start);
        const std::size_t stop = end == std::string_view::npos ? path.size() : end;
        safe = path.substr(start, stop - start) != "..";
        start = stop + 1;
    }
    return safe;
}

void raise_net_event(std::uint16_t id) {
    if (netinterface* shown = net_interface())
        shown->set_net_event(id);
}

// Puts at on the first record with the net number, newest first, skipping records the list
// has lost; false when there is none. The caller holds the list.
bool find_record(thingptrlist<cclient>& records, std::int32_t net_number, const char* message_name,
                 nodeptr<cclient>& at) {
    for (records.get_first(at); !at.is_end(); records.increment(at)) {
        const cclient* record = records.get(at);
        if (record == nullptr)
            write_log("client_netmsg_proc - %s - Warning: NULL client in theNetPlayerAssocList.\n", message_name);
        else if (record->get_net_number() == net_number)
            return true;
    }
    write_log("client_netmsg_proc - %s - Warning: Player (net num) %i not found in list.\n", message_name, net_number);
    return false;
}

const char* shown_name(const cclient& record) { return record.get_name() != nullptr ? record.get_name() : ""; }

void connected(const netmsgs::connected& message) {
    if (!valid_net_number(message.net_number, "NM_CONNECTED"))
        return;
    // A new connection is a new lobby: the last one's records, this machine's old connection
    // among them, would otherwise take sides in the next game.
    if (thingptrlist<cclient>* records = theGlobals.theNetPlayerAssocList)
        records->clear();
    raise_net_event(NM_CONNECTED);
    theGlobals.theLocalPlayer = message.net_number;
}

void send_name(netsock& socket) {
    std::optional<std::string> name;
    if (theGlobals.theSettings != nullptr)
        name = theGlobals.theSettings->get_string(GAME_SETTINGS_FILE, "network", "username");
    netmsg reply;
    // Without a name the builder refuses and nothing is sent.
    if (netmsg_my_name(&reply, name ? name->c_str() : nullptr))
        socket.send_netmessage(reply);
}

void mission_file(const netmsgs::map_filename& message) {
    const std::string& path = message.words;
    if (!clean_text(path, "NM_MAP_FILENAME"))
        return;
    if (!safe_mission_path(path)) {
        write_log("client_netmsg_proc - NM_MAP_FILENAME - Mission path '%s' refused.\n", path.c_str());
        return;
    }
    raise_net_event(NM_MAP_FILENAME);
    if (netinterface* shown = net_interface())
        shown->set_mission_file(path.c_str());
}

void player_joined(const netmsgs::player_joined& message) {
    const std::uint8_t net_number = message.number;
    const std::string_view name = message.words;
    thingptrlist<cclient>* records = theGlobals.theNetPlayerAssocList;
    if (records == nullptr || !valid_net_number(net_number, "NM_PLAYER_JOINED") ||
        !clean_text(name, "NM_PLAYER_JOINED"))
        return;
    // No side until the start's NM_PLAYER_IS names one: a record the start leaves out plays none.
    cclient joiner;
    joiner.set_net_number(net_number);
    joiner.set_name(static_cast<std::uint32_t>(name.size()), reinterpret_cast<const std::uint8_t*>(name.data()));
    nodeptr<cclient> front;
    records->get_first(front);
    if (records->add_copy(front, joiner))
        write_log("client_netmsg_proc - NM_PLAYER_JOINED - '%s' joined, net number %i\n", joiner.get_name(),
                  net_number);
}

void player_disconnected(const netmsgs::player_disconnected& message) {
    const std::uint8_t net_number = message.number;
    thingptrlist<cclient>* records = theGlobals.theNetPlayerAssocList;
    if (records == nullptr)
        return;
    // Found and removed under one hold of the list, so the record cannot go in between.
    std::lock_guard guard(*records);
    nodeptr<cclient> at;
    if (!find_record(*records, net_number, "NM_PLAYER_DISCONNECTED", at))
        return;
    write_log("client_netmsg_proc - NM_PLAYER_DISCONNECTED - '%s' disconnected, net number %i\n",
              shown_name(*records->get(at)), net_number);
    records->remove(at);
}

void player_is(const netmsgs::player_is& message) {
    thingptrlist<cclient>* records = theGlobals.theNetPlayerAssocList;
    if (records == nullptr)
        return;
    const std::uint8_t net_number = message.net_number;
    std::lock_guard guard(*records);
    nodeptr<cclient> at;
    if (!find_record(*records, net_number, "NM_PLAYER_IS", at))
        return;
    cclient& record = *records->get(at);
    const std::int32_t slot = message.player_index == no_player_slot ? -1 : message.player_index;
    record.set_local_number(slot);
    write_log("client_netmsg_proc - NM_PLAYER_IS - Set player '%s' (net num %i) to local num %i.\n",
              shown_name(record), net_number, slot);
}

// The mission's player for a player number from the server; null in the lobby, where no
// mission is loaded yet.
player* message_player(std::uint8_t number) {
    return theGlobals.theMission != nullptr ? theGlobals.theMission->get_player(number) : nullptr;
}

template <netmsgid Id>
void resource(const netmsgs::playeramount<Id>& message) {
    player* target = message_player(message.player);
    if (target == nullptr) {
        write_log("client_netmsg_proc - Invalid Player in message NM_PGOLD.\n");
        return;
    }
    if constexpr (Id == NM_PGOLD)
        target->set_gold(message.amount);
    else if constexpr (Id == NM_PFOOD)
        target->set_food(message.amount);
    else
        target->set_fame(message.amount);
}

template <netmsgid Id>
void outcome(const netmsgs::numberonly<Id>& message) {
    player* target = message_player(message.number);
    if (target == nullptr)
        return;
    if constexpr (Id == NM_PLAYER_LOST)
        target->set_lost();
    else
        target->set_won();
}

void kicked(const netmsgs::kick_player& message) {
    if (netinterface* shown = net_interface())
        shown->set_kick_reason(printable(message.words));
    raise_net_event(NM_KICK_PLAYER);
}

// This machine's player, once the server has said which it plays.
const player* local_player() {
    const std::int32_t local = theGlobals.theLocalPlayer;
    return local >= 0 && local <= 255 ? message_player(static_cast<std::uint8_t>(local)) : nullptr;
}

// The server relays what players write under the writer's name. A line of the server's own
// that the rules give for a refusal was sent to this machine alone: it is this player's
// refused order, heard as one and not said again at once. Its other lines are the operator's
// or its own news, and say so as the players' lines name their writers.
void chat(const netmsgs::chat& message) {
    std::string line = printable(message.words);
    if (message.number == netmsgs::server_chat_sender) {
        if (const player* own = local_player(); own != nullptr && refusal::is_refusal(line)) {
            own->refuse(line);
            return;
        }
        line = "Server: " + line;
    }
    if (netinterface* shown = net_interface())
        shown->add_chat_line(static_cast<std::uint32_t>(line.size()), reinterpret_cast<const std::uint8_t*>(line.data()));
}

} // namespace

netinterface* net_interface() {
    netinterface* (*finder)() = theNetInterfaceFinder.load();
    return finder != nullptr ? finder() : nullptr;
}

void set_net_interface_finder(netinterface* (*finder)()) { theNetInterfaceFinder = finder; }

void client_netmsg_proc(const netmsg& message, netsock& socket) {
    const std::uint16_t id = message.get_id();
    const std::uint8_t* contents = message.get_contents();
    // A message always holds what its id calls for; this guards the reads below all the same.
    if (netmsg::table_size(id) > 1 && (contents == nullptr || message.get_size() < netmsg::table_size(id))) {
        write_log("client_netmsg_proc - Message %i cut short.\n", id);
        return;
    }
    if (is_unit_netmsg(id)) {
        client_unit_netmsg_proc(message);
        return;
    }
    switch (id) {
    case NM_NOP:
    case NM_UNUSED_21:
    case NM_UNUSED_55:
        break;
    case NM_CONNECTED:
        read_as<netmsgs::connected>(message, connected);
        break;
    case NM_PING:
        read_as<netmsgs::ping>(message, [&](const netmsgs::ping& ping) {
            socket.send_netmessage(netmsgs::encode(netmsgs::pong{ping.sent}));
        });
        break;
    case NM_KICK_PLAYER:
        read_as<netmsgs::kick_player>(message, kicked);
        break;
    case NM_GAME_IN_PROGRESS:
    case NM_START_GAME:
        raise_net_event(id);
        break;
    case NM_GET_NAME:
        send_name(socket);
        break;
    case NM_MAP_FILENAME:
        read_as<netmsgs::map_filename>(message, mission_file);
        break;
    case NM_PLAYER_JOINED:
        read_as<netmsgs::player_joined>(message, player_joined);
        break;
    case NM_PLAYER_DISCONNECTED:
        read_as<netmsgs::player_disconnected>(message, player_disconnected);
        break;
    case NM_PLAYER_LOST:
        read_as<netmsgs::player_lost>(message, outcome<NM_PLAYER_LOST>);
        break;
    case NM_PLAYER_WON:
        read_as<netmsgs::player_won>(message, outcome<NM_PLAYER_WON>);
        break;
    case NM_CHAT:
        read_as<netmsgs::chat>(message, chat);
        break;
    case NM_PLAYER_IS:
        read_as<netmsgs::player_is>(message, player_is);
        break;
    case NM_PGOLD:
        read_as<netmsgs::pgold>(message, resource<NM_PGOLD>);
        break;
    case NM_PFOOD:
        read_as<netmsgs::pfood>(message, resource<NM_PFOOD>);
        break;
    case NM_PFAME:
        read_as<netmsgs::pfame>(message, resource<NM_PFAME>);
        break;
    default:
        write_log("client_netmsg_proc - Unhandled message: %i\n", id);
        break;
    }
}
