#pragma once
// Start-up failures and warnings shown to the person running the program.

namespace platform {

enum class message_icon { error, warning, information };

// Always written to stderr; also shown as a modal box when a real display is up.
void show_message_box(const char* caption, const char* text, message_icon icon);

} // namespace platform
