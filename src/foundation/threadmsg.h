#pragma once
// One message between threads: an id and an owned copy of its payload. The head packs
// both into 32 bits (id << 16 | size), so each must stay below 65536.

#include <cstdint>
#include <cstring>
#include <memory>
#include <type_traits>

class threadmsg {
public:
    threadmsg() = default;
    // Copies size bytes of contents; null contents give size zero bytes. An id or size of
    // 65536 or more is refused with a log line and leaves the empty message (id 0, size 0).
    explicit threadmsg(std::uint32_t id, std::uint32_t size = 0, const void* contents = nullptr);
    threadmsg(const threadmsg& other);
    threadmsg(threadmsg&& other) noexcept;
    threadmsg& operator=(threadmsg other) noexcept;
    ~threadmsg() = default;

    void swap(threadmsg& other) noexcept;

    std::uint32_t get_id() const { return m_head >> 16; }
    std::uint32_t get_size() const { return m_head & 0xFFFFu; }
    // Null when the size is 0.
    const std::uint8_t* get_contents() const { return m_contents.get(); }

    // Sets id and size. A new size replaces the payload with that many zero bytes; the same
    // size keeps it. Out-of-range values are refused with a log line and change nothing.
    bool set(std::uint32_t id, std::uint32_t size);

    // Copies the payload into out when it is exactly a T; false otherwise (a handler then
    // reports the contents missing).
    template <class T>
    bool read(T& out) const {
        static_assert(std::is_trivially_copyable_v<T>);
        if (get_size() != sizeof(T))
            return false;
        std::memcpy(&out, m_contents.get(), sizeof(T));
        return true;
    }

private:
    static bool fits(const char* caller, std::uint32_t id, std::uint32_t size);

    std::uint32_t m_head = 0;
    std::unique_ptr<std::uint8_t[]> m_contents;
};
