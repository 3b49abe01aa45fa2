#include "support/log_capture.h"

#include "foundation/globals.h"
#include "foundation/logger.h"

log_capture::log_capture()
    : m_log(new logger(m_dir.file("log.txt").c_str())), m_previous(theGlobals.theLog) {
    theGlobals.theLog = m_log;
}

// A test that shut the globals down has already deleted the capturing log with them.
log_capture::~log_capture() {
    if (theGlobals.theLog == m_log)
        delete m_log;
    theGlobals.theLog = m_previous;
}

std::string log_capture::text() const { return read_text(m_dir.file("log.txt")); }

bool log_capture::contains(const std::string& fragment) const { return text().find(fragment) != std::string::npos; }

int log_capture::count(const std::string& fragment) const {
    std::string all = text();
    int found = 0;
    for (std::size_t at = all.find(fragment); !fragment.empty() && at != std::string::npos;
         at = all.find(fragment, at + fragment.size()))
        ++found;
    return found;
}
