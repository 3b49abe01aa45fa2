#pragma once
// Worker threads. Every engine thread is joined by its owner: a thread's last steps (its
// per-thread clean-up included) are over before the owner goes on, so nothing a thread still
// touches can be freed under it, not even at the program's exit.

#include <mutex>
#include <thread>

namespace platform {

using thread_procedure = void (*)(void* argument);

enum class thread_start { started, too_many_threads, failed };

// One running thread and the right to wait for its end. Destroying the handle joins the
// thread, unless the thread itself destroys it: a thread cannot wait for its own end, so it
// then runs on unowned.
class thread_handle {
public:
    thread_handle() = default;
    ~thread_handle();
    thread_handle(const thread_handle&) = delete;
    thread_handle& operator=(const thread_handle&) = delete;

    // Runs procedure(argument) on a new thread; procedure must not be null. A handle starts
    // one thread only: a second start fails.
    thread_start start(thread_procedure procedure, void* argument);
    // True when called on the thread this handle runs.
    bool is_current() const;
    // Waits until the thread has ended; at once when it was joined already. Any thread but the
    // one itself may join, from several at once; on the thread itself it returns false at once.
    bool join();
    // Lets the thread run on unowned: only for a thread that does not answer, which its owner
    // gives up rather than wait for without end.
    void release();

private:
    // m_lock guards the two fields for a moment at a time; m_joining lines joiners up, so
    // that the thread itself never waits for a lock held by someone waiting for it.
    mutable std::mutex m_lock;
    std::mutex m_joining;
    std::thread m_thread;
    std::thread::id m_id;
};

// Hands the memory that ended threads (and everyone else) have freed back to the system. The
// allocator keeps freed memory per thread for reuse; a program that runs its work on a new
// set of threads again and again would otherwise grow with every set.
void release_free_memory();

} // namespace platform
