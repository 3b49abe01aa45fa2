/*
 * Watches sockets with poll on one thread and posts what happens to them to the message queue each
 * was registered with. The public calls change the registrations under m_mutex and then write to
 * an eventfd, which ends the running poll so that the next round sees the change. Read, accept and
 * write events are posted once and stay silent until rearm is called for them. on_writable runs on
 * the poller's thread, with m_dispatchMutex held but not m_mutex.
 */
#include "platform/socketpoller.h"

#include <cerrno>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace platform {

socketpoller::socketpoller() : m_wakeFd(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {
    m_thread = std::thread([this] { run(); });
}

socketpoller::~socketpoller() {
    {
        std::lock_guard guard(m_mutex);
        m_running = false;
    }
    // The poll waits without a time limit, so without this wake the thread might not see m_running
    // change and the join would hang. The eventfd is closed only after the join, since the thread
    // uses it until then.
    wake();
    m_thread.join();
    if (m_wakeFd >= 0)
        ::close(m_wakeFd);
}

std::shared_ptr<socketpoller> socketpoller::shared() { return shared_instance(true); }

std::shared_ptr<socketpoller> socketpoller::current() { return shared_instance(false); }

std::shared_ptr<socketpoller> socketpoller::shared_instance(bool start) {
    static std::mutex mutex;
    // A weak pointer leaves the ownership with the users: the poller and its thread end with the
    // last of them, and a later shared() starts a new one.
    static std::weak_ptr<socketpoller> instance;
    std::lock_guard guard(mutex);
    std::shared_ptr<socketpoller> poller = instance.lock();
    if (!poller && start) {
        poller = std::make_shared<socketpoller>();
        instance = poller;
    }
    return poller;
}

bool socketpoller::register_socket(int fd, message_queue* queue, std::uint32_t mask,
                                   std::function<void()> on_writable) {
    if (fd < 0 || queue == nullptr || m_wakeFd < 0)
        return false;
    registration socket;
    socket.queue = queue;
    socket.mask = mask;
    socket.on_writable = std::move(on_writable);
    // An accepted socket is connected from the start; its data is reported at once.
    sockaddr_storage peer{};
    socklen_t length = sizeof peer;
    socket.established = ::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &length) == 0;
    {
        std::lock_guard guard(m_mutex);
        // Registering the same fd again also takes a new number, so what a poll found for the old
        // registration is ignored.
        socket.generation = m_nextGeneration++;
        m_sockets[fd] = std::move(socket);
    }
    wake();
    return true;
}

void socketpoller::unregister_socket(int fd) {
    {
        std::lock_guard guard(m_mutex);
        if (m_sockets.erase(fd) == 0)
            return;
    }
    // m_mutex is already released here. run_on_writable takes it while holding m_dispatchMutex, so
    // waiting for that one with m_mutex held could deadlock.
    wake();
    // An on_writable already under way for fd finishes before the caller closes fd.
    std::lock_guard wait_for_dispatch(m_dispatchMutex);
}

void socketpoller::rearm(int fd, std::uint32_t event) {
    bool changed = false;
    {
        std::lock_guard guard(m_mutex);
        auto found = m_sockets.find(fd);
        if (found == m_sockets.end())
            return;
        registration& socket = found->second;
        switch (event) {
        case SOCKET_EVENT_READ:
            changed = !socket.readArmed;
            socket.readArmed = true;
            break;
        case SOCKET_EVENT_ACCEPT:
            changed = !socket.acceptArmed;
            socket.listening = true;
            socket.acceptArmed = true;
            break;
        case SOCKET_EVENT_CONNECT:
            changed = true;
            // Starts the socket over for a new connection: flags such as closed and established
            // return to their defaults, while the queue, mask, callback and generation stay.
            socket = registration{socket.queue, socket.mask, socket.on_writable, socket.generation};
            socket.connecting = true;
            break;
        case SOCKET_EVENT_WRITE:
            changed = !socket.writeArmed;
            socket.writeArmed = true;
            break;
        default:
            break;
        }
    }
    if (changed)
        wake();
}

void socketpoller::want_output(int fd, bool wanted) {
    bool changed = false;
    {
        std::lock_guard guard(m_mutex);
        auto found = m_sockets.find(fd);
        if (found == m_sockets.end())
            return;
        changed = found->second.outputWanted != wanted;
        found->second.outputWanted = wanted;
    }
    if (changed)
        wake();
}

// The poll events the socket needs now, or 0 to leave it out of the round. Leaving it out matters
// because poll reports POLLERR and POLLHUP unasked, and a dead socket would make the loop spin.
short socketpoller::interest(const registration& socket) {
    if (socket.connecting)
        return POLLOUT;
    if (socket.listening)
        return socket.acceptArmed && (socket.mask & SOCKET_EVENT_ACCEPT) != 0 ? POLLIN : 0;
    if (!socket.established)
        return 0;
    short events = 0;
    if (!socket.closed) {
        // A reader learns of the hang-up through POLLIN, as a recv of 0 bytes. POLLRDHUP is needed
        // only when reads are not wanted.
        bool reads = (socket.mask & SOCKET_EVENT_READ) != 0;
        if (reads && socket.readArmed)
            events |= POLLIN;
        else if (!reads && (socket.mask & SOCKET_EVENT_CLOSE) != 0)
            events |= POLLRDHUP;
    }
    if (socket.outputWanted || (socket.writeArmed && (socket.mask & SOCKET_EVENT_WRITE) != 0))
        events |= POLLOUT;
    return events;
}

