#include "ai/aithread.h"

#include "ai/ai.h"
#include "aiworld.h"
#include "foundation/globallock.h"
#include "foundation/globals.h"
#include "foundation/thingptrlist.h"
#include "foundation/thread.h"
#include "foundation/threadmsg.h"
#include "foundation/threadmsgids.h"
#include "foundation/threadmsgqueue.h"
#include "platform/clock.h"
#include "platform/sync.h"
#include "support/log_capture.h"
#include "world/player.h"
#include "world/refusal.h"
#include "world/unit.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

constexpr int first = 0;
constexpr int second = 1;

template <class T>
threadmsg carrying(std::uint32_t id, T contents) {
    return threadmsg(id, sizeof contents, &contents);
}

TEST(ai_thread, messages_without_their_contents_are_logged_and_a_possession_without_a_player_stops_the_thread) {
    struct {
        threadmsg message;
        const char* logged;  // empty for nothing
        bool keeps_running;
        bool stop_queued;
    } const cases[] = {
        {threadmsg(TM_START), "computer_ai_thread - Error: TM_START, missing contents.\n", true, false},
        {threadmsg(TM_POSSESS), "computer_ai_thread - Error: TM_POSSESS, missing contents.\n", true, true},
        {carrying<player*>(TM_POSSESS, nullptr), "computer_ai_thread - Error: TM_POSSESS, missing contents.\n", true,
         true},
        {threadmsg(TM_NEW_UNIT), "computer_ai_thread - Error: TM_NEW_UNIT, missing contents.\n", true, false},
        {carrying<unit*>(TM_NEW_UNIT, nullptr), "computer_ai_thread - Error: TM_NEW_UNIT, NULL unit pointer.\n", true,
         false},
        {carrying<std::uint8_t>(TM_NEW_UNIT, 1), "computer_ai_thread - Error: TM_NEW_UNIT, missing contents.\n", true,
         false},
        {threadmsg(TM_UNIT_COMPLETED), "computer_ai_thread - Error: TM_UNIT_COMPLETED, missing contents.\n", true,
         false},
        {carrying<unit*>(TM_UNIT_COMPLETED, nullptr),
         "computer_ai_thread - Error: TM_UNIT_COMPLETED, NULL unit pointer.\n", true, false},
        {threadmsg(TM_PLAY), "", true, false},
        {threadmsg(TM_STOP), "", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message.get_id());
        log_capture log;
        ai computer(1);
        threadmsgqueue queue;
        platform::event* done = nullptr;
        EXPECT_EQ(handle_ai_message(computer, c.message, queue, done), c.keeps_running);
        if (*c.logged != '\0')
            EXPECT_EQ(log.count(c.logged), 1);
        else
            EXPECT_EQ(log.count("computer_ai_thread"), 0);
        threadmsg queued;
        EXPECT_EQ(queue.peek(queued, true) && queued.get_id() == TM_STOP, c.stop_queued);
        EXPECT_EQ(computer.get_player(), nullptr);
    }
}

TEST(ai_thread, the_loop_keeps_the_start_event_and_its_last_pass_still_decides) {
    aiworld world(sample_plan(2));
    ai computer(1);
    computer.possess(&world.side(second));
    unit& peasant = world.spawn(second, TYPE_PEASANT, 1700.0f, 400.0f);
    computer.file_new_unit(&peasant);
    platform::event done(platform::event::reset_kind::manual);
    platform::event* signalled = &done;

    // The stop overtakes the start: one pass, which still makes the peasant a worker.
    threadmsgqueue stopped;
    stopped.put(TM_START, sizeof signalled, &signalled);
    stopped.put(TM_STOP);
    EXPECT_EQ(computer_ai_thread(computer, stopped), nullptr);
    EXPECT_EQ(peasant.get_command_kind(), CMD_UPGRADE);

    // Start, then a possession without a player, which stops the loop: the start's event comes
    // back for the caller to signal.
    threadmsgqueue started;
    started.put(TM_START, sizeof signalled, &signalled);
    started.put(TM_POSSESS);
    EXPECT_EQ(computer_ai_thread(computer, started), &done);
    EXPECT_FALSE(done.is_set());
}

