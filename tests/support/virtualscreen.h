#pragma once
// A screen of its own for a test: a virtual X display (Xvfb) that SDL's X11 driver draws to as
// to a desktop's, for the paths that draw only where frames reach a screen. For the object's
// life the process names it in DISPLAY and asks SDL for its X11 driver; the display ends with
// the object.

#include <optional>
#include <string>

class virtualscreen {
public:
    virtualscreen();
    ~virtualscreen();
    virtualscreen(const virtualscreen&) = delete;
    virtualscreen& operator=(const virtualscreen&) = delete;

    // False when the display did not start (Xvfb is missing, or did not answer in time).
    bool is_running() const { return m_pid > 0; }

private:
    int m_pid = -1;
    std::optional<std::string> m_display;
    std::optional<std::string> m_driver;
};
