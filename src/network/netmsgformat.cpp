/*
 * Writes and reads message fields one at a time. The reader's get overloads all draw their bytes
 * through take, whose failure is sticky: after one short read every later get leaves its value
 * unchanged, so a caller can read all fields first and check once.
 */
#include "network/netmsgformat.h"

#include <algorithm>
#include <cstring>

namespace netmsgs {

void writer::put(const text& value) {
    // A text of 300 bytes is sent as its first 255, the most the length byte can state.
    const std::size_t length = std::min<std::size_t>(value.size(), 255);
    put(static_cast<std::uint8_t>(length));
    std::memcpy(&m_bytes[m_size], value.data(), length);
    m_size += length;
}

void writer::put(const herobytes& value) {
    std::copy(value.begin(), value.end(), &m_bytes[m_size]);
    m_size += value.size();
}

const std::uint8_t* reader::take(std::size_t count) {
    if (!m_ok || count > m_left) {
        m_ok = false;
        return nullptr;
    }
    const std::uint8_t* at = m_at;
    m_at += count;
    m_left -= count;
    return at;
}

void reader::get(std::uint8_t& value) {
    if (const std::uint8_t* at = take(1))
        value = *at;
}

void reader::get(std::uint16_t& value) {
    if (const std::uint8_t* at = take(2))
        value = netfields::get_u16(at);
}

void reader::get(std::int32_t& value) {
    if (const std::uint8_t* at = take(4))
        value = netfields::get_i32(at);
}

void reader::get(stamp& value) {
    if (const std::uint8_t* at = take(3))
        value.milliseconds = netfields::get_stamp(at);
}

void reader::get(unithead& value) {
    if (take(netfields::unit_id_offset) != nullptr)
        get(value.id);
}

void reader::get(text& value) {
    // If the length byte is missing this stays 0, and take still refuses, so value is not emptied.
    std::uint8_t length = 0;
    get(length);
    if (const std::uint8_t* at = take(length))
        value.assign(reinterpret_cast<const char*>(at), length);
}

void reader::get(herobytes& value) {
    if (const std::uint8_t* at = take(value.size()))
        std::copy(at, at + value.size(), value.begin());
}

} // namespace netmsgs
