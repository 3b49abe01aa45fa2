// Both halves of a network game in one process, one after the other (the world lives in the one
// global object): the server plays a minute of a skirmish and keeps every message it sends; a
// client then loads the same mission and replays those messages frame by frame. What the client
// shows must be what the server decided.

#include "networld.h"
#include "support/simworld.h"

#include "foundation/globallock.h"
#include "foundation/globals.h"
#include "netmsg/netfields.h"
#include "network/unitnetmsgproc.h"
#include "world/command.h"
#include "world/gameloop.h"
#include "world/map.h"
#include "world/player.h"
#include "world/unit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <compare>
#include <memory>
#include <sstream>
#include <vector>

namespace {

constexpr float tile = GENERATED_TILE_SIDE;
constexpr int minute = 60 * 1000 / simworld::frame_ms;

float at(int cell) { return cell * tile + tile / 2; }

std::int32_t cell_point(int cell) { return static_cast<std::int32_t>(at(cell)); }

// One message as the server sent it, with the frame it went out in (before the first frame:
// 0) and, for a move, where the server's unit stood as it started the segment.
struct sentmessage {
    int frame = 0;
    bytes image;
    float x = 0.0f;
    float y = 0.0f;
};

// What the end of the game must agree on, unit by unit.
struct unitsummary {
    std::uint32_t id = 0;
    std::int32_t type = 0;
    std::int32_t owner = 0;
    std::int32_t health = 0;
    std::int32_t carried_food = 0;
    bool dead = false;

