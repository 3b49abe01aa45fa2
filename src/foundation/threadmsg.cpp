/*
 * Keeps a message's packed head and its heap payload in agreement on the size. The constructor and
 * set check both values before touching either member. Copies run through that constructor again,
 * while moves hand the buffer over.
 */
#include "foundation/threadmsg.h"

#include "foundation/log.h"

#include <utility>

namespace {

constexpr std::uint32_t field_limit = 0x10000u;

std::unique_ptr<std::uint8_t[]> zeroed_payload(std::uint32_t size) {
    return size == 0 ? nullptr : std::make_unique<std::uint8_t[]>(size);
}

} // namespace

threadmsg::threadmsg(std::uint32_t id, std::uint32_t size, const void* contents) {
    if (!fits("threadmsg::threadmsg", id, size))
        return;
    // Id 2 with size 8 packs to 0x00020008.
    m_head = id << 16 | size;
    m_contents = zeroed_payload(size);
    if (contents != nullptr && size != 0)
        std::memcpy(m_contents.get(), contents, size);
}

threadmsg::threadmsg(const threadmsg& other) : threadmsg(other.get_id(), other.get_size(), other.get_contents()) {}

// The source's head is zeroed along with its payload, or its read could copy from null.
threadmsg::threadmsg(threadmsg&& other) noexcept
    : m_head(std::exchange(other.m_head, 0)), m_contents(std::move(other.m_contents)) {}

threadmsg& threadmsg::operator=(threadmsg other) noexcept {
    swap(other);
    return *this;
}

void threadmsg::swap(threadmsg& other) noexcept {
    std::swap(m_head, other.m_head);
    std::swap(m_contents, other.m_contents);
}

bool threadmsg::set(std::uint32_t id, std::uint32_t size) {
    if (!fits("threadmsg::set", id, size))
        return false;
    // Allocated before the head changes, so a failed allocation leaves the message as it was.
    if (size != get_size())
        m_contents = zeroed_payload(size);
    m_head = id << 16 | size;
    return true;
}

bool threadmsg::fits(const char* caller, std::uint32_t id, std::uint32_t size) {
    if (id < field_limit && size < field_limit)
        return true;
    write_log("%s - Error: Message id %u or size %u does not fit in 16 bits.\n", caller, id, size);
    return false;
}
