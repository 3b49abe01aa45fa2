#pragma once
// Messages as the tests compare them: their bytes on the wire.

#include "netmsg/netmsg.h"

#include <cstdint>
#include <vector>

using bytes = std::vector<std::uint8_t>;

inline bytes wire(const netmsg& message) {
    bytes out(static_cast<std::size_t>(message.get_size()));
    message.serialize(out.data());
    return out;
}
