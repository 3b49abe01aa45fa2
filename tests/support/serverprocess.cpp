#include "support/serverprocess.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <fstream>
#include <iterator>
#include <sstream>
#include <cstdlib>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using steady = std::chrono::steady_clock;

int remaining_ms(steady::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - steady::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

void close_fd(int& fd) {
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

} // namespace

serverprocess::serverprocess(const std::string& folder, display shown)
    : serverprocess(folder, shown, DROSK_SERVER_PROGRAM) {}

serverprocess::serverprocess(const std::string& folder, display shown, const char* program) {
    int input[2];
    int output[2];
    int error[2];
    if (::pipe2(input, O_CLOEXEC) != 0 || ::pipe2(output, O_CLOEXEC) != 0 || ::pipe2(error, O_CLOEXEC) != 0)
        return;
    // Under the thread sanitizer the server leaves SDL's inside out of the watch, as the test
    // programs do. Made before the fork: the child may not allocate.
    const char* sanitizer = std::getenv("TSAN_OPTIONS");
    const std::string sanitizer_options = (sanitizer != nullptr ? std::string(sanitizer) + ":" : std::string()) +
                                          "suppressions=" DROSK_SOURCE_DIR "/tests/support/tsan_sdl.supp";
    m_pid = ::fork();
    if (m_pid == 0) {
        ::dup2(input[0], STDIN_FILENO);
        ::dup2(output[1], STDOUT_FILENO);
        ::dup2(error[1], STDERR_FILENO);
        if (::chdir(folder.c_str()) != 0)
            ::_exit(126);
        // On the test's screen, DISPLAY and SDL_VIDEODRIVER stay as the test set them.
        if (shown != display::test_screen) {
            ::unsetenv("DISPLAY");
            ::unsetenv("WAYLAND_DISPLAY");
            if (shown == display::none)
                ::unsetenv("SDL_VIDEODRIVER");
            else
                ::setenv("SDL_VIDEODRIVER", "dummy", 1);
        }
        if (shown == display::dummy_on_desktop_without_bus) {
            // A display that no machine has: the bus is looked for all the same, and a bus
            // launcher, where one is installed, cannot start a bus that outlives the test.
            ::setenv("DISPLAY", ":4095", 1);
            ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
            ::unsetenv("XDG_RUNTIME_DIR");
        }
        ::setenv("TSAN_OPTIONS", sanitizer_options.c_str(), 1);
        ::execl(program, program, static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(input[0]);
    ::close(output[1]);
    ::close(error[1]);
    m_input = input[1];
    m_outputFd = output[0];
    m_errorFd = error[0];
    // A server that has ended must not end the test through a broken pipe.
    std::signal(SIGPIPE, SIG_IGN);
}

serverprocess::~serverprocess() {
    if (m_pid > 0 && wait_exit(0) == -1)
        ::waitpid(m_pid, nullptr, 0);
    close_fd(m_input);
    close_fd(m_outputFd);
    close_fd(m_errorFd);
}

void serverprocess::type(const std::string& line) {
    const std::string typed = line + "\n";
    std::size_t sent = 0;
    while (m_input >= 0 && sent < typed.size()) {
        const ssize_t written = ::write(m_input, typed.data() + sent, typed.size() - sent);
        if (written <= 0)
            return;
        sent += static_cast<std::size_t>(written);
    }
}

void serverprocess::close_input() { close_fd(m_input); }

void serverprocess::send_signal(int number) {
    if (m_pid > 0)
        ::kill(m_pid, number);
}

std::uint64_t serverprocess::cpu_ms() const {
    std::ifstream stat("/proc/" + std::to_string(m_pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // The fields after the command's name, which may hold blanks, in brackets: utime and stime
    // are the 12th and 13th of them, in clock ticks.
    std::istringstream fields(text.substr(std::min(text.rfind(')') + 1, text.size())));
    std::string field;
    std::uint64_t ticks = 0;
    for (int i = 1; i <= 13 && fields >> field; ++i)
        if (i >= 12)
            ticks += std::stoull(field);
    return ticks * 1000 / static_cast<std::uint64_t>(::sysconf(_SC_CLK_TCK));
}

bool serverprocess::read_some(int timeout_ms) {
    pollfd watched[2] = {{m_outputFd, POLLIN, 0}, {m_errorFd, POLLIN, 0}};
    if (m_outputFd < 0 && m_errorFd < 0)
        return false;
    if (::poll(watched, 2, timeout_ms) <= 0)
        return true;
    char chunk[4096];
    for (int i = 0; i < 2; ++i) {
        if (watched[i].revents == 0)
            continue;
        int& fd = i == 0 ? m_outputFd : m_errorFd;
        const ssize_t got = ::read(fd, chunk, sizeof chunk);
        if (got > 0)
            (i == 0 ? m_output : m_errors).append(chunk, static_cast<std::size_t>(got));
        else if (got == 0 || errno != EINTR)
            close_fd(fd);
    }
    return true;
}

bool serverprocess::wait_for(const std::string& fragment, int timeout_ms) {
    const auto deadline = steady::now() + std::chrono::milliseconds(timeout_ms);
    const auto matched = [&] {
        const std::size_t found = m_output.find(fragment, m_matched);
        if (found == std::string::npos)
            return false;
        m_matched = found + fragment.size();
        return true;
    };
    // What the server has written so far is read even when there is no time to wait, so a
    // caller can look between frames of its own.
    for (;;) {
        if (matched())
            return true;
        const int left = remaining_ms(deadline);
        if (!read_some(left) || left == 0)
            return matched();
    }
}

std::string serverprocess::unmatched() {
    read_some(0);
    return m_output.substr(m_matched);
}

void serverprocess::drain() {
    for (std::size_t before = std::string::npos; before != m_output.size() + m_errors.size();) {
        before = m_output.size() + m_errors.size();
        read_some(0);
    }
}

std::string serverprocess::errors() {
    read_some(0);
    return m_errors;
}

bool serverprocess::running() {
    if (m_pid <= 0)
        return false;
    int status = 0;
    if (::waitpid(m_pid, &status, WNOHANG) != m_pid)
        return true;
    m_pid = -1;
    m_exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    while (read_some(0) && (m_outputFd >= 0 || m_errorFd >= 0)) {
    }
    return false;
}

int serverprocess::wait_exit(int timeout_ms) {
    if (m_pid <= 0)
        return m_exitCode;
    const auto deadline = steady::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
        if (!running())
            return m_exitCode;
        if (remaining_ms(deadline) == 0) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
            m_pid = -1;
            return -1;
        }
        // Drained meanwhile, so a child that writes much is never stuck on a full pipe; the
        // pipes end with the child, which wakes this wait.
        if (!read_some(10))
            ::poll(nullptr, 0, 10);
    }
}

std::uint16_t free_port() {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    std::uint16_t port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) == 0)
        port = ntohs(address.sin_port);
    ::close(fd);
    return port;
}