// Runs the world's part beside a computer player's thread: every change under the global lock,
// as the game's update makes them, until the condition holds or 10 s have passed.
bool play_until(const std::function<void()>& world_step, const std::function<bool()>& condition) {
    const std::uint32_t start = platform::time_ms();
    while (platform::time_ms() - start < 10000) {
        {
            global_lock_guard guard;
            world_step();
            if (condition())
                return true;
        }
        platform::sleep_ms(2);
    }
    return false;
}

TEST(ai_thread, a_computer_player_on_its_own_thread_plays_beside_the_world) {
    aiworld world(plan_with_food(one_cell));
    player& side = world.side(second);
    thread computer_thread;
    ASSERT_TRUE(computer_thread.start(ai_thread_entry));
    side.set_ai_thread(&computer_thread);
    player* played = &side;
    computer_thread.post(TM_POSSESS, sizeof played, &played);

    // Spawning takes the locks it needs (the unit list's, then the global lock as the queue is
    // touched); holding the global lock around it would invert that order.
    unit* peasant = &world.spawn(second, TYPE_PEASANT, 1700.0f, 400.0f);
    unit& enemy_keep = *world.first_of(first, TYPE_KEEP);
    unit& enemy_soldier = *world.first_of(first, TYPE_SOLDIER);
    float drift = 0.0f;
    // The world moves the enemy about while the computer player files the new peasant as a
    // worker and sends it to the keep.
    EXPECT_TRUE(play_until([&] { enemy_soldier.place_at(300.0f + (drift += 0.5f), 340.0f); },
                           [&] { return peasant->get_command_kind() == CMD_UPGRADE; }));
    // A hero arrives and the army goes for the enemy's keep; the keep falls and the attack
    // turns on what is left.
    unit hero;
    hero = *side.get_unit_template(TYPE_CHAMPION);
    hero.set_owner(side.get_number());
    hero.set_hero(true);
    hero.place_at(1700.0f, 450.0f);
    unit* champion = theGlobals.theUnitList->get(spawn_unit(hero, false));
    EXPECT_TRUE(play_until([] {}, [&] { return champion->get_command_kind() == CMD_ATTACK_AREA; }));
    {
        global_lock_guard guard;
        enemy_keep.set_health(0.0f);
        champion->get_queue().clear();
    }
    // An order the computer player gave just before it saw the keep fall still points there;
    // it is taken away again, as the clear above was meant to, until one for what is left comes.
    const auto at_the_keep = [&](const command* head) {
        return static_cast<const pointcommand*>(head)->x == static_cast<int>(enemy_keep.get_x());
    };
    EXPECT_TRUE(play_until(
        [&] {
            const command* head = champion->get_queue().get_head();
            if (head != nullptr && at_the_keep(head))
                champion->get_queue().clear();
        },
        [&] {
            const command* head = champion->get_queue().get_head();
            return head != nullptr && !at_the_keep(head);
        }));
    computer_thread.stop();
    side.set_ai_thread(nullptr);
}

// The computer player orders only what its side can pay; its side's refusals go to no one, as
// its connection is the server's own.
TEST(ai_thread, a_side_that_a_computer_plays_tells_no_one_of_its_refusals) {
    aiworld world(sample_plan(2));
    player& side = world.side(second);
    std::vector<std::string> told;
    set_refusal_notice([&](std::int32_t, const std::string& why) { told.push_back(why); });
    side.set_gold(7);
    thread computer_thread;
    side.set_ai_thread(&computer_thread);
    EXPECT_FALSE(side.add_gold(-10));
    side.refuse(refusal::heroes);
    side.set_ai_thread(nullptr);
    EXPECT_TRUE(told.empty());

    // A side that a person plays is told as ever.
    EXPECT_FALSE(side.add_gold(-10));
    EXPECT_EQ(told, std::vector<std::string>{refusal::gold});
    set_refusal_notice(nullptr);
}

TEST(ai_thread, a_thread_given_no_player_ends_by_itself) {
    log_capture log;
    thread computer_thread;
    ASSERT_TRUE(computer_thread.start(ai_thread_entry));
    computer_thread.post(TM_POSSESS);
    EXPECT_TRUE(computer_thread.wait(10000));
    EXPECT_EQ(log.count("computer_ai_thread - Error: TM_POSSESS, missing contents.\n"), 1);
}

} // namespace
