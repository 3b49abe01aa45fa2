#pragma once
// Worker threads. Every engine thread runs detached: its owner learns that it has ended
// from an event the thread signals, never by joining it.

namespace platform {

using thread_procedure = void (*)(void* argument);

enum class thread_start { started, too_many_threads, failed };

// Runs procedure(argument) on a new detached thread; procedure must not be null.
thread_start start_thread(thread_procedure procedure, void* argument);

// Hands the memory that ended threads (and everyone else) have freed back to the system. The
// allocator keeps freed memory per thread for reuse; a program that runs its work on a new
// set of threads again and again would otherwise grow with every set.
void release_free_memory();

} // namespace platform
