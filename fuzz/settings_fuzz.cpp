// Feeds arbitrary bytes to the settings-file parser, loads them a second time to merge into
// the first load, then reads every stored value back through the getters.

#include "foundation/settings.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace {

constexpr const char* path = "fuzz.ini";

// A name holding a zero byte cannot be asked for through a C string.
bool reachable(const std::string& name) { return name.find('\0') == std::string::npos; }

void check_values(const settings& store) {
    for (const std::string& section : store.section_names(path)) {
        if (!reachable(section))
            continue;
        for (const std::string& name : store.value_names(path, section.c_str())) {
            if (!reachable(name))
                continue;
            // Every value reads as a number or as text; only a signed number reads as both.
            bool number = store.get_double(path, section.c_str(), name.c_str()).has_value();
            std::optional<std::string> text = store.get_string(path, section.c_str(), name.c_str());
            bool is_signed = text && !text->empty() && (text->front() == '-' || text->front() == '+');
            if (!number && !text)
                __builtin_trap();
            if (number && text && !is_signed)
                __builtin_trap();
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const char* bytes = reinterpret_cast<const char*>(data);
    settings store;
    store.load_from_memory(path, bytes, size);
    store.load_from_memory(path, bytes, size / 2);
    check_values(store);
    return 0;
}