    auto operator<=>(const unitsummary&) const = default;
};

std::ostream& operator<<(std::ostream& out, const unitsummary& summary) {
    return out << "{id " << summary.id << " type " << summary.type << " owner " << summary.owner << " health "
               << summary.health << " carrying " << summary.carried_food << (summary.dead ? " dead" : "") << "}";
}

struct servergame {
    std::vector<sentmessage> sent;
    std::vector<unitsummary> end;
    std::vector<int> food;
};

// The food of every cell of the map, row by row.
std::vector<int> food_of_map(simworld& world) {
    const map& ground = world.game().get_map();
    std::vector<int> food;
    for (int y = 0; y < ground.get_height(); ++y)
        for (int x = 0; x < ground.get_width(); ++x)
            food.push_back(ground.get_tile_foodstuff(x, y));
    return food;
}

std::uint16_t unit_id_of(const bytes& image) { return netfields::get_u16(image.data() + 1 + netfields::unit_id_offset); }

// Every unit of the game, corpses taken out of the list included, by id.
std::vector<unitsummary> summarise(simworld& world) {
    const std::vector<unit*> listed = world.units();
    std::vector<const unit*> all(listed.begin(), listed.end());
    for (const std::unique_ptr<unit>& buried : game_loop().graveyard)
        all.push_back(buried.get());
    std::vector<unitsummary> summary;
    for (const unit* member : all) {
        const bool dead = member->get_state() == US_DYING || member->get_state() == US_DEAD;
        summary.push_back({member->get_id(), member->get_type(), member->get_owner(), member->get_health(),
                           member->get_carried_food(), dead});
    }
    std::sort(summary.begin(), summary.end());
    return summary;
}

// Two keeps at the top corners, harvesters working the fields along the top, soldiers and
// archers meeting between them, and the second keep recruiting, so that units are also born
// during play. The two clients have net numbers 1 and 2.
void lay_out(simworld& world) {
    world.set_network_players({{0, 1}, {1, 2}});
    world.place(0, TYPE_KEEP, at(8), at(14));
    world.place(1, TYPE_KEEP, at(55), at(14));
    for (int i = 0; i < 2; ++i) {
        world.place(0, TYPE_HARVESTER, at(12 + i), at(12));
        world.place(1, TYPE_HARVESTER, at(50 + i), at(12));
    }
    for (int i = 0; i < 3; ++i) {
        world.place(0, TYPE_SOLDIER, at(28), at(18 + i));
        world.place(1, TYPE_SOLDIER, at(32), at(18 + i));
    }
    world.place(1, TYPE_ARCHER, at(34), at(19));
}

void give_orders(simworld& world) {
    const int fields[2][2] = {{14, 22}, {44, 36}};
    for (std::int32_t side = 0; side < 2; ++side) {
        for (int i = 0; i < 2; ++i) {
            unit* harvester = world.find(side, TYPE_HARVESTER, i);
            ASSERT_NE(harvester, nullptr);
            EXPECT_TRUE(harvester->order_point(CMD_HARVEST, cell_point(fields[side][i]), cell_point(7), false));
        }
    }
    for (int i = 0; i < 3; ++i) {
        unit* mine = world.find(0, TYPE_SOLDIER, i);
        unit* theirs = world.find(1, TYPE_SOLDIER, i);
        ASSERT_NE(mine, nullptr);
        ASSERT_NE(theirs, nullptr);
        EXPECT_TRUE(mine->order_target(CMD_ATTACK, theirs, false));
    }
    EXPECT_TRUE(world.find(1, TYPE_ARCHER)->order_target(CMD_ATTACK, world.find(0, TYPE_SOLDIER), false));
    EXPECT_TRUE(world.find(1, TYPE_KEEP)->order(CMD_RECRUIT, false));
}

servergame play_as_server() {
    servergame game;
    simworld world;
    theGlobals.theBuildMode = buildmode::server;
    lay_out(world);
    if (!world.start())
        return game;
    int frame = 0;
    theGlobals.theSendToAll = [&](const netmsg& message) {
        sentmessage sent{frame, wire(message)};
        if (message.get_id() == NM_UMOVE) {
            const unit* mover = find_unit_by_id(unit_id_of(sent.image));
            EXPECT_NE(mover, nullptr);
            if (mover != nullptr) {
                sent.x = mover->get_x();
                sent.y = mover->get_y();
            }
        }
        game.sent.push_back(std::move(sent));
    };
    give_orders(world);
    for (; frame < minute; ++frame)
        world.run_frames(1);
    theGlobals.theSendToAll = nullptr;
    game.end = summarise(world);
    game.food = food_of_map(world);
    return game;
}

// Where the client's unit stood when a move message reached it, against where the server's
// stood when it sent the message.
struct misplacement {
    int frame;
    std::uint16_t id;
    float server_x, server_y, client_x, client_y;
};

struct clientgame {
    std::vector<misplacement> misplaced;
    int moves_checked = 0;
    std::vector<unitsummary> end;
    std::vector<int> food;
};

void check_move(const sentmessage& sent, clientgame& game) {
    const std::uint16_t id = unit_id_of(sent.image);
    const unit* mover = find_unit_by_id(id);
    if (mover == nullptr) {
        game.misplaced.push_back({sent.frame, id, sent.x, sent.y, NAN, NAN});
        return;
    }
    ++game.moves_checked;
    if (std::abs(mover->get_x() - sent.x) > 1.0f || std::abs(mover->get_y() - sent.y) > 1.0f)
        game.misplaced.push_back({sent.frame, id, sent.x, sent.y, mover->get_x(), mover->get_y()});
}

clientgame replay_as_client(const std::vector<sentmessage>& sent) {
    clientgame game;
    simworld world;
    theGlobals.theNetworkGame = true;
    theGlobals.theLocalPlayer = 1;
    lay_out(world);
    if (!world.start())
        return game;
    auto next = sent.begin();
    for (int frame = 0; frame < minute; ++frame) {
        for (; next != sent.end() && next->frame == frame; ++next) {
            const netmsg message = message_of(next->image);
            // Player messages (gold, food, fame) are not the units' to handle.
            if (!is_unit_netmsg(message.get_id()))
                continue;
            global_lock_guard guard;
            if (message.get_id() == NM_UMOVE)
                check_move(*next, game);
            client_unit_netmsg_proc(message);
        }
        world.run_frames(1);
    }
    game.end = summarise(world);
    game.food = food_of_map(world);
    return game;
}

int count_of(const std::vector<sentmessage>& sent, std::uint8_t id) {
    return static_cast<int>(std::count_if(sent.begin(), sent.end(), [id](const sentmessage& m) { return m.image[0] == id; }));
}

TEST(Agreement, AClientReplayingTheServersMessagesShowsTheServersGame) {
    const servergame server = play_as_server();
    ASSERT_FALSE(server.end.empty());
    // The minute held what the replay is to show: marching, fighting, deaths, harvesting and
    // units born during play.
    const std::vector<sentmessage>& sent = server.sent;
    EXPECT_GT(count_of(sent, NM_UMOVE), 20);
    EXPECT_GT(count_of(sent, NM_UATTACK_UNIT), 10);
    EXPECT_GT(count_of(sent, NM_UHARVEST), 30);
    EXPECT_GT(count_of(sent, NM_UDEPOSIT), 1);
    EXPECT_GT(count_of(sent, NM_NEW_UNIT), 0);
    EXPECT_TRUE(std::any_of(server.end.begin(), server.end.end(), [](const unitsummary& u) { return u.dead; }));

    const clientgame client = replay_as_client(sent);
    EXPECT_EQ(client.moves_checked, count_of(sent, NM_UMOVE));
    std::ostringstream misplaced;
    for (const misplacement& m : client.misplaced)
        misplaced << "frame " << m.frame << " unit " << m.id << ": server (" << m.server_x << ", " << m.server_y
                  << ") client (" << m.client_x << ", " << m.client_y << ")\n";
    EXPECT_TRUE(client.misplaced.empty()) << client.misplaced.size() << " moves started elsewhere:\n"
                                          << misplaced.str();
    // Units, their baskets and the fields as the server left them.
    EXPECT_EQ(client.end, server.end);
    ASSERT_EQ(client.food.size(), server.food.size());
    std::ostringstream unlike;
    for (std::size_t cell = 0; cell < server.food.size(); ++cell)
        if (client.food[cell] != server.food[cell])
            unlike << "cell " << cell << ": server " << server.food[cell] << " client " << client.food[cell] << "\n";
    EXPECT_TRUE(unlike.str().empty()) << unlike.str();
}

} // namespace
