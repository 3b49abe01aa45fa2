/*
 * Swaps a global logger pointer for a logger on a temporary file, and answers each query from that
 * file's text.
 */
#include "support/log_capture.h"

#include "foundation/globals.h"
#include "foundation/logger.h"

// The initializers need m_which and m_dir to stay declared ahead of m_log and m_previous.
log_capture::log_capture(which log)
    : m_which(log), m_log(new logger(m_dir.file("log.txt").c_str())), m_previous(slot()) {
    slot() = m_log;
}

logger*& log_capture::slot() const { return m_which == which::main ? theGlobals.theLog : theGlobals.theNetLog; }

// A test that shut the globals down has already deleted the capturing log with them.
log_capture::~log_capture() {
    if (slot() == m_log)
        delete m_log;
    slot() = m_previous;
}

std::string log_capture::text() const { return read_text(m_dir.file("log.txt")); }

bool log_capture::contains(const std::string& fragment) const { return text().find(fragment) != std::string::npos; }

int log_capture::count(const std::string& fragment) const {
    std::string all = text();
    int found = 0;
    // Matches don't overlap: "aa" counts once in "aaa". An empty fragment would never advance, so
    // it gives 0.
    for (std::size_t at = all.find(fragment); !fragment.empty() && at != std::string::npos;
         at = all.find(fragment, at + fragment.size()))
        ++found;
    return found;
}
