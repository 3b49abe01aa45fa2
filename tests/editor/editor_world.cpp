/*
 * Builds the working folder and editor state that each test in this fixture starts from, and takes
 * it down again. Setup puts the data files in place first, then loads the settings and starts the
 * display and the editor; the free functions read back pixels and write test pictures.
 */
#include "editor_world.h"

#include "foundation/globals.h"
#include "foundation/settings.h"
#include "graphics/bitmap.h"
#include "graphics/ddrawwrapper.h"
#include "world/missiongenerator.h"

#include <filesystem>

namespace {

// The same relative path serves as source and target; copy_file makes no folders, so they come
// first.
void copy_from_repository(const std::string& path) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::filesystem::copy_file(std::string(DROSK_SOURCE_DIR) + "/" + path, path);
}

// Tile i fills rows from i * 32, and its black counterpart lies 82 tiles lower: tile 3 starts at
// 96 and at 2720.
void write_meadow_strip() {
    bitmap strip;
    ASSERT_TRUE(strip.create(32, 2 * MEADOW_TILES * 32));
    for (int i = 0; i < MEADOW_TILES; ++i) {
        strip.draw_rect_filled(0, i * 32, 32, 32, meadow_colour(i));
        strip.draw_rect_filled(0, (MEADOW_TILES + i) * 32, 32, 32, make_rgb(0, 0, 0));
    }
    ASSERT_TRUE(strip.save("gfx/meadow.bmp"));
}

} // namespace

void editor_world::SetUp() {
    // The editor's log goes into its folder.
    std::filesystem::create_directories("morvik");
    ASSERT_TRUE(theGlobals.create_all(buildmode::editor));
    ASSERT_TRUE(install_generated_world());
    for (const char* file : {"morvik/settings/morvik.ini", "morvik/settings/units.ini",
                             "morvik/settings/unitanimations.ini", "settings/meadow.ini"})
        copy_from_repository(file);
    write_meadow_strip();
    ASSERT_TRUE(theGlobals.theSettings->load(EDITOR_SETTINGS_PATH));
    ASSERT_TRUE(ddraw.init(nullptr, VIEW_WIDTH, VIEW_HEIGHT, 32, false));
    ASSERT_TRUE(edit.init());
    // The answer is read when a question comes, so a test can change it between questions.
    edit.set_prompts({[this](const std::string& question, bool) {
                          questions.push_back(question);
                          return m_answer;
                      },
                      [this](const std::string& notice) { notices.push_back(notice); }});
}

void editor_world::TearDown() {
    // The editor goes down while the globals still exist.
    edit.shutdown();
    theGlobals.destroy_all();
}

rgb frame_pixel(int x, int y) {
    const platform::surface_ptr frame = ddraw.back_buffer();
    return rgb_from_pixel(frame->row(y)[x]);
}

void write_picture(const std::string& path, int side, rgb colour) {
    bitmap picture;
    ASSERT_TRUE(picture.create(side, side));
    picture.clear(colour);
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    ASSERT_TRUE(picture.save(path));
}
