/*
 * Keeps one connection's name, ping times and chat allowance. The name has its own mutex, and
 * whether it is set decides both the name shown and whether the connection counts as silent. Pings
 * carry a 24-bit clock stamp, from which set_ping measures the delay. Chat lines spend credit that
 * time earns back, and refused ones are counted until print_unlogged_chat reports them.
 */
#include "sclient.h"

#include "consoleoutput.h"
#include "foundation/printable.h"
#include "netmsg/netmsg.h"
#include "netmsg/netmsgformat.h"
#include "platform/clock.h"

#include <cstring>

namespace {

constexpr std::uint32_t stamp_mask = 0xFFFFFF;

} // namespace

bool sclient::set_name(const std::uint8_t* text, std::uint32_t length) {
    if (text == nullptr)
        return false;
    const auto* chars = reinterpret_cast<const char*>(text);
    // Every client refuses a name with control bytes.
    std::string name = printable(std::string(chars, strnlen(chars, length % 256)));
    std::lock_guard guard(m_nameMutex);
    m_name = std::move(name);
    return true;
}

// An empty name counts as given, since only its presence is tested.
bool sclient::has_name() const {
    std::lock_guard guard(m_nameMutex);
    return m_name.has_value();
}

std::string sclient::get_shown_name() const {
    std::lock_guard guard(m_nameMutex);
    return m_name.value_or(unnamed);
}

// Sent at 0xFFFFF0 and answered at 0x000010, a ping measures 0x20, which is 32 ms.
void sclient::set_ping(std::uint32_t sent, std::uint32_t now) {
    // Taken modulo 2^24 as the stamps are: a clock that wrapped in between still measures.
    m_ping = static_cast<std::int32_t>((now - sent) & stamp_mask);
}

void sclient::send_ping(std::uint32_t now_ms) {
    const std::uint32_t now = now_ms & stamp_mask;
    if (((now - m_lastPingSent.load()) & stamp_mask) <= m_pingInterval)
        return;
    // The time moves on only after a successful send, so a failed ping is tried again at the next
    // call.
    if (m_socket.send_netmessage(netmsgs::encode(netmsgs::ping{{now}})))
        m_lastPingSent = now;
}

bool sclient::naming_overdue(std::uint32_t now_ms, std::uint32_t limit_ms) {
    // The order matters: the mark is set only once the connection really is overdue, so earlier
    // calls do not use up the single true.
    return silent_for(now_ms, limit_ms) && !m_overdue.exchange(true);
}

bool sclient::silent_for(std::uint32_t now_ms, std::uint32_t limit_ms) const {
    // Signed: a record made after now was read has waited no time, not most of the clock's
    // range; the difference still holds across the clock's wrap.
    const auto waited = static_cast<std::int32_t>(now_ms - m_madeAt);
    return waited > 0 && static_cast<std::uint32_t>(waited) > limit_ms && !has_name();
}

bool sclient::may_log_chat(std::uint32_t now_ms) {
    const std::uint32_t earned = (now_ms - m_chatCreditAt) / chat_log_interval_ms;
    if (m_chatCredit + static_cast<std::int64_t>(earned) >= chat_log_burst) {
        m_chatCredit = chat_log_burst;
        m_chatCreditAt = now_ms;
    } else {
        m_chatCredit += static_cast<std::int32_t>(earned);
        // Advances by whole intervals to keep the remainder: with no credit left, 5000 ms earn two
        // lines and the last 1000 ms count towards the next.
        m_chatCreditAt += earned * chat_log_interval_ms;
    }
    if (m_chatCredit == 0) {
        ++m_unloggedChat;
        return false;
    }
    --m_chatCredit;
    return true;
}

void sclient::print_unlogged_chat() {
    if (m_unloggedChat == 0)
        return;
    console_print("Player '%s' chatted too fast: %u lines were not logged.\n", get_shown_name().c_str(), m_unloggedChat);
    m_unloggedChat = 0;
}

std::uint32_t sclient::made_now() { return platform::time_ms(); }

void sclient::send_ping() { send_ping(platform::time_ms()); }
