/*
 * Checks how a unitsfx picks one of the sound-bin indices added for an occasion and turns it into
 * a sample on a recording audio device. The fixture loads a three-entry bin and points theGlobals
 * at it; the tests add indices, play them and count the play_sample calls the device recorded.
 * Clearing device.playing stands for sounds that have ended, so a test that expects a further
 * sample to start does that first. The bin pointer, local player, network flag and build mode are
 * global state, which TearDown resets for the next test.
 */
#include "audio/unitsfx.h"
#include "foundation/globals.h"
#include "foundation/resourcebin.h"
#include "recording_audio.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

constexpr int local_player = 2;
const sound_origin origin{400.0f, 0, 800};

// Three loaded effects in the sound-effect bin, a local player, no network game.
struct unitsfx_test : ::testing::Test {
    temp_dir dir;
    log_capture log;
    audio_setup audio;
    resourcebin<sound> bin;

    void SetUp() override {
        std::string ini = dir.write("sfx.ini", "[main]\nsize = 3\ndirectory = \"sfx/\"\n[resources]\n"
                                               "0 = zero.wav\n1 = one.wav\n2 = two.wav\n");
        ASSERT_TRUE(bin.initialize(ini.c_str()));
        theGlobals.theSfxBin = &bin;
        theGlobals.theLocalPlayer = local_player;
        // Drops whatever was recorded while the bin loaded, because the empty-list test requires
        // that no call at all is left.
        audio.device.calls.clear();
    }
    void TearDown() override {
        // The bin is a member of the fixture and dies with it, so the global pointer must not
        // outlive it.
        theGlobals.theSfxBin = nullptr;
        theGlobals.theLocalPlayer = 0;
        theGlobals.theNetworkGame = false;
        theGlobals.theBuildMode = buildmode::client;
    }

    int plays() const { return audio.device.count("play_sample"); }
};

struct occasion {
    const char* name;
    // Holds a pointer to a member function; std::function passes the unitsfx as the object and the
    // int as the bin index.
    std::function<void(unitsfx&, int)> add;
    std::function<bool(unitsfx&, int owner)> play;
    // True where the owner and the network flag decide whether the sound is heard; attack ignores
    // both.
    bool acknowledgement;
};

const occasion occasions[] = {
    {"selected", &unitsfx::add_selected, [](unitsfx& fx, int owner) { return fx.play_selected(owner, origin); }, true},
    {"confirmation", &unitsfx::add_confirmation,
     [](unitsfx& fx, int owner) { return fx.play_confirmation(owner, origin); }, true},
    {"report", &unitsfx::add_report, [](unitsfx& fx, int owner) { return fx.play_report(owner, origin); }, true},
    {"distress", &unitsfx::add_distress, [](unitsfx& fx, int owner) { return fx.play_distress(owner, origin); }, true},
    {"complete", &unitsfx::add_complete, [](unitsfx& fx, int owner) { return fx.play_complete(owner, origin); }, true},
    {"attack", &unitsfx::add_attack, [](unitsfx& fx, int) { return fx.play_attack(origin); }, false},
};

TEST_F(unitsfx_test, acknowledgements_are_heard_for_local_units_outside_network_games_attacks_always) {
    for (const occasion& o : occasions) {
        for (int owner : {0, local_player, 3}) {
            for (bool network : {false, true}) {
                SCOPED_TRACE(std::string(o.name) + ", owner " + std::to_string(owner) + (network ? ", network" : ""));
                theGlobals.theNetworkGame = network;
                audio.device.calls.clear();
                // Without this, sound 1 would still count as playing from the round before and
                // would not be started again.
                audio.device.playing.clear();
                unitsfx fx;
                o.add(fx, 1);
                // For "selected", owners 0 and 2 give one sample outside a network game and none
                // in one, and owner 3 gives none either way. "attack" gives one in all six
                // combinations.
                bool heard = !o.acknowledgement || (!network && owner != 3);
                // The result is true for muted sounds too, so it does not tell whether anything
                // was heard.
                EXPECT_TRUE(o.play(fx, owner));
                EXPECT_EQ(plays(), heard ? 1 : 0);
                if (heard) {
                    EXPECT_TRUE(audio.device.calls.back().starts_with("set_pan ")) << "panned by the unit's place";
                    EXPECT_TRUE(audio.device.calls.back().ends_with(" 133"));
                }
            }
        }
    }
}

