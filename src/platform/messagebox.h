#pragma once
// Start-up failures and warnings shown to the person running the program.

namespace platform {

enum class message_icon { error, warning, information };

// Always written to stderr; also shown as a modal box when a real display is up, in front of
// the program's window as its own when one is open.
void show_message_box(const char* caption, const char* text, message_icon icon);

// For a program asked to end: closes the boxes on the screen, as their close boxes would, and
// keeps later ones from opening (they are still written to stderr), so that no question holds
// the program up. Returns once the boxes have closed, or after a few seconds when they do not.
void close_message_boxes();

} // namespace platform
