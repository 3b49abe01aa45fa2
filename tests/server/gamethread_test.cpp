#include "hosting.h"
#include "robot.h"
#include "servergame.h"

#include "foundation/globallock.h"
#include "foundation/globals.h"
#include "foundation/log.h"
#include "foundation/resourcebin.h"
#include "foundation/thingptrlist.h"
#include "foundation/thread.h"
#include "foundation/threadmsgids.h"
#include "foundation/threadmsgqueue.h"
#include "graphics/bitmap.h"
#include "graphics/rgb.h"
#include "interface/gameinterface.h"
#include "interface/serverlink.h"
#include "netcomputerplayer.h"
#include "netmsg/netmsg.h"
#include "netmsg/netmsgbuilders.h"
#include "netmsg/netmsgformat.h"
#include "netmsg/netmsgids.h"
#include "platform/surface.h"
#include "platform/sync.h"
#include "platform/video.h"
#include "platform/window.h"
#include "sclient.h"
#include "server.h"
#include "support/virtualscreen.h"
#include "world/command.h"
#include "world/doodad.h"
#include "world/projectile.h"
#include "world/mission.h"
#include "world/player.h"
#include "world/simulation.h"
#include "world/unit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

// Where the robot's unit is sent: open grass between its corner and the lake in the middle.
constexpr int goal_x = 700;
constexpr int goal_y = 700;
// The type that the keep turns into harvesters.
constexpr std::int32_t peasant_type = 4;
// A soldier, of the sort a computer player trains.
constexpr std::int32_t soldier_type = 0;

struct unitplace {
    std::uint16_t id = 0;
    float x = 0.0f;
    float y = 0.0f;
};

template <class T>
int count_of(thingptrlist<T>* list) {
    return list != nullptr ? list->count() : -1;
}

// A computer player that only notes which thread each TM_POSSESS names.
std::mutex possessions_lock;
std::vector<const thread*> possessions;

void noting_computer_player(void* argument) {
    auto& queue = *static_cast<threadmsgqueue*>(argument);
    platform::event* done = thread_procedure_start(queue);
    threadmsg message;
    while (done != nullptr && queue.get(message)) {
        const thread* named = nullptr;
        if (message.get_id() == TM_POSSESS && message.read(named)) {
            std::lock_guard guard(possessions_lock);
            possessions.push_back(named);
        }
    }
    if (done != nullptr)
        done->set();
}

class game : public ::testing::Test {
protected:
    game() {
        // Every pass moves the world on by the same step, however fast the machine.
        theGlobals.theSimulation->get_clock().set_fixed_step(50);
    }
    // The game thread uses the world that the globals free: it ends first, as at the
    // server's shutdown.
    ~game() override { net.host().kill(); }

    server& host() { return net.host(); }

    void join_three() {
        first = net.join_named("first");
        second = net.join_named("second", {first.get()});
        third = net.join_named("third", {first.get(), second.get()});
        for (robot* client : everyone())
            readers.push_back(std::make_unique<streamreader>(*client));
    }
    std::vector<robot*> everyone() { return {first.get(), second.get(), third.get()}; }

    wire_bytes next(int client, const std::function<bool(const wire_bytes&)>& wanted, int timeout_ms = 5000) {
        return readers[static_cast<std::size_t>(client)]->next_that(net, wanted, timeout_ms);
    }
    static bool has_id(const wire_bytes& message, std::uint8_t id) { return !message.empty() && message[0] == id; }

    // The operator's start with every robot ready; each learns the numbering and the mission.
    void ready_lobby() {
        host().set_map(TRIO_MISSION);
        host().set_waiting(true);
        for (robot* client : everyone())
            client->send({NM_READY});
        for (int i = 0; i < 3; ++i) {
            for (int is = 0; is < 3; ++is)
                EXPECT_FALSE(next(i, [](const wire_bytes& m) { return has_id(m, NM_PLAYER_IS); }).empty());
            EXPECT_EQ(next(i, [](const wire_bytes& m) { return has_id(m, NM_MAP_FILENAME); }),
                      text_message(NM_MAP_FILENAME, TRIO_MISSION));
        }
        EXPECT_EQ(host().get_game_state(), SERVERSTATE_LOADING);
    }

    int ready_count() {
        int ready = 0;
        host().for_each_client([&](sclient& record) { ready += record.is_ready() ? 1 : 0; });
        return ready;
    }

