#pragma once
// The client's record of one player in the server's lobby: the name the player logged in with,
// the number the server gave its connection, and the mission player it controls in the coming
// game. The records live in theGlobals.theNetPlayerAssocList from the player's joining to its
// leaving, so they carry over from one game to the next in the same lobby.

#include <cstdint>
#include <string>

class cclient {
public:
    cclient() = default;
    // The name is copied as text of its own.
    cclient(const cclient& other) { *this = other; }
    cclient& operator=(const cclient& other);
    virtual ~cclient() = default;

    // A null text changes nothing.
    void set_name(const char* text);
    // Exactly length bytes of text, as messages carry names (without a terminating NUL).
    void set_name(std::uint32_t length, const std::uint8_t* text);
    // Null while no name is set.
    const char* get_name() const { return m_hasName ? m_name.c_str() : nullptr; }

    // The mission player this connection controls; -1 for none.
    std::int32_t get_local_number() const { return m_localNumber; }
    void set_local_number(std::int32_t number) { m_localNumber = number; }
    // The server's number for the connection; -1 for none.
    std::int32_t get_net_number() const { return m_netNumber; }
    void set_net_number(std::int32_t number) { m_netNumber = number; }

private:
    std::string m_name;
    bool m_hasName = false;
    std::int32_t m_localNumber = -1;
    std::int32_t m_netNumber = -1;
};
