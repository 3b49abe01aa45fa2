#pragma once
// Cuts the byte stream of a connection back into messages. Bytes arrive in whatever pieces
// the network delivers; a message is taken out only once all its bytes are here, and never
// takes bytes of the message after it.

#include "netmsg/netmsg.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class netmsgdecoder {
public:
    enum class status {
        message,     // a whole message was taken out
        incomplete,  // more bytes are needed first
        invalid_id,  // the next byte is no message id; the stream cannot be followed further
    };

    void append(const std::uint8_t* bytes, std::size_t count);
    // Moves the oldest whole message into out.
    status take(netmsg& out);
    // What take would report, without taking anything.
    status next_status() const;
    void clear();

    std::size_t buffered() const { return m_bytes.size() - m_start; }
    // The bytes the oldest message needs in all, as far as they can be known yet: 1 before
    // its id has arrived, the fixed part before a text message's length byte has arrived.
    // -1 for an invalid id.
    int needed() const;
    // The id of the oldest message, -1 when nothing is buffered.
    int next_id() const { return buffered() == 0 ? -1 : m_bytes[m_start]; }

private:
    std::vector<std::uint8_t> m_bytes;
    std::size_t m_start = 0;  // the first byte not yet taken
};
