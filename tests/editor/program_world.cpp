/*
 * Runs the whole editor program under test: settings are copied from the source tree to the same
 * relative paths in the working directory, the program starts on them, and input is queued on its
 * window. Posted messages wait until run() pumps the queue, so a test posts a full sequence first
 * and checks the outcome afterwards. Points are view pixels, moved down by the menu bar's height
 * on their way into the window.
 */
#include "program_world.h"

#include "graphics/bitmap.h"
#include "platform/video.h"
#include "platform/windowmessages.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

void copy_from_repository(const std::string& path) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::filesystem::copy_file(std::string(DROSK_SOURCE_DIR) + "/" + path, path,
                               std::filesystem::copy_options::overwrite_existing);
}

// The repository's settings with a smaller window.
void shrink_window(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    std::string settings = text.str();
    // Both searched texts are 12 characters long, hence the count. If either is absent, find gives
    // npos and replace throws std::out_of_range.
    settings.replace(settings.find("width = 1024"), 12, "width = " + std::to_string(VIEW_WIDTH));
    settings.replace(settings.find("height = 768"), 12, "height = " + std::to_string(VIEW_HEIGHT));
    std::ofstream(path) << settings;
}

} // namespace

void editor_program::SetUp() {
    editor_world::SetUp();
    for (const char* file :
         {"morvik/settings/portraitbin.ini", "morvik/settings/doodadbin.ini", "morvik/settings/filelist.ini"})
        copy_from_repository(file);
    shrink_window(EDITOR_SETTINGS_PATH);
    ASSERT_TRUE(program.start());
    ASSERT_EQ(program.window().width(), VIEW_WIDTH);
}

void editor_program::TearDown() {
    // The program works on the base fixture's edit, so it shuts down before the base is torn down.
    program.shutdown();
    editor_world::TearDown();
}

void editor_program::post(std::uint32_t id, std::uintptr_t wparam, std::intptr_t lparam) {
    program.window().post(id, wparam, lparam);
}

void editor_program::press(std::uintptr_t code) {
    post(platform::MSG_KEY_DOWN, code);
    post(platform::MSG_KEY_UP, code);
}

void editor_program::press_with(std::uintptr_t modifier, std::uintptr_t code) {
    post(platform::MSG_KEY_DOWN, modifier);
    press(code);
    post(platform::MSG_KEY_UP, modifier);
}

void editor_program::type(const std::string& text) {
    for (char c : text)
        post(platform::MSG_CHAR, static_cast<unsigned char>(c));
}

void editor_program::click(int x, int y) {
    post(platform::MSG_LBUTTON_DOWN, platform::MOUSE_LEFT, platform::pack_point(x, y + menubar::HEIGHT));
    post(platform::MSG_LBUTTON_UP, 0, platform::pack_point(x, y + menubar::HEIGHT));
}

void editor_program::right_click(int x, int y) {
    post(platform::MSG_RBUTTON_DOWN, platform::MOUSE_RIGHT, platform::pack_point(x, y + menubar::HEIGHT));
    post(platform::MSG_RBUTTON_UP, 0, platform::pack_point(x, y + menubar::HEIGHT));
}

void editor_program::move(int x, int y, std::uintptr_t buttons) {
    post(platform::MSG_MOUSE_MOVE, buttons, platform::pack_point(x, y + menubar::HEIGHT));
}

void editor_program::tab(int count) {
    for (int i = 0; i < count; ++i)
        press(platform::KEY_TAB);
}

int editor_program::run() {
    // The quit goes in last, so the loop takes the earlier input first.
    program.window().post_quit(0);
    return program.message_loop();
}

void editor_program::centre_of(const dialog& layout, dialogrect box, int& x, int& y) {
    // Opening happens on a copy, as layout is const. A box from x 100 to 180 gives 140.
    dialog placed = layout;
    placed.open({0, menubar::HEIGHT, VIEW_WIDTH, VIEW_HEIGHT + menubar::HEIGHT});
    const platform::rect area = placed.to_frame(box);
    x = (area.left + area.right) / 2;
    y = (area.top + area.bottom) / 2 - menubar::HEIGHT;
}

bool editor_program::shows_message_box(const std::string& text, boxbuttons buttons) {
    dialog expected = message_box_dialog(EDITOR_TITLE, text, buttons);
    expected.open({0, menubar::HEIGHT, VIEW_WIDTH, VIEW_HEIGHT + menubar::HEIGHT});
    // The bitmap has the full window's size, so both images share coordinates; only pixels inside
    // the box's bounds are compared.
    bitmap drawn;
    const platform::surface_ptr shown = platform::read_window_pixels(program.window());
    if (shown == nullptr || !drawn.create(VIEW_WIDTH, VIEW_HEIGHT + menubar::HEIGHT))
        return false;
    expected.draw(drawn);
    const platform::rect box = expected.bounds();
    for (int y = box.top; y < box.bottom; ++y)
        for (int x = box.left; x < box.right; ++x)
            if (shown->row(y)[x] != drawn.get_surface()->row(y)[x])
                return false;
    return true;
}
