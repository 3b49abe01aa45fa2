/*
 * Reads steady time and processor time in whole milliseconds, and pauses the calling thread.
 */
#include "platform/clock.h"

#include <chrono>
#include <ctime>
#include <thread>

namespace platform {

std::uint32_t time_ms() {
    using namespace std::chrono;
    // The cast keeps the low 32 bits, hence the wrap.
    return static_cast<std::uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

std::uint64_t process_cpu_ms() {
    timespec used{};
    if (::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &used) != 0)
        return 0;
    // Nanoseconds are cut, not rounded: 2 s and 345,999,999 ns give 2000 + 345 = 2345.
    return static_cast<std::uint64_t>(used.tv_sec) * 1000u + static_cast<std::uint64_t>(used.tv_nsec) / 1000000u;
}

void sleep_ms(std::uint32_t milliseconds) {
    if (milliseconds == 0)
        std::this_thread::yield();
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

} // namespace platform