TEST_F(unitsfx_test, a_second_effect_waits_until_the_last_one_has_finished) {
    unitsfx fx;
    fx.add_selected(0);
    fx.add_confirmation(2);
    EXPECT_FALSE(fx.is_playing());
    EXPECT_TRUE(fx.play_selected(local_player, origin));
    EXPECT_TRUE(fx.is_playing());
    EXPECT_TRUE(fx.play_selected(local_player, origin));
    // Both calls report true while the first effect still sounds, yet neither starts a sample:
    // three plays so far, one play_sample.
    EXPECT_TRUE(fx.play_confirmation(local_player, origin));
    EXPECT_EQ(plays(), 1);

    audio.device.playing.clear();  // the effect has ended
    EXPECT_FALSE(fx.is_playing());
    EXPECT_TRUE(fx.play_confirmation(local_player, origin));
    EXPECT_EQ(plays(), 2);
}

TEST_F(unitsfx_test, a_bin_sound_already_playing_for_another_unit_type_is_not_restarted) {
    unitsfx first;
    unitsfx second;
    first.add_attack(1);
    second.add_attack(1);
    EXPECT_TRUE(first.play_attack(origin));
    EXPECT_TRUE(second.play_attack(origin));
    EXPECT_EQ(plays(), 1);
    EXPECT_TRUE(second.is_playing()) << "it picked the sound that plays";
}

TEST_F(unitsfx_test, an_empty_list_plays_nothing_and_reports_false) {
    unitsfx fx;
    EXPECT_FALSE(fx.play_attack(origin));
    fx.add_attack(0);
    // The report entry stays in place to show that the lists are separate: neither attack nor
    // selected may fall back on it.
    fx.add_report(0);
    fx.clear_attack();
    EXPECT_FALSE(fx.play_attack(origin));
    EXPECT_FALSE(fx.play_selected(local_player, origin));
    EXPECT_EQ(plays(), 0);
    EXPECT_TRUE(audio.device.calls.empty());
}

TEST_F(unitsfx_test, picks_among_the_list_and_an_index_beyond_the_bin_is_silent) {
    unitsfx fx;
    fx.add_report(0);
    fx.add_report(2);
    // With even picks, the chance that 40 rounds miss one of the two entries is 2 / 2^40, so the
    // count below does not depend on luck.
    for (int i = 0; i < 40; ++i) {
        audio.device.playing.clear();
        EXPECT_TRUE(fx.play_report(0, origin));
    }
    EXPECT_EQ(plays(), 40);
    EXPECT_EQ(audio.device.count("play_sample -1"), 2) << "each of the two was picked and got its own channel";

    unitsfx beyond;
    // The bin holds indices 0 to 2; the bad index shows up when played, as a false result and a
    // log line.
    beyond.add_distress(7);
    EXPECT_FALSE(beyond.play_distress(0, origin));
    EXPECT_TRUE(log.contains("Invalid array index passed: Index 7 with only 3 elements"));
    EXPECT_EQ(plays(), 40);
}

TEST_F(unitsfx_test, the_server_picks_but_plays_nothing) {
    theGlobals.theBuildMode = buildmode::server;
    // The server loads no sounds: its bin is empty, and no effect may be looked up in it.
    resourcebin<sound> empty;
    theGlobals.theSfxBin = &empty;
    unitsfx fx;
    fx.add_attack(1);
    // The list has an entry, so each shot reports true as it would on a client, although nothing
    // sounds.
    for (int shot = 0; shot < 3; ++shot)
        EXPECT_TRUE(fx.play_attack(origin));
    EXPECT_EQ(plays(), 0);
    EXPECT_FALSE(log.contains("Invalid array index"));
}

TEST_F(unitsfx_test, a_unit_copies_its_templates_lists) {
    unitsfx kind;
    kind.add_complete(2);
    unitsfx unit;
    // Gives the unit an entry of its own, so an assignment that added to the list instead of
    // replacing it could pick bin[0].
    unit.add_complete(0);
    unit = kind;
    // The self-assignment goes through a reference; the copied list must survive it.
    unitsfx& same = unit;
    unit = same;
    EXPECT_TRUE(unit.play_complete(local_player, origin));
    EXPECT_TRUE(bin[2].is_playing());
    EXPECT_FALSE(bin[0].is_playing());
}

} // namespace
