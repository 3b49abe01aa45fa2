#pragma once
// Builds mission-file bytes field by field, independently of the engine's writer, so tests can
// compare what the writer produces with a layout spelled out by hand.

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

class bytes {
public:
    bytes& raw(const void* data, std::size_t count) {
        const auto* p = static_cast<const std::uint8_t*>(data);
        m_data.insert(m_data.end(), p, p + count);
        return *this;
    }
    // The text and a NUL.
    bytes& text(const std::string& s) { return raw(s.c_str(), s.size() + 1); }
    // The characters only.
    bytes& chars(const std::string& s) { return raw(s.data(), s.size()); }
    bytes& u8(std::uint8_t v) { return raw(&v, 1); }
    bytes& i32(std::int32_t v) {
        const auto u = static_cast<std::uint32_t>(v);
        for (int shift = 0; shift < 32; shift += 8)
            u8(static_cast<std::uint8_t>(u >> shift));
        return *this;
    }
    bytes& f32(float v) {
        std::int32_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        return i32(bits);
    }
    bytes& fill(std::size_t count, std::uint8_t v) {
        m_data.insert(m_data.end(), count, v);
        return *this;
    }

    const std::vector<std::uint8_t>& data() const { return m_data; }
    std::string str() const { return std::string(m_data.begin(), m_data.end()); }
    std::size_t size() const { return m_data.size(); }

private:
    std::vector<std::uint8_t> m_data;
};
