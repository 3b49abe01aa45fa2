#pragma once
// The editor as the program sets it up, in a fresh working folder: the editor's globals, the
// generated game data (tileset "generated", doodads, the game's unit files for the client's
// loader), the editor's own settings files from the repository, the "meadow" tileset's file
// from the repository over a strip of solid tiles, and a headless display of W x H.

#include "editor.h"

#include "graphics/rgb.h"
#include "support/working_dir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

inline constexpr int VIEW_WIDTH = 640;
inline constexpr int VIEW_HEIGHT = 480;
inline constexpr const char* MEADOW = "meadow";
inline constexpr int MEADOW_TILES = 82;

// The solid colour of meadow tile i, lit.
constexpr rgb meadow_colour(int i) { return make_rgb(static_cast<std::uint8_t>(i), 90, 200); }

class editor_world : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Questions are answered with answer and recorded, as are notices.
    void answer(bool yes) { m_answer = yes; }

    editor edit;
    std::vector<std::string> questions;
    std::vector<std::string> notices;

private:
    scoped_working_dir m_here;
    bool m_answer = true;
};

// The pixel of the display's back buffer.
rgb frame_pixel(int x, int y);
// Writes a solid picture of that colour, side x side.
void write_picture(const std::string& path, int side, rgb colour);
