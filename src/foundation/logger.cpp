#include "foundation/logger.h"

#include "platform/files.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <string_view>

namespace {

constexpr std::size_t entry_limit = 1024;

void local_time_stamp(char (&stamp)[11]) {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    std::strftime(stamp, sizeof stamp, "%H:%M:%S  ", &local);
}

// An entry of line ends alone has no line to stamp.
void put_entry(std::FILE* out, const char* stamp, std::string_view leading, std::string_view rest) {
    std::fwrite(leading.data(), 1, leading.size(), out);
    if (rest.empty())
        return;
    std::fputs(stamp, out);
    std::fwrite(rest.data(), 1, rest.size(), out);
}

} // namespace

logger::logger(bool silent) : m_silent(silent) {}

logger::logger(const char* path, bool silent) : m_silent(silent) {
    if (path != nullptr)
        open(path);
}

logger::~logger() {
    std::lock_guard guard(m_mutex);
    if (m_file != nullptr)
        std::fclose(m_file);
}

bool logger::open(const char* path) {
    if (m_silent)
        return true;
    std::lock_guard guard(m_mutex);
    if (m_file != nullptr)
        std::fclose(m_file);
    m_file = path != nullptr ? platform::open_file(path, "w") : nullptr;
    return m_file != nullptr;
}

bool logger::open_console() {
    if (m_silent)
        return true;
    std::lock_guard guard(m_mutex);
    m_consoleOpen = true;
    return true;
}

void logger::close() {
    std::lock_guard guard(m_mutex);
    if (m_file != nullptr) {
        std::fclose(m_file);
        m_file = nullptr;
    } else {
        m_consoleOpen = false;
    }
}

bool logger::is_open() const {
    std::lock_guard guard(m_mutex);
    return m_file != nullptr;
}

void logger::write(const char* format, ...) {
    va_list args;
    va_start(args, format);
    vwrite(format, args);
    va_end(args);
}

void logger::vwrite(const char* format, std::va_list args) {
    if (m_silent)
        return;
    char stamp[11];
    local_time_stamp(stamp);
    char text[entry_limit] = {};
    std::vsnprintf(text, sizeof text, format, args);

    // The line ends an entry starts with go before its stamp, which then begins the entry's
    // own line instead of standing alone on the line they end.
    const std::string_view whole(text);
    const std::size_t lead = std::min(whole.find_first_not_of('\n'), whole.size());
    const std::string_view leading = whole.substr(0, lead);
    const std::string_view rest = whole.substr(lead);

    std::lock_guard guard(m_mutex);
    // The formatted text goes out as plain bytes: a '%' from a player's name stays a '%'.
    if (m_file != nullptr) {
        put_entry(m_file, stamp, leading, rest);
        std::fflush(m_file);
    }
    if (m_consoleOpen) {
        put_entry(stdout, stamp, leading, rest);
        std::fflush(stdout);
    }
}
