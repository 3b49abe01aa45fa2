#include "platform/threads.h"

#include <SDL.h>
#include <malloc.h>

#include <new>
#include <system_error>
#include <thread>

namespace platform {

thread_start start_thread(thread_procedure procedure, void* argument) {
    try {
        // SDL keeps per-thread data (its error text) for any thread that calls it; only the
        // thread itself can free it, once its work is done.
        std::thread([procedure, argument] {
            procedure(argument);
            SDL_TLSCleanup();
        }).detach();
    } catch (const std::system_error& error) {
        return error.code() == std::errc::resource_unavailable_try_again ? thread_start::too_many_threads
                                                                          : thread_start::failed;
    } catch (const std::bad_alloc&) {
        return thread_start::failed;
    }
    return thread_start::started;
}

void release_free_memory() { ::malloc_trim(0); }

} // namespace platform