    // The robots have loaded: the game begins once the server's game thread has too.
    void all_loaded() {
        for (robot* client : everyone())
            client->send({NM_READY});
        // The server loads the mission and its pictures meanwhile: slow under the sanitizers.
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(next(i, [](const wire_bytes& m) { return has_id(m, NM_START_GAME); }, 30000),
                      wire_bytes{NM_START_GAME});
        ASSERT_TRUE(net.pump_until([&] { return host().get_game_state() == SERVERSTATE_IN_GAME; }));
    }

    void play() {
        ready_lobby();
        all_loaded();
    }

    // The game loaded by the server for one player that is ready already: it begins as soon
    // as the server has loaded.
    void load_for_a_ready_player() {
        first = net.join_named("watcher");
        first->send({NM_READY});
        ASSERT_TRUE(net.pump_until([&] { return ready_count() == 1; }));
        host().set_map(TRIO_MISSION);
        host().set_game_state(SERVERSTATE_LOADING);
        ASSERT_TRUE(host().start_game());
    }

    // A game of that many computer players, begun, watched by a robot (net number 1) that
    // reads its messages; the game window is hidden. Every computer player has taken its side
    // by then: each says it is ready only after.
    void watch_computer_players(int count) {
        host().set_window_visible(false);
        first = net.join_named("watcher");
        readers.push_back(std::make_unique<streamreader>(*first));
        for (int computer = 0; computer < count; ++computer) {
            ASSERT_TRUE(add_computer_player(host(), net.port()));
            EXPECT_FALSE(next(0, [](const wire_bytes& m) { return has_id(m, NM_PLAYER_JOINED); }).empty());
        }
        host().set_map(TRIO_MISSION);
        host().set_waiting(true);
        first->send({NM_READY});
        EXPECT_FALSE(next(0, [](const wire_bytes& m) { return has_id(m, NM_MAP_FILENAME); }).empty());
        first->send({NM_READY});
        ASSERT_EQ(next(0, [](const wire_bytes& m) { return has_id(m, NM_START_GAME); }, 30000),
                  wire_bytes{NM_START_GAME});
    }

    // What wanted finds of the first unit it accepts, as the server has it now.
    template <class Found>
    static std::optional<Found> look_up(const std::function<std::optional<Found>(const unit&)>& wanted) {
        global_lock_guard guard;
        thingptrlist<unit>& units = *theGlobals.theUnitList;
        nodeptr<unit> at;
        units.get_first(at);
        for (unit* member = units.get(at); member != nullptr; units.increment(at), member = units.get(at)) {
            if (std::optional<Found> found = wanted(*member))
                return found;
        }
        return std::nullopt;
    }

    // A unit of that connection's player that can walk.
    static unitplace walker_of(std::int32_t net_number) {
        const std::optional<unitplace> found = look_up<unitplace>([&](const unit& member) -> std::optional<unitplace> {
            if (member.get_owner() != net_number || !member.get_status().can_move)
                return std::nullopt;
            return unitplace{static_cast<std::uint16_t>(member.get_id()), member.get_x(), member.get_y()};
        });
        EXPECT_TRUE(found.has_value()) << "player " << net_number << " has no unit that walks";
        return found.value_or(unitplace{});
    }

    static float distance_to_goal(std::uint16_t id) {
        return look_up<float>([&](const unit& member) -> std::optional<float> {
                   if (member.get_id() != id)
                       return std::nullopt;
                   return std::hypot(member.get_x() - goal_x, member.get_y() - goal_y);
               })
            .value_or(-1.0f);
    }

    // How many messages of each id the client receives in that long.
    std::map<std::uint8_t, int> heard_over(int client, int ms) {
        std::map<std::uint8_t, int> heard;
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        for (auto now = std::chrono::steady_clock::now(); now < end; now = std::chrono::steady_clock::now()) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - now).count();
            const wire_bytes message = readers[static_cast<std::size_t>(client)]->next(net, static_cast<int>(left) + 1);
            if (!message.empty())
                ++heard[message[0]];
        }
        return heard;
    }

    static int unit_count() {
        global_lock_guard guard;
        return count_of(theGlobals.theUnitList);
    }

    servergame folder;
    hosting net;
    std::unique_ptr<robot> first, second, third;
    std::vector<std::unique_ptr<streamreader>> readers;
};

