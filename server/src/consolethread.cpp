#include "consolethread.h"

#include "console.h"
#include "foundation/thread.h"
#include "foundation/workerloop.h"
#include "platform/sync.h"
#include "platform/window.h"
#include "serverwinstuff.h"

#include <atomic>

namespace {

// How long one read waits for a line before the thread looks at its messages again; also
// how long a TM_STOP may wait for the thread.
constexpr std::uint32_t read_wait_ms = 100;

std::atomic<console*> read_console{nullptr};

} // namespace

void set_console_for_thread(console* operator_console) { read_console = operator_console; }

void console_thread(void* queue) {
    auto& messages = *static_cast<threadmsgqueue*>(queue);
    platform::event* done = thread_procedure_start(messages);
    if (done == nullptr)
        return;
    console* reader = read_console.load();
    while (reader != nullptr && !take_messages(messages)) {
        if (!reader->is_running()) {
            if (platform::window* host = reader->get_host_window())
                host->post(MSG_SERVER_QUIT);
            break;
        }
        bool handled = false;
        if (reader->read(read_wait_ms, handled) && handled)
            reader->write("\n");
    }
    done->set();
}
