#include "platform/threads.h"

#include <new>
#include <system_error>
#include <thread>

namespace platform {

thread_start start_thread(thread_procedure procedure, void* argument) {
    try {
        std::thread(procedure, argument).detach();
    } catch (const std::system_error& error) {
        return error.code() == std::errc::resource_unavailable_try_again ? thread_start::too_many_threads
                                                                          : thread_start::failed;
    } catch (const std::bad_alloc&) {
        return thread_start::failed;
    }
    return thread_start::started;
}

} // namespace platform
