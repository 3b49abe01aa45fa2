/*
 * Reads the filewin keys one after another, loads the layout file that the last one names and
 * hands everything to filewindow::init. A missing key returns before the window is touched.
 */
#include "menus/filewinlayout.h"

#include "menus/filewindow.h"
#include "menus/menulayout.h"

#include <optional>
#include <string>

bool init_file_window(filewindow& window, const char* layout, const filewinmessages& messages) {
    // Each index into messages belongs to one key, so a reordered read must keep its own index.
    const std::optional<int> x = require_int(layout, "filewin", "x", messages[0]);
    if (!x)
        return false;
    const std::optional<int> y = require_int(layout, "filewin", "y", messages[1]);
    if (!y)
        return false;
    const std::optional<std::string> directory = require_string(layout, "filewin", "dir", messages[2]);
    if (!directory)
        return false;
    const std::optional<int> width = require_int(layout, "filewin", "width", messages[3]);
    if (!width)
        return false;
    const std::optional<int> height = require_int(layout, "filewin", "height", messages[4]);
    if (!height)
        return false;
    const std::optional<std::string> pattern = require_string(layout, "filewin", "pattern", messages[5]);
    if (!pattern)
        return false;
    const std::optional<std::string> own_layout = require_string(layout, "filewin", "settings", messages[6]);
    if (!own_layout)
        return false;
    // Has to come before init, which looks up its keys under this file's name in the settings
    // store.
    load_settings_file(own_layout->c_str());
    return window.init(own_layout->c_str(), directory->c_str(), pattern->c_str(), *x, *y, *width, *height);
}
