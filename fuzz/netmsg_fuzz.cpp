// The message decoder over arbitrary bytes cut into arbitrary pieces: every message it hands
// on is exactly as long as its id says, the messages re-serialised give back the stream they
// came from, and it stops at the first byte that is no message id.
//
// Input: byte 0 seeds the piece sizes, the rest is the stream.

#include "netmsg/netmsg.h"
#include "network/netmsgdecoder.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

void check(bool condition) {
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    std::uint32_t pieces = data[0];
    const std::uint8_t* stream = data + 1;
    std::size_t length = size - 1;

    netmsgdecoder decoder;
    std::vector<std::uint8_t> rebuilt;
    netmsgdecoder::status status = netmsgdecoder::status::incomplete;
    for (std::size_t at = 0; at < length && status != netmsgdecoder::status::invalid_id;) {
        pieces = pieces * 1103515245u + 12345u;
        std::size_t piece = 1 + (pieces >> 16) % 300;
        if (piece > length - at)
            piece = length - at;
        decoder.append(stream + at, piece);
        at += piece;
        netmsg message;
        while ((status = decoder.take(message)) == netmsgdecoder::status::message) {
            int wire_size = message.get_size();
            check(wire_size == netmsg::calc_size(message.get_id(), message.get_contents()));
            check(wire_size >= 1 && wire_size <= netmsg::max_size);
            std::size_t start = rebuilt.size();
            rebuilt.resize(start + static_cast<std::size_t>(wire_size));
            message.serialize(rebuilt.data() + start);
        }
    }
    check(rebuilt.size() <= length);
    for (std::size_t i = 0; i < rebuilt.size(); ++i)
        check(rebuilt[i] == stream[i]);
    if (status == netmsgdecoder::status::invalid_id)
        check(netmsg::table_size(stream[rebuilt.size()]) < 0);
    else
        check(rebuilt.size() + decoder.buffered() == length);
    return 0;
}
