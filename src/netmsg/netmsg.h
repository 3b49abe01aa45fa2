#pragma once
// One network message: an id byte and the contents that follow it on the wire. The id alone
// determines the length (for the text messages together with a length byte inside the
// contents), so messages follow each other on the stream with no header.

#include "netmsg/netmsgids.h"

#include <cstdint>
#include <vector>

class netmsg {
public:
    // The largest message: id, net number, text length 255 and the text.
    static constexpr int max_size = 258;

    // An invalid id leaves the message an NM_NOP.
    explicit netmsg(std::uint16_t id = NM_NOP, const std::uint8_t* contents = nullptr);

    // Refills the message. contents holds the bytes after the id (get_size() - 1 of them)
    // or is null for zero-filled contents. An id that is not in use is refused (logged,
    // false) and the message keeps what it held.
    bool set(std::uint16_t id, const std::uint8_t* contents);

    std::uint16_t get_id() const { return m_id; }
    int get_size() const { return static_cast<int>(m_contents.size()) + 1; }
    // Null when the message has no content bytes.
    const std::uint8_t* get_contents() const { return m_contents.empty() ? nullptr : m_contents.data(); }
    // Writes the wire image, get_size() bytes.
    void serialize(std::uint8_t* out) const;

    // The size table: wire size of the id's message (for text messages the part before the
    // text), -1 for an id that is not in use.
    static int table_size(std::uint16_t id);
    // Where in the contents a text message keeps its text length; -1 for fixed-size messages.
    static int length_index(std::uint16_t id);
    // The wire size of a message with these contents. Null contents count as an empty text.
    static int calc_size(std::uint16_t id, const std::uint8_t* contents);

private:
    std::uint8_t m_id = NM_NOP;
    std::vector<std::uint8_t> m_contents;
};
