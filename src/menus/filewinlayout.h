#pragma once
// The filewin section of a picker screen's layout: where its file window lies, what it
// lists and the window's own layout file.

#include <array>

class filewindow;

// The log lines of a missing key, in the order the keys are required: x, y, dir, width,
// height, pattern, settings.
using filewinmessages = std::array<const char*, 7>;

// Sets up the window from section filewin of the screen's layout file. False, with the
// first missing key's line, when the section is incomplete; the window's own result
// otherwise.
bool init_file_window(filewindow& window, const char* layout, const filewinmessages& messages);
