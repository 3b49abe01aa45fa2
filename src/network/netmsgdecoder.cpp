/*
 * Keeps received bytes in one vector and hands them out as messages, with m_start marking how far
 * they have been taken. append adds at the end, needed works out the size of the oldest message,
 * and take copies it out and moves m_start past it.
 */
#include "network/netmsgdecoder.h"

void netmsgdecoder::append(const std::uint8_t* bytes, std::size_t count) {
    // Taken bytes are dropped lazily, when they make up most of the buffer.
    if (m_start > 0 && m_start * 2 >= m_bytes.size()) {
        // With 6 of 10 bytes taken, the remaining 4 move to the front; with 3 taken, nothing moves
        // yet.
        m_bytes.erase(m_bytes.begin(), m_bytes.begin() + static_cast<std::ptrdiff_t>(m_start));
        m_start = 0;
    }
    m_bytes.insert(m_bytes.end(), bytes, bytes + count);
}

int netmsgdecoder::needed() const {
    if (buffered() == 0)
        return 1;
    const std::uint8_t* next = m_bytes.data() + m_start;
    int fixed = netmsg::table_size(next[0]);
    // calc_size may read the length byte, so it must wait until the fixed part has arrived.
    if (fixed < 0 || static_cast<std::size_t>(fixed) > buffered())
        return fixed;
    return netmsg::calc_size(next[0], next + 1);
}

netmsgdecoder::status netmsgdecoder::next_status() const {
    int size = needed();
    if (size < 0)
        return status::invalid_id;
    if (buffered() == 0 || static_cast<std::size_t>(size) > buffered())
        return status::incomplete;
    return status::message;
}

netmsgdecoder::status netmsgdecoder::take(netmsg& out) {
    status result = next_status();
    if (result != status::message)
        return result;
    const std::uint8_t* next = m_bytes.data() + m_start;
    out.set(next[0], next + 1);
    m_start += static_cast<std::size_t>(out.get_size());
    if (m_start == m_bytes.size())
        clear();
    return result;
}

void netmsgdecoder::clear() {
    m_bytes.clear();
    m_start = 0;
}
