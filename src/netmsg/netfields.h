#pragma once
// Field encodings inside a message's contents. Everything is little-endian except the time
// stamp of pings, which goes most significant byte first.

#include <cstdint>

namespace netfields {

// Unit messages carry three reserved bytes after the id, so the unit id is at contents 3-4.
inline constexpr int unit_id_offset = 3;

inline void put_u16(std::uint8_t* at, std::uint16_t value) {
    at[0] = static_cast<std::uint8_t>(value);
    at[1] = static_cast<std::uint8_t>(value >> 8);
}

inline std::uint16_t get_u16(const std::uint8_t* at) {
    return static_cast<std::uint16_t>(at[0] | (at[1] << 8));
}

inline void put_i32(std::uint8_t* at, std::int32_t value) {
    auto bits = static_cast<std::uint32_t>(value);
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<std::uint8_t>(bits >> (8 * i));
}

inline std::int32_t get_i32(const std::uint8_t* at) {
    std::uint32_t bits = 0;
    for (int i = 0; i < 4; ++i)
        bits |= static_cast<std::uint32_t>(at[i]) << (8 * i);
    return static_cast<std::int32_t>(bits);
}

// The low 24 bits of a millisecond time.
inline void put_stamp(std::uint8_t* at, std::uint32_t milliseconds) {
    at[0] = static_cast<std::uint8_t>(milliseconds >> 16);
    at[1] = static_cast<std::uint8_t>(milliseconds >> 8);
    at[2] = static_cast<std::uint8_t>(milliseconds);
}

inline std::uint32_t get_stamp(const std::uint8_t* at) {
    return (static_cast<std::uint32_t>(at[0]) << 16) | (static_cast<std::uint32_t>(at[1]) << 8) | at[2];
}

// Unit ids are read unsigned: every id the 16-bit field can carry names a unit.
inline std::uint16_t get_unit_id(const std::uint8_t* contents) { return get_u16(contents + unit_id_offset); }

} // namespace netfields
