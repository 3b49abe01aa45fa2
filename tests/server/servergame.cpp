/*
 * Gives a test its own game folder with the server's globals in place, and reads what a hosting
 * sends to a robot. servergame changes the working folder and globals of the whole process, so two
 * must not live at once. streamreader pumps the hosting while it waits, gathers the robot's bytes
 * in m_buffer and cuts them by the netmsg table. The file helpers let a test wait for a log's
 * text.
 */
#include "servergame.h"

#include "foundation/globals.h"
#include "hosting.h"
#include "netmsg/netmsg.h"
#include "platform/clock.h"
#include "server.h"
#include "support/shared_game.h"
#include "world/missiongenerator.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

const fs::path& game_root() {
    return shared_game_folder([] {
        return shared_game_plan{{"settings", "client/settings", "server/settings"},
                                {{TRIO_MISSION, sample_plan(3, 64, 64)}}};
    });
}

} // namespace

void link_game_data(const fs::path& game) { link_shared_game(game_root(), game); }

servergame::servergame() : m_previous(fs::current_path()) {
    const fs::path game = folder();
    // Everything is shared but the server's folder, where each test's logs go.
    fs::create_directories(game / "server");
    link_game_data(game);
    fs::current_path(game);
    server::install_in_globals();
    EXPECT_TRUE(theGlobals.create_all(buildmode::server));
}

servergame::~servergame() {
    // Comes first, while the server deleter is still set. The globals outlive this object, so the
    // rest is put back for the next test.
    theGlobals.destroy_all();
    theGlobals.theServerMaker = nullptr;
    theGlobals.theServerDeleter = nullptr;
    theGlobals.theBuildMode = buildmode::client;
    // The folder is left before m_dir is destroyed, which happens after this body.
    fs::current_path(m_previous);
}

std::size_t streamreader::whole_size() const {
    if (m_buffer.empty())
        return 0;
    const int at = netmsg::length_index(m_buffer[0]);
    // at counts from the byte after the id: with at 1 the length is m_buffer[2], so 3 bytes must
    // be there before it is read.
    if (at >= 0 && m_buffer.size() < static_cast<std::size_t>(at) + 2)
        return 0;
    const int size = netmsg::calc_size(m_buffer[0], at >= 0 ? m_buffer.data() + 1 : nullptr);
    EXPECT_GT(size, 0) << "message id " << int(m_buffer[0]);
    if (size <= 0)
        return m_buffer.size();
    return m_buffer.size() >= static_cast<std::size_t>(size) ? static_cast<std::size_t>(size) : 0;
}

wire_bytes streamreader::next(hosting& net, int timeout_ms) {
    const bool whole = net.pump_until(
        [&] {
            if (whole_size() != 0)
                return true;
            if (m_client.has_message()) {
                // The robot's cuts may not match the message table, so its bytes are joined in
                // order and cut afresh.
                const wire_bytes more = m_client.next(0);
                m_buffer.insert(m_buffer.end(), more.begin(), more.end());
            }
            return whole_size() != 0;
        },
        timeout_ms);
    if (!whole)
        return {};
    const auto size = static_cast<std::ptrdiff_t>(whole_size());
    wire_bytes message(m_buffer.begin(), m_buffer.begin() + size);
    m_buffer.erase(m_buffer.begin(), m_buffer.begin() + size);
    return message;
}

wire_bytes streamreader::next_that(hosting& net, const std::function<bool(const wire_bytes&)>& wanted, int timeout_ms) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (std::chrono::steady_clock::now() < deadline) {
        const auto left = deadline - std::chrono::steady_clock::now();
        // The cast drops fractions; adding 1 turns 0.4 ms left into a wait of 1, not 0.
        wire_bytes message =
            next(net, static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(left).count()) + 1);
        // wanted is not called with an empty message, so it can read the id unchecked.
        if (message.empty() || wanted(message))
            return message;
    }
    return {};
}

std::string file_text(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

bool file_gets(const fs::path& path, const std::string& fragment, int timeout_ms) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    // The text is looked for before the clock, so even a limit of 0 reads the file once.
    while (file_text(path).find(fragment) == std::string::npos) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        platform::sleep_ms(5);
    }
    return true;
}
