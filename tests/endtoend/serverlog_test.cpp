// The server program running a game of the bundled first mission between two computer
// players, as an operator starts one, on a display that shows no one its window: its main log
// is read by people, so it stays short and says each thing a few times at most, however long
// the game runs; and it leaves the machine's processors to others, not drawing frames that no
// one sees.
//
// A network game runs on the wall clock: the test plays the two minutes it judges.

#include "bundledgame.h"
#include "support/serverprocess.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <thread>

namespace fs = std::filesystem;

namespace {

constexpr auto played = std::chrono::minutes(2);
constexpr std::uintmax_t most_log_bytes = 20 * 1024;
constexpr int most_repeats = 10;
// Of one processor, all the server's threads together. A game drawn for no one took all of
// one; a machine busy with other work only gives the server less.
constexpr double most_processor_share = 0.5;

class server_log : public ::testing::Test {
protected:
    server_log() : m_previous(fs::current_path()), m_port(free_port()) {
        fs::current_path(bundled_game());
        EXPECT_TRUE(add_server_settings(m_port));
    }
    ~server_log() override { fs::current_path(m_previous); }

    fs::path m_previous;
    std::uint16_t m_port;
};

TEST_F(server_log, a_game_of_two_computer_players_writes_a_short_log_and_leaves_the_processor_alone) {
    serverprocess server(bundled_game().string(), serverprocess::display::dummy);
    server.type("map 01-first-harvest.crp");
    ASSERT_TRUE(server.wait_for("Current set map: missions/01-first-harvest.crp")) << server.output() << server.errors();
    for (int joined = 0; joined < 2; ++joined) {
        server.type("join_ai");
        ASSERT_TRUE(server.wait_for("' connected.\n")) << server.unmatched();
    }
    server.type("start");
    ASSERT_TRUE(server.wait_for("Server and clients ready, starting game...", 60000)) << server.unmatched();

    // The game's time is the wall clock's. The server's output is taken in meanwhile, so that
    // it never waits on a full pipe.
    const auto begun = std::chrono::steady_clock::now();
    const std::uint64_t cpu_begun_ms = server.cpu_ms();
    const auto end = begun + played;
    for (auto now = std::chrono::steady_clock::now(); now < end; now = std::chrono::steady_clock::now()) {
        std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(end - now, std::chrono::seconds(1)));
        server.drain();
    }
    const double share = static_cast<double>(server.cpu_ms() - cpu_begun_ms) /
                         static_cast<double>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                                 std::chrono::steady_clock::now() - begun)
                                                 .count());
    EXPECT_LT(share, most_processor_share);
    server.type("kill_game");
    EXPECT_TRUE(server.wait_for("game thread down.\n", 20000)) << server.unmatched();
    server.type("quit");
    ASSERT_EQ(server.wait_exit(20000), 0) << server.errors();

    // Each game writes a main log of its own.
    const std::string written = read_text((bundled_game() / "server/mainlog.txt").string());
    ASSERT_FALSE(written.empty());
    EXPECT_LE(written.size(), most_log_bytes) << written.substr(0, 4000);
    // Lines differ only by their time stamps when the same thing is said again.
    const std::string unstamped = std::regex_replace(written, std::regex("[0-9]{2}:[0-9]{2}:[0-9]{2}  "), "");
    std::map<std::string, int> times;
    std::istringstream lines(unstamped);
    for (std::string line; std::getline(lines, line);)
        if (!line.empty())
            ++times[line];
    for (const auto& [line, count] : times)
        EXPECT_LE(count, most_repeats) << "written " << count << " times: " << line;
}

} // namespace
