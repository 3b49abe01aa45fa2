#pragma once
// Worker threads. Every engine thread runs detached: its owner learns that it has ended
// from an event the thread signals, never by joining it.

namespace platform {

using thread_procedure = void (*)(void* argument);

enum class thread_start { started, too_many_threads, failed };

// Runs procedure(argument) on a new detached thread; procedure must not be null.
thread_start start_thread(thread_procedure procedure, void* argument);

} // namespace platform
