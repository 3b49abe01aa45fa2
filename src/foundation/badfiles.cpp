#include "foundation/badfiles.h"

#include <algorithm>
#include <mutex>

namespace {

// A broken data folder can fail every picture: the player needs the first few names.
constexpr std::size_t most_kept = 20;

struct badfilelist {
    std::mutex mutex;
    std::vector<std::string> paths;  // every file noted, told or not
    std::vector<std::string> waiting;
};

badfilelist& bad_files() {
    static badfilelist list;
    return list;
}

} // namespace

void report_bad_file(const std::string& path, const std::string& why) {
    badfilelist& list = bad_files();
    std::lock_guard guard(list.mutex);
    // The first finder knows the most (the picture reader knows why; the bin only that it failed).
    if (list.paths.size() >= most_kept || std::find(list.paths.begin(), list.paths.end(), path) != list.paths.end())
        return;
    list.paths.push_back(path);
    list.waiting.push_back(why.empty() ? path : path + " (" + why + ")");
}

std::vector<std::string> take_bad_files() {
    badfilelist& list = bad_files();
    std::lock_guard guard(list.mutex);
    std::vector<std::string> taken;
    taken.swap(list.waiting);
    return taken;
}
