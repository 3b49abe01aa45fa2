// Feeds arbitrary bytes to the command-queue stream reader. A stream it accepts is written
// again and read back: the second writing must equal the first (units named by id are not in
// this world, so they come back as none both times).

#include "world/cmdqueue.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

std::vector<unsigned char> saved(const cmdqueue& queue) {
    std::FILE* file = std::tmpfile();
    if (file == nullptr || !queue.save(file))
        __builtin_trap();
    std::vector<unsigned char> bytes(static_cast<std::size_t>(std::ftell(file)));
    std::rewind(file);
    if (std::fread(bytes.data(), 1, bytes.size(), file) != bytes.size())
        __builtin_trap();
    std::fclose(file);
    return bytes;
}

bool load(cmdqueue& queue, const unsigned char* data, std::size_t size) {
    std::FILE* file = std::tmpfile();
    if (file == nullptr || std::fwrite(data, 1, size, file) != size)
        __builtin_trap();
    std::rewind(file);
    const bool loaded = queue.load(file);
    std::fclose(file);
    return loaded;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    cmdqueue queue;
    if (!load(queue, data, size))
        return 0;
    const std::vector<unsigned char> first = saved(queue);
    cmdqueue again;
    if (!load(again, first.data(), first.size()) || saved(again) != first)
        __builtin_trap();
    return 0;
}