TEST_F(game, the_game_starts_once_the_server_and_every_client_have_loaded) {
    join_three();
    ready_lobby();
    first->send({NM_READY});
    second->send({NM_READY});
    // The game thread has loaded once it sets the waiting flag; the third client has not.
    ASSERT_TRUE(net.pump_until([&] { return host().is_waiting() && ready_count() == 2; }, 30000));
    for (robot* client : everyone())
        EXPECT_FALSE(client->has_message());
    EXPECT_EQ(host().get_game_state(), SERVERSTATE_LOADING);
    EXPECT_GT(unit_count(), 0);

    third->send({NM_READY});
    for (robot* client : everyone())
        EXPECT_EQ(net.next_for(*client), wire_bytes{NM_START_GAME});
    EXPECT_TRUE(net.pump_until([&] { return host().get_game_state() == SERVERSTATE_IN_GAME; }));
    EXPECT_TRUE(file_gets("server/mainlog.txt", "Entering main message loop...\n\n"));

    // The close box only hides the window; the operator can show it again.
    platform::window* shown = host().get_game_window();
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(shown->is_visible());
    shown->post(platform::MSG_CLOSE);
    ASSERT_TRUE(net.pump_until([&] { return !host().is_window_visible(); }));
    EXPECT_FALSE(shown->is_visible());
    EXPECT_EQ(host().get_game_window(), shown);
}

TEST_F(game, a_clients_order_moves_its_unit_on_the_server_and_every_client_hears_of_it) {
    host().set_window_visible(false);
    join_three();
    play();
    const unitplace walker = walker_of(3);  // the third connection's player
    const float start = distance_to_goal(walker.id);
    netmsg order;
    ASSERT_TRUE(netmsg_unit_move(&order, walker.id, walker.x, walker.y, goal_x, goal_y));
    wire_bytes wire(static_cast<std::size_t>(order.get_size()));
    order.serialize(wire.data());
    third->send(wire);

    for (int i = 0; i < 3; ++i) {
        const wire_bytes moved = next(i, [&](const wire_bytes& m) {
            return has_id(m, NM_UMOVE) && m.size() >= 6 && (m[4] | m[5] << 8) == walker.id;
        });
        EXPECT_FALSE(moved.empty()) << "client " << i;
    }
    EXPECT_TRUE(net.pump_until([&] { return distance_to_goal(walker.id) < start - 32.0f; }, 10000));

    // The operator's chat line speaks as the server, sender 255, to everyone.
    netmsg typed;
    ASSERT_TRUE(netmsg_chat_all(&typed, 5, "hello"));
    EXPECT_TRUE(send_to_server(typed));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(next(i, [](const wire_bytes& m) { return has_id(m, NM_CHAT); }),
                  numbered_text(NM_CHAT, 255, "hello"));
}

TEST_F(game, a_computer_player_short_of_gold_leaves_the_watching_players_in_peace) {
    ASSERT_NO_FATAL_FAILURE(watch_computer_players(1));
    {
        // The watcher is net number 1, the computer player 2: its side has spent all it had.
        global_lock_guard guard;
        player* computer = theGlobals.theMission->get_player(2);
        ASSERT_NE(computer, nullptr);
        computer->set_gold(0);
        computer->set_fame(0);
        // Three peasants beside its keep, for it to make workers of at the keep.
        const unit* keep = nullptr;
        for (const unit& member : computer->get_units().locked())
            if (member.get_status().storehouse)
                keep = &member;
        ASSERT_NE(keep, nullptr);
        for (int i = 0; i < 3; ++i) {
            unit peasant;
            peasant = *computer->get_unit_template(peasant_type);
            peasant.set_owner(computer->get_number());
            peasant.place_at(keep->get_x() + 40.0f * static_cast<float>(i - 1), keep->get_y() + 80.0f);
            spawn_unit(peasant, true);
        }
    }

    // Its recruiting and the peasants' upgrades are refused at once. Asked again at every step
    // of the computer player, each refusal would end a command that every connection hears
    // of, about a hundred a second; the new peasants only settle in. The game runs at about
    // twice the wall clock's pace meanwhile.
    heard_over(0, 1000);
    const std::map<std::uint8_t, int> heard = heard_over(0, 3000);
    const auto count = [&](std::uint8_t id) { return heard.contains(id) ? heard.at(id) : 0; };
    EXPECT_LT(count(NM_USTOP), 30);
    EXPECT_EQ(count(NM_CHAT), 0);
}

