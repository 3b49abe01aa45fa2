#include "support/virtualscreen.h"

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Xvfb starts in well under a second; a loaded machine gets much longer.
constexpr int start_limit_ms = 30000;

std::optional<std::string> environment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? std::optional<std::string>(value) : std::nullopt;
}

void restore(const char* name, const std::optional<std::string>& value) {
    if (value)
        ::setenv(name, value->c_str(), 1);
    else
        ::unsetenv(name);
}

// Reads the display number Xvfb writes once it takes connections; empty when none comes.
std::string read_number(int fd) {
    std::string number;
    pollfd watched{fd, POLLIN, 0};
    while (::poll(&watched, 1, start_limit_ms) > 0) {
        char c = 0;
        if (::read(fd, &c, 1) != 1 || c == '\n')
            break;
        number += c;
    }
    return number;
}

} // namespace

virtualscreen::virtualscreen() : m_display(environment("DISPLAY")), m_driver(environment("SDL_VIDEODRIVER")) {
    int ready[2];
    if (::pipe2(ready, O_CLOEXEC) != 0)
        return;
    // Made before the fork: the child may not allocate.
    const std::string ready_fd = std::to_string(ready[1]);
    const char* const arguments[] = {"Xvfb",      "-displayfd", ready_fd.c_str(), "-screen", "0",
                                     "1280x1024x24", "-nolisten", "tcp",          nullptr};
    const pid_t parent = ::getpid();
    m_pid = ::fork();
    if (m_pid == 0) {
        // A test that dies takes its display with it, and the display holds none of the
        // test's output open.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != parent)
            ::_exit(126);
        const int nowhere = ::open("/dev/null", O_RDWR);
        ::dup2(nowhere, STDIN_FILENO);
        ::dup2(nowhere, STDOUT_FILENO);
        ::dup2(nowhere, STDERR_FILENO);
        // The display number goes out through this end: it stays open across the exec.
        ::fcntl(ready[1], F_SETFD, 0);
        ::execvp("Xvfb", const_cast<char* const*>(arguments));
        ::_exit(127);
    }
    ::close(ready[1]);
    const std::string number = m_pid > 0 ? read_number(ready[0]) : std::string();
    ::close(ready[0]);
    if (number.empty()) {
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
        m_pid = -1;
        return;
    }
    ::setenv("DISPLAY", (":" + number).c_str(), 1);
    ::setenv("SDL_VIDEODRIVER", "x11", 1);
}

virtualscreen::~virtualscreen() {
    restore("DISPLAY", m_display);
    restore("SDL_VIDEODRIVER", m_driver);
    if (m_pid > 0) {
        ::kill(m_pid, SIGTERM);
        ::waitpid(m_pid, nullptr, 0);
    }
}
