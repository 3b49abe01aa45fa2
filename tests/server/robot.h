#pragma once
// A player's client as the server tests play it: a plain blocking socket on 127.0.0.1 that
// sends the wire_bytes it is given and cuts what arrives into the server's messages (lobby and
// game) by a size table of its own, so the tests do not lean on the framing code they check.

#include <cstdint>
#include <string>
#include <vector>

using wire_bytes = std::vector<std::uint8_t>;

class robot {
public:
    explicit robot(std::uint16_t port);
    // With the socket's receive buffer set to that many bytes first: a reader whose window
    // fills at once.
    robot(std::uint16_t port, int receive_buffer);
    ~robot();
    robot(const robot&) = delete;
    robot& operator=(const robot&) = delete;

    bool is_connected() const { return m_fd >= 0; }
    void send(const wire_bytes& message) const;
    // Reads what has arrived, without waiting; true when a whole message is buffered.
    bool has_message();
    // The next whole message; empty when none comes within the limit.
    wire_bytes next(int timeout_ms = 5000);
    // Reads what has arrived, without waiting; true once the server has ended the stream.
    bool has_ended();
    // True when the server ends the stream within the limit; messages before the end are
    // skipped.
    bool sees_end(int timeout_ms = 5000);
    void close();

private:
    // The size of the buffered message at the front, 0 while it is incomplete.
    std::size_t whole_size() const;
    // Reads once; false when the stream ended or nothing came within the limit.
    bool read_some(int timeout_ms);

    int m_fd = -1;
    bool m_ended = false;
    wire_bytes m_buffer;
};

// The messages' wire_bytes.
wire_bytes text_message(std::uint8_t id, const std::string& text);
wire_bytes numbered_text(std::uint8_t id, std::uint8_t number, const std::string& text);