// The server gives the mission's slots newest connection first, so computer players added after
// a person has joined (as after every kill_game) hold the first slots. They fight the person all
// the same: each side gains an army of heroes, as its keep would give it, eating more than its
// food grows, so that it goes at once. The person's client hears heroes of both sides attack
// its units, and its units hurt.
TEST_F(game, computer_players_added_after_a_person_fight_that_person) {
    // Long steps of the game: the armies cross the map in a few seconds of the wall clock.
    theGlobals.theSimulation->get_clock().set_fixed_step(150);
    ASSERT_NO_FATAL_FAILURE(watch_computer_players(2));
    std::map<std::uint16_t, std::int32_t> watched;  // the watcher's units' health, by id
    std::map<std::uint16_t, std::int32_t> heroes;  // their sides, by id
    {
        global_lock_guard guard;
        // The watcher joined first: the computer players hold the first two slots.
        player* watcher = theGlobals.theMission->get_player(1);
        ASSERT_NE(watcher, nullptr);
        ASSERT_EQ(watcher->get_array_index(), 2);
        for (const unit& member : watcher->get_units().locked())
            watched[static_cast<std::uint16_t>(member.get_id())] = member.get_health();
        ASSERT_FALSE(watched.empty());
        for (const std::int32_t side : {1, 2, 3}) {
            // Nobody goes hungry: only blows take health.
            player* fed = theGlobals.theMission->get_player(side);
            ASSERT_NE(fed, nullptr);
            fed->change_food_capacity(1000000);
            fed->set_food(1000000);
        }
        for (const std::int32_t side : {2, 3}) {
            player& computer = *theGlobals.theMission->get_player(side);
            for (int i = 0; i < 12; ++i) {
                unit hero;
                hero = *computer.get_unit_template(soldier_type);
                hero.set_owner(side);
                hero.set_hero(true);
                hero.set_food_intake(1000);
                hero.place_at(static_cast<float>(computer.get_start_x() + 30 * (i % 4)),
                              static_cast<float>(computer.get_start_y() + 30 * (i / 4)));
                const unit* spawned = theGlobals.theUnitList->get(spawn_unit(hero, true));
                ASSERT_NE(spawned, nullptr);
                heroes[static_cast<std::uint16_t>(spawned->get_id())] = side;
            }
        }
    }
    std::set<std::int32_t> attackers;  // the sides heard attacking the watcher's units
    bool hurt = false;
    // Sent at once, they cross the map in half a minute of the game, which runs at about seven
    // times the wall clock's pace; they fight each other too where they meet.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(90);
    while ((!hurt || attackers.size() < 2) && std::chrono::steady_clock::now() < end) {
        const wire_bytes message = readers[0]->next(net, 100);
        if (has_id(message, NM_UATTACK_UNIT)) {
            const auto attack = netmsgs::decode<netmsgs::uattack_unit>(message.data() + 1, message.size() - 1);
            ASSERT_TRUE(attack.has_value());
            if (heroes.contains(attack->unit.id) && watched.contains(attack->other))
                attackers.insert(heroes[attack->unit.id]);
        }
        if (has_id(message, NM_UHEALTH)) {
            const auto health = netmsgs::decode<netmsgs::uhealth>(message.data() + 1, message.size() - 1);
            ASSERT_TRUE(health.has_value());
            const auto own = watched.find(health->unit.id);
            if (own != watched.end()) {
                hurt = hurt || health->health < own->second;
                own->second = health->health;
            }
        }
    }
    EXPECT_EQ(attackers, (std::set<std::int32_t>{2, 3})) << "not every computer player attacked the watcher";
    EXPECT_TRUE(hurt) << "the watcher's units were never hurt";
}

