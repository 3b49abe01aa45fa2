#pragma once
// Socket events delivered as window messages. One poller thread watches the registered
// sockets and posts socket_message into the owner's queue with wparam = the socket handle
// and lparam = event | (error << 16). An event is posted once and then waits for the
// operation that consumes it: READ comes again after a recv, ACCEPT after an accept, WRITE
// after a send that had to wait has gone out. CONNECT reports how a connect ended; CLOSE
// is posted once, after the data received before it has been read.

#include "platform/messagequeue.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

namespace platform {

inline constexpr std::uint32_t socket_message = 1025;

inline constexpr std::uint32_t SOCKET_EVENT_READ = 1;
inline constexpr std::uint32_t SOCKET_EVENT_WRITE = 2;
inline constexpr std::uint32_t SOCKET_EVENT_ACCEPT = 8;
inline constexpr std::uint32_t SOCKET_EVENT_CONNECT = 16;
inline constexpr std::uint32_t SOCKET_EVENT_CLOSE = 32;

class socketpoller {
public:
    socketpoller();
    ~socketpoller();
    socketpoller(const socketpoller&) = delete;
    socketpoller& operator=(const socketpoller&) = delete;

    // The program's poller: started for the first socket that asks, ended after the last
    // socket lets go of it.
    static std::shared_ptr<socketpoller> shared();
    // The program's poller if one runs, else null.
    static std::shared_ptr<socketpoller> current();

    // Posts the events of mask for fd into queue, replacing an earlier registration of fd.
    // on_writable runs on the poller thread while output is wanted and fd can take more.
    bool register_socket(int fd, message_queue* queue, std::uint32_t mask, std::function<void()> on_writable);
    // Once this returns nothing more is posted for fd and on_writable has finished, so the
    // socket may be closed (and its handle reused).
    void unregister_socket(int fd);
    // Re-enables an event: READ after a recv, ACCEPT after listen or accept, CONNECT when a
    // connect starts, WRITE when output that had to wait has gone out.
    void rearm(int fd, std::uint32_t event);
    void want_output(int fd, bool wanted);

private:
    struct registration {
        message_queue* queue = nullptr;
        std::uint32_t mask = 0;
        std::function<void()> on_writable;
        std::uint64_t generation = 0;
        bool established = false;
        bool connecting = false;
        bool listening = false;
        bool readArmed = true;
        bool acceptArmed = false;
        bool writeArmed = false;
        bool closed = false;
        bool outputWanted = false;
    };

    void run();
    void handle(int fd, std::uint64_t generation, short revents);
    void finish_connect(int fd, registration& socket);
    void check_input(int fd, registration& socket, short revents);
    void run_on_writable(int fd, std::uint64_t generation);
    static short interest(const registration& socket);
    static void post(const registration& socket, int fd, std::uint32_t event, int error);
    void wake();
    static std::shared_ptr<socketpoller> shared_instance(bool start);

    std::mutex m_mutex;          // the registrations
    std::mutex m_dispatchMutex;  // held while an on_writable runs
    std::map<int, registration> m_sockets;
    std::uint64_t m_nextGeneration = 1;
    bool m_running = true;
    int m_wakeFd = -1;
    std::thread m_thread;
};

} // namespace platform
