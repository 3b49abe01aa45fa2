#pragma once
// The server program (or another program of the game) run as a child process in a game folder:
// lines typed at its standard input, its standard output and error read back, its exit code. The
// child runs without a display unless told otherwise.

#include <cstdint>
#include <string>

class serverprocess {
public:
    enum class display {
        none,
        dummy,
        // SDL's dummy driver, with an X display named as on a desktop where no session bus runs:
        // SDL's start-up then has the desktop-bus library look for one, which it tries to start
        // through the display. Nothing is drawn: the dummy driver never opens the display.
        dummy_on_desktop_without_bus,
        // The display the test runs on (a virtual screen), with SDL's driver for it.
        test_screen,
    };

    explicit serverprocess(const std::string& folder, display shown = display::none);
    // Runs the program at the path in place of the server.
    serverprocess(const std::string& folder, display shown, const char* program);
    // Kills a child that is still running.
    ~serverprocess();
    serverprocess(const serverprocess&) = delete;
    serverprocess& operator=(const serverprocess&) = delete;

    // Writes the line and a line break to the server's standard input.
    void type(const std::string& line);
    // The server's standard input ends.
    void close_input();
    // Sends the server the signal, as an operator's kill or a service manager does.
    void send_signal(int number);
    // The processor time the running server has used so far, all its threads together.
    std::uint64_t cpu_ms() const;
    // Reads the output until fragment appears after the previous match; true when it does
    // within the time (0: in what the server has written so far, without waiting). The next
    // wait looks only after it.
    bool wait_for(const std::string& fragment, int timeout_ms = 20000);
    // What the server printed after the last match so far (without waiting).
    std::string unmatched();
    // Takes in what the server has written so far, without waiting: a server that prints a lot
    // would otherwise stop at a full pipe while the test does something else.
    void drain();
    const std::string& output() const { return m_output; }
    // Standard error so far.
    std::string errors();
    // The exit code once the child ends within the time; -1 when it does not (it is killed).
    int wait_exit(int timeout_ms = 5000);
    // Whether the child is still running, without waiting; once it has ended, wait_exit gives
    // its code at once.
    bool running();

private:
    // Reads what the child has written, waiting up to the time for something; false at the
    // end of both streams.
    bool read_some(int timeout_ms);

    int m_pid = -1;
    int m_exitCode = -1;
    int m_input = -1;
    int m_outputFd = -1;
    int m_errorFd = -1;
    std::string m_output;
    std::string m_errors;
    std::size_t m_matched = 0;
};

// A port of 127.0.0.1 that nothing listens on right now.
std::uint16_t free_port();