void socketpoller::run() {
    std::vector<pollfd> watched;
    std::vector<std::uint64_t> generations;
    for (;;) {
        // Slot 0 is the eventfd, with a generation that goes unused, so that both vectors share
        // their indexes.
        watched.assign(1, pollfd{m_wakeFd, POLLIN, 0});
        generations.assign(1, 0);
        {
            std::lock_guard guard(m_mutex);
            if (!m_running)
                return;
            for (const auto& [fd, socket] : m_sockets) {
                if (short events = interest(socket); events != 0) {
                    watched.push_back(pollfd{fd, events, 0});
                    generations.push_back(socket.generation);
                }
            }
        }
        if (::poll(watched.data(), watched.size(), -1) < 0)
            continue;  // interrupted: look again
        if (watched[0].revents != 0) {
            std::uint64_t count = 0;
            // One read resets the counter however many wakes it holds. Left unread, it would make
            // each following poll return at once.
            [[maybe_unused]] ssize_t drained = ::read(m_wakeFd, &count, sizeof count);
        }
        for (std::size_t i = 1; i < watched.size(); ++i)
            if (watched[i].revents != 0)
                handle(watched[i].fd, generations[i], watched[i].revents);
    }
}

void socketpoller::handle(int fd, std::uint64_t generation, short revents) {
    bool flush = false;
    {
        std::lock_guard guard(m_mutex);
        auto found = m_sockets.find(fd);
        // The socket may have been unregistered, and its handle reused, during the poll.
        if (found == m_sockets.end() || found->second.generation != generation)
            return;
        registration& socket = found->second;
        if (socket.connecting) {
            finish_connect(fd, socket);
        } else if (socket.listening) {
            if ((revents & POLLIN) != 0 && socket.acceptArmed) {
                socket.acceptArmed = false;
                post(socket, fd, SOCKET_EVENT_ACCEPT, 0);
            }
        } else if (socket.established) {
            if (!socket.closed && (revents & (POLLIN | POLLRDHUP | POLLHUP | POLLERR)) != 0)
                check_input(fd, socket, revents);
            // While output is wanted, writability goes to the callback, and an armed write event
            // waits until want_output(fd, false).
            if (socket.outputWanted) {
                flush = (revents & (POLLOUT | POLLERR | POLLHUP)) != 0;
            } else if ((revents & POLLOUT) != 0 && socket.writeArmed && (socket.mask & SOCKET_EVENT_WRITE) != 0) {
                socket.writeArmed = false;
                post(socket, fd, SOCKET_EVENT_WRITE, 0);
            }
        }
    }
    // Called after m_mutex is released, so that the callback can use want_output or rearm, which
    // lock it.
    if (flush)
        run_on_writable(fd, generation);
}

void socketpoller::finish_connect(int fd, registration& socket) {
    int error = 0;
    socklen_t length = sizeof error;
    if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0)
        error = errno;
    socket.connecting = false;
    // After a refused connect the socket is neither connecting nor established, so interest gives
    // 0 until a connect is armed again.
    socket.established = error == 0;
    // As after a connect that went through, the application may send.
    socket.writeArmed = socket.established;
    if ((socket.mask & SOCKET_EVENT_CONNECT) != 0)
        post(socket, fd, SOCKET_EVENT_CONNECT, error);
}

void socketpoller::check_input(int fd, registration& socket, short revents) {
    char byte = 0;
    // Peeking leaves the byte for the reader, and MSG_DONTWAIT keeps a blocking socket from
    // stopping the thread that serves them all.
    ssize_t peeked = ::recv(fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
    if (peeked > 0) {
        if ((socket.mask & SOCKET_EVENT_READ) != 0) {
            if (socket.readArmed) {
                // poll reports unread data in every round, so disarming is what keeps one arrival
                // from flooding the queue.
                socket.readArmed = false;
                post(socket, fd, SOCKET_EVENT_READ, 0);
            }
            return;
        }
        // Nobody reads this socket, so the unread data does not hold back the hang-up.
        if ((revents & (POLLRDHUP | POLLHUP | POLLERR)) == 0)
            return;
    } else if (peeked < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
        return;
    }
    int error = peeked < 0 ? errno : 0;
    // Ends the watch for input only; output can still be polled for.
    socket.closed = true;
    if ((socket.mask & SOCKET_EVENT_CLOSE) != 0)
        post(socket, fd, SOCKET_EVENT_CLOSE, error);
}

void socketpoller::run_on_writable(int fd, std::uint64_t generation) {
    // Taken before the lookup, so unregister_socket either erases first and the lookup fails, or
    // waits until the callback is done.
    std::lock_guard dispatching(m_dispatchMutex);
    std::function<void()> on_writable;
    {
        std::lock_guard guard(m_mutex);
        auto found = m_sockets.find(fd);
        if (found == m_sockets.end() || found->second.generation != generation)
            return;
        // Copied, because the registration can be erased or replaced while the callback runs
        // without m_mutex.
        on_writable = found->second.on_writable;
    }
    if (on_writable)
        on_writable();
}

void socketpoller::post(const registration& socket, int fd, std::uint32_t event, int error) {
    // The low 16 bits carry the event and the bits above them the error: event 1 with error 111
    // gives 0x006F0001.
    socket.queue->post(window_message{socket_message, static_cast<std::uintptr_t>(fd),
                                      static_cast<std::intptr_t>(event | (static_cast<std::uint32_t>(error) << 16))});
}

void socketpoller::wake() {
    std::uint64_t one = 1;
    // Wakes add up in the counter, so several before the next round cost one pass.
    [[maybe_unused]] ssize_t written = ::write(m_wakeFd, &one, sizeof one);
}

} // namespace platform
