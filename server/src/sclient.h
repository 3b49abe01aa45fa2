#pragma once
// The server's record of one connection: the name the client gave, its net number, its last
// measured ping, its ready mark and, for the game being started, the mission player it plays.
// The host thread writes the record; the console, ping and game threads read it.

#include "network/netsock.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

class sclient {
public:
    // Shown for a connection that has not named itself yet.
    static constexpr const char* unnamed = "(unnamed)";
    static constexpr std::uint32_t default_ping_interval = 1000;
    // The kick's reason for a connection closed for not naming itself.
    static constexpr const char* no_name_in_time = "No name was given in time.";
    // A person types a line in seconds: ten at once cover a quick exchange, and one every two
    // seconds after is more than anyone keeps up. A flood then adds about 130 bytes a second
    // to the logs instead of all it sends.
    static constexpr std::int32_t chat_log_burst = 10;
    static constexpr std::uint32_t chat_log_interval_ms = 2000;

    sclient() = default;
    virtual ~sclient() = default;
    // One record per connection: a copy would close the connection twice.
    sclient(const sclient&) = delete;
    sclient& operator=(const sclient&) = delete;

    // The first length bytes of the text, up to a NUL; control bytes become '?', since
    // every client refuses a name with them. False for a null text.
    bool set_name(const std::uint8_t* text, std::uint32_t length);
    bool has_name() const;
    // The name, or unnamed.
    std::string get_shown_name() const;

    // Never given to another connection of the run, as a net number is: a drop asked for by
    // serial cannot close a newcomer that took the number of one that has gone.
    void set_serial(std::uint64_t serial) { m_serial = serial; }
    std::uint64_t get_serial() const { return m_serial.load(); }
    void set_net_number(std::int32_t number) { m_netNumber = number; }
    std::uint8_t get_net_number() const { return static_cast<std::uint8_t>(m_netNumber.load()); }

    // Both stamps are 24-bit millisecond times; the clock wraps at 2^24 in between.
    void set_ping(std::uint32_t sent, std::uint32_t now);
    std::int32_t get_ping() const { return m_ping.load(); }
    // Sends NM_PING when the interval has passed since the last one (clock in milliseconds).
    void send_ping(std::uint32_t now_ms);
    void send_ping();

    // True once, when the connection has gone longer than limit_ms since it was made without
    // naming itself (clock in milliseconds).
    bool naming_overdue(std::uint32_t now_ms, std::uint32_t limit_ms);
    // Whether the connection has gone longer than limit_ms since it was made without naming
    // itself.
    bool silent_for(std::uint32_t now_ms, std::uint32_t limit_ms) const;

    // Whether a chat line said at now_ms goes to the console and the logs: a burst of
    // chat_log_burst lines, then one more for every chat_log_interval_ms gone by. The lines
    // that may not are counted. Host thread only, as chat is handled there.
    bool may_log_chat(std::uint32_t now_ms);
    // Prints how many chat lines were not logged since the last such line, if any were.
    void print_unlogged_chat();
    // A computer player of the server's own (join_ai), not a person.
    void set_computer(bool computer) { m_computer = computer; }
    bool is_computer() const { return m_computer.load(); }

    void set_ready(bool ready) { m_ready = ready; }
    bool is_ready() const { return m_ready.load(); }
    void set_player_index(std::int32_t index) { m_playerIndex = index; }
    std::int32_t get_player_index() const { return m_playerIndex.load(); }

    netsock& get_socket() { return m_socket; }

private:
    static std::uint32_t made_now();

    mutable std::mutex m_nameMutex;
    std::optional<std::string> m_name;
    std::atomic<std::uint64_t> m_serial{0};
    std::atomic<std::int32_t> m_netNumber{-1};
    std::atomic<std::int32_t> m_ping{0};
    std::atomic<std::uint32_t> m_lastPingSent{0};
    std::uint32_t m_pingInterval = default_ping_interval;
    const std::uint32_t m_madeAt = made_now();
    std::atomic<bool> m_overdue{false};
    netsock m_socket{-1};
    std::int32_t m_chatCredit = chat_log_burst;
    std::uint32_t m_chatCreditAt = m_madeAt;
    std::uint32_t m_unloggedChat = 0;
    std::atomic<bool> m_computer{false};
    std::atomic<bool> m_ready{false};
    std::atomic<std::int32_t> m_playerIndex{-1};
};
