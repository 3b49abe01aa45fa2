#include "platform/threads.h"

#include <SDL.h>
#include <malloc.h>

#include <new>
#include <system_error>

namespace platform {

thread_handle::~thread_handle() {
    if (is_current())
        release();
    else
        join();
}

thread_start thread_handle::start(thread_procedure procedure, void* argument) {
    // Held until the id is known: the new thread may ask whether it is itself at once.
    std::lock_guard guard(m_lock);
    if (m_id != std::thread::id())
        return thread_start::failed;
    try {
        // SDL keeps per-thread data (its error text) for any thread that calls it; only the
        // thread itself can free it, once its work is done.
        m_thread = std::thread([procedure, argument] {
            procedure(argument);
            SDL_TLSCleanup();
        });
        m_id = m_thread.get_id();
    } catch (const std::system_error& error) {
        return error.code() == std::errc::resource_unavailable_try_again ? thread_start::too_many_threads
                                                                          : thread_start::failed;
    } catch (const std::bad_alloc&) {
        return thread_start::failed;
    }
    return thread_start::started;
}

bool thread_handle::is_current() const {
    std::lock_guard guard(m_lock);
    return m_id != std::thread::id() && m_id == std::this_thread::get_id();
}

bool thread_handle::join() {
    if (is_current())
        return false;
    // A second joiner waits here until the first has seen the end, then finds nothing left.
    std::lock_guard joining(m_joining);
    std::thread ending;
    {
        std::lock_guard guard(m_lock);
        ending = std::move(m_thread);
    }
    if (ending.joinable())
        ending.join();
    return true;
}

void thread_handle::release() {
    std::lock_guard guard(m_lock);
    if (m_thread.joinable())
        m_thread.detach();
}

void release_free_memory() { ::malloc_trim(0); }

} // namespace platform