// Until the game thread stops, it tells the computer players of their sides' new units: a
// kill must not free a computer player that a side can still post to. The test's thread gives
// them units as fast as the game does at its busiest while their game is killed (the
// sanitizers see a post to a freed thread).
TEST_F(game, a_game_killed_while_its_computer_players_are_told_of_new_units_posts_to_none_freed) {
    ASSERT_NO_FATAL_FAILURE(watch_computer_players(2));
    std::vector<std::int32_t> computer_sides;
    host().for_each_client([&](sclient& record) {
        if (record.get_shown_name() != "watcher")
            computer_sides.push_back(record.get_net_number());
    });
    ASSERT_EQ(computer_sides.size(), 2u);

    std::atomic<bool> killed{false};
    std::atomic<int> passes{0};
    std::thread busy_game([&] {
        for (int pass = 0; !killed; ++pass) {
            // Not the lock's every moment: the game and its computer players take it too.
            std::this_thread::sleep_for(std::chrono::microseconds(200));
            global_lock_guard guard;
            mission* world = theGlobals.theMission;
            for (std::int32_t side : computer_sides) {
                player* computer = world != nullptr ? world->get_player(side) : nullptr;
                if (computer == nullptr)
                    continue;
                if (pass % 8 == 0) {
                    unit peasant;
                    peasant = *computer->get_unit_template(peasant_type);
                    peasant.set_owner(side);
                    peasant.place_at(static_cast<float>(computer->get_start_x()),
                                     static_cast<float>(computer->get_start_y()));
                    spawn_unit(peasant, true);
                }
            }
            passes = pass;
        }
    });
    EXPECT_TRUE(net.pump_until([&] { return passes > 100; }));
    host().kill();
    killed = true;
    busy_game.join();
    EXPECT_EQ(host().get_ai_threads().count(), 0);
    EXPECT_FALSE(host().is_game_running());
}

TEST_F(game, a_killed_game_leaves_an_empty_world_and_the_next_starts_afresh_in_fresh_logs) {
    host().set_window_visible(false);
    join_three();
    play();
    const int units = unit_count();
    write_log("first game's entry\n");
    write_net_log("first game's net entry\n");

    host().kill();
    EXPECT_EQ(host().get_game_state(), SERVERSTATE_LOBBY);
    EXPECT_FALSE(host().is_game_running());
    EXPECT_EQ(host().get_game_window(), nullptr);
    // The interface stays for the next game; what read the gone window must not.
    EXPECT_FALSE(theGlobals.theInterface->get_input().devices().is_attached());
    {
        global_lock_guard guard;
        globals& g = theGlobals;
        for (int count : {count_of(g.theUnitList), count_of(g.theVisibleUnitList), count_of(g.theProjectileList),
                          count_of(g.theVisibleProjectileList), count_of(g.theSpareProjectileList),
                          count_of(g.theDoodadList), count_of(g.theVisibleDoodadList)})
            EXPECT_EQ(count, 0);
        EXPECT_EQ(g.theArmorTable, nullptr);
        EXPECT_EQ(g.theProjectileTemplates, nullptr);
        // Between games the server holds no mission and no pictures.
        EXPECT_EQ(g.theMission, nullptr);
        EXPECT_EQ(g.theGraphicsBin->size(), 0);
        EXPECT_EQ(g.theDoodadBin->size(), 0);
    }
    EXPECT_NE(file_text("server/mainlog.txt").find("first game's entry"), std::string::npos);

    play();
    EXPECT_EQ(unit_count(), units);
    const std::string main_log = file_text("server/mainlog.txt");
    EXPECT_EQ(main_log.find("first game's entry"), std::string::npos);
    EXPECT_NE(main_log.find("--- Log Started ---"), std::string::npos);
    const std::string net_log = file_text("server/netlog.txt");
    EXPECT_EQ(net_log.find("first game's net entry"), std::string::npos);
    EXPECT_NE(net_log.find("--- Log Started ---"), std::string::npos);
}

TEST_F(game, a_mission_that_cannot_be_loaded_is_reported_once_and_the_game_waits_for_the_operator) {
    host().set_map("missions/missing.crp");
    ASSERT_TRUE(host().start_game());
    // A sanitizer build on a busy machine can take many seconds to get this far.
    EXPECT_TRUE(file_gets("gamelog.txt", "Error: Failed to load mission file: missions/missing.crp\n", 60000));
    EXPECT_TRUE(file_gets("server/mainlog.txt", "load_game_mission() Failed", 60000));
    // Later passes run: the window's messages are still taken.
    ASSERT_TRUE(net.pump_until([&] { return host().get_game_window() != nullptr; }));
    host().get_game_window()->post(platform::MSG_CLOSE);
    ASSERT_TRUE(net.pump_until([&] { return !host().is_window_visible(); }));
    const std::string game_log = file_text("gamelog.txt");
    const std::string failure = "Error: Failed to load mission file";
    EXPECT_EQ(game_log.find(failure), game_log.rfind(failure));
    const std::string main_log = file_text("server/mainlog.txt");
    EXPECT_EQ(main_log.find("load_game_mission() Failed"), main_log.rfind("load_game_mission() Failed"));
    EXPECT_NE(main_log.find("load_game_mission() Failed"), std::string::npos);

    host().kill();
    EXPECT_FALSE(host().is_game_running());
    EXPECT_EQ(host().get_game_window(), nullptr);
    EXPECT_EQ(host().get_game_state(), SERVERSTATE_LOBBY);
}

