/*
 * Gathers raw bytes from standard input and hands them out as lines of limited length. read_line
 * first looks for a line among the bytes already held, and polls and reads once only when there is
 * none; after the end it hands out what is left and does not read again. m_skipping carries over
 * between calls, so the tail of an over-long line is dropped even when it comes in later reads.
 */
#include "platform/consoleinput.h"

#include <cerrno>
#include <poll.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr std::size_t read_chunk = 512;

} // namespace

bool console_input::take_line(std::string& line) {
    for (;;) {
        const std::size_t end = m_pending.find('\n');
        if (end == std::string::npos) {
            if (m_skipping) {
                m_pending.clear();
                return false;
            }
            // Whatever comes up to the line end is more than a line may hold.
            if (m_pending.size() > m_longest) {
                // With a limit of 5, "abcdefg" gives "abcde" at once, without waiting for the line
                // end.
                line = m_pending.substr(0, m_longest);
                m_pending.clear();
                m_skipping = true;
                return true;
            }
            return false;
        }
        std::string whole = m_pending.substr(0, end);
        m_pending.erase(0, end + 1);
        // This line end closes the over-long line whose start was already handed out; the search
        // goes on behind it.
        if (m_skipping) {
            m_skipping = false;
            continue;
        }
        if (!whole.empty() && whole.back() == '\r')
            whole.pop_back();
        if (whole.size() > m_longest)
            whole.resize(m_longest);
        line = whole;
        return true;
    }
}

console_read console_input::fill(std::uint32_t milliseconds) {
    pollfd watched{STDIN_FILENO, POLLIN, 0};
    const int ready = ::poll(&watched, 1, static_cast<int>(milliseconds));
    if (ready < 0)
        return errno == EINTR ? console_read::none : console_read::failed;
    if (ready == 0)
        return console_read::none;
    if ((watched.revents & POLLNVAL) != 0) {
        // No standard input at all: the same as one that has ended.
        m_ended = true;
        return console_read::ended;
    }
    char chunk[read_chunk];
    const ssize_t got = ::read(STDIN_FILENO, chunk, sizeof chunk);
    if (got < 0)
        return errno == EINTR || errno == EAGAIN ? console_read::none : console_read::failed;
    if (got == 0) {
        m_ended = true;
        return console_read::ended;
    }
    m_pending.append(chunk, static_cast<std::size_t>(got));
    // Here line means only that bytes came; read_line must still look whether they complete one.
    return console_read::line;
}

console_read console_input::read_line(std::string& line, std::uint32_t milliseconds) {
    if (take_line(line))
        return console_read::line;
    if (!m_ended) {
        const console_read filled = fill(milliseconds);
        if (filled == console_read::none || filled == console_read::failed)
            return filled;
        if (take_line(line))
            return console_read::line;
        // One fill per call: half a line gives none even before the time is up.
        if (!m_ended)
            return console_read::none;
    }
    // A last line without its line break still counts.
    if (!m_pending.empty() && !m_skipping) {
        line = m_pending.size() > m_longest ? m_pending.substr(0, m_longest) : m_pending;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        m_pending.clear();
        return console_read::line;
    }
    m_pending.clear();
    return console_read::ended;
}

} // namespace platform