TEST_F(game, without_a_display_the_game_runs_in_a_hidden_window) {
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    const std::string previous = driver != nullptr ? driver : "";
    setenv("SDL_VIDEODRIVER", "no such display", 1);
    ASSERT_NO_FATAL_FAILURE(load_for_a_ready_player());
    EXPECT_TRUE(net.pump_until([&] { return host().get_game_state() == SERVERSTATE_IN_GAME; }, 30000));
    setenv("SDL_VIDEODRIVER", previous.c_str(), 1);
    ASSERT_NE(host().get_game_window(), nullptr);
    EXPECT_TRUE(host().get_game_window()->is_hidden());
    EXPECT_TRUE(file_gets("server/mainlog.txt", "No display for the game window"));
}

// The share of the minimap square's pixels in the window that show the mission's preview.
double minimap_shows_preview(const platform::window& window, bitmap& preview) {
    const platform::surface_ptr shown = platform::read_window_pixels(window);
    const gameinterface& hud = *theGlobals.theInterface;
    if (shown == nullptr || hud.get_minimap_x() + preview.get_width() > shown->width() ||
        hud.get_minimap_y() + preview.get_height() > shown->height())
        return 0.0;
    int same = 0;
    for (int y = 0; y < preview.get_height(); ++y)
        for (int x = 0; x < preview.get_width(); ++x)
            same += rgb_from_pixel(shown->row(hud.get_minimap_y() + y)[hud.get_minimap_x() + x]) ==
                            preview.get_pixel(x, y)
                        ? 1
                        : 0;
    return static_cast<double>(same) / (preview.get_width() * preview.get_height());
}

TEST_F(game, on_a_screen_the_game_window_shows_the_game) {
    // Only a display that someone could see has the game thread draw its frames.
    virtualscreen screen;
    ASSERT_TRUE(screen.is_running()) << "the test needs Xvfb (scripts/deps.sh installs it)";
    ASSERT_NO_FATAL_FAILURE(load_for_a_ready_player());
    ASSERT_TRUE(net.pump_until([&] { return host().get_game_state() == SERVERSTATE_IN_GAME; }, 30000));
    platform::window* shown = host().get_game_window();
    ASSERT_NE(shown, nullptr);
    ASSERT_TRUE(platform::frames_are_seen());

    // The panel's minimap shows the mission's preview, under a few units' dots and the view's
    // frame: the game's frames reach the window.
    bitmap preview;
    ASSERT_TRUE(preview.create(128, 128));
    {
        global_lock_guard guard;
        theGlobals.theMission->draw_preview(preview, 0, 0);
    }
    EXPECT_TRUE(net.pump_until([&] { return minimap_shows_preview(*shown, preview) > 0.8; }, 30000))
        << minimap_shows_preview(*shown, preview);
    host().kill();
}

TEST_F(game, once_loaded_every_computer_player_is_told_to_take_over_its_player) {
    host().set_window_visible(false);
    std::vector<const thread*> computers;
    thingptrlist<thread>& players = host().get_ai_threads();
    for (int i = 0; i < 2; ++i) {
        nodeptr<thread> front;
        players.get_first(front);
        ASSERT_TRUE(players.add_new(front));
        ASSERT_TRUE(players.get(front)->start(noting_computer_player));
        computers.push_back(players.get(front));
    }
    {
        std::lock_guard guard(possessions_lock);
        possessions.clear();
    }
    ASSERT_NO_FATAL_FAILURE(load_for_a_ready_player());
    EXPECT_TRUE(net.pump_until([&] { return host().get_game_state() == SERVERSTATE_IN_GAME; }, 30000));
    const auto noted = [] {
        std::lock_guard guard(possessions_lock);
        return possessions;
    };
    ASSERT_TRUE(net.pump_until([&] { return noted().size() == computers.size(); }));
    std::vector<const thread*> told = noted();
    std::sort(told.begin(), told.end());
    std::sort(computers.begin(), computers.end());
    EXPECT_EQ(told, computers);
}

} // namespace
