#include "datagen/editorart.h"

#include "datagen/canvas.h"
#include "datagen/colour.h"
#include "datagen/plate.h"

#include <array>
#include <string>

namespace datagen {

namespace {


enum class tool { brush, iso, select };

void draw_tool(canvas& p, tool which) {
    switch (which) {
    case tool::brush:
        p.line({9.0f, 24.0f}, {22.0f, 9.0f}, 3.0f, wood);
        p.fill_ellipse(8.0f, 25.0f, 4.0f, 3.0f, make_rgb(72, 132, 52));
        break;
    case tool::iso:
        p.fill_polygon({{16, 8}, {28, 14}, {16, 20}, {4, 14}}, make_rgb(98, 148, 62));
        p.fill_polygon({{4, 14}, {16, 20}, {16, 26}, {4, 20}}, make_rgb(128, 102, 76));
        p.fill_polygon({{16, 20}, {28, 14}, {28, 20}, {16, 26}}, make_rgb(100, 80, 60));
        break;
    case tool::select:
        p.fill_polygon({{7, 6}, {7, 24}, {12, 19}, {16, 27}, {19, 26}, {15, 18}, {21, 18}}, make_rgb(244, 240, 232));
        break;
    }
}

bool write_tool_button(const std::string& path, tool which, bool pressed) {
    canvas p(32, 32, make_rgb(24, 22, 20));
    draw_plate(p, 0, 0, 32, 32, pressed ? make_rgb(112, 104, 88) : make_rgb(70, 64, 56),
               pressed ? make_rgb(250, 218, 120) : brass, 2);
    p.place(pressed ? 1.0f : 0.0f, pressed ? 1.0f : 0.0f, 1.0f, {2, 2, 30, 30});
    draw_tool(p, which);
    return p.save(path, artrule::plain);
}

// The editor keys both cursors with magenta.
bool write_cell_frame(const std::string& path) {
    canvas p(32, 32, magenta_key);
    for (int i = 0; i < 2; ++i) {
        const float inset = static_cast<float>(i);
        p.fill_rect(inset, inset, 32.0f - 2.0f * inset, 1.0f, make_rgb(250, 218, 120));
        p.fill_rect(inset, 31.0f - inset, 32.0f - 2.0f * inset, 1.0f, make_rgb(250, 218, 120));
        p.fill_rect(inset, inset, 1.0f, 32.0f - 2.0f * inset, make_rgb(250, 218, 120));
        p.fill_rect(31.0f - inset, inset, 1.0f, 32.0f - 2.0f * inset, make_rgb(250, 218, 120));
    }
    return p.save(path, artrule::magenta_key);
}

bool write_brush_cursor(const std::string& path) {
    canvas p(32, 32, magenta_key);
    for (float corner : {0.0f, 24.0f}) {
        p.fill_rect(corner, 0.0f, 8.0f, 2.0f, make_rgb(244, 240, 232));
        p.fill_rect(corner, 30.0f, 8.0f, 2.0f, make_rgb(244, 240, 232));
        p.fill_rect(0.0f, corner, 2.0f, 8.0f, make_rgb(244, 240, 232));
        p.fill_rect(30.0f, corner, 2.0f, 8.0f, make_rgb(244, 240, 232));
    }
    return p.save(path, artrule::magenta_key);
}

} // namespace

void plan_editor_art(dataplan& plan) {
    const std::array<std::pair<const char*, tool>, 3> tools{{{"brush", tool::brush}, {"iso", tool::iso}, {"select", tool::select}}};
    for (const auto& [name, kind] : tools)
        for (bool pressed : {false, true}) {
            const tool which = kind;
            plan.push_back({std::string("morvik/gfx/morvik/") + name + (pressed ? "_down.bmp" : "_up.bmp"),
                            [which, pressed](const std::string& path) { return write_tool_button(path, which, pressed); }});
        }
    plan.push_back({"morvik/gfx/morvik/selection.bmp", write_cell_frame});
    plan.push_back({"morvik/gfx/morvik/brush.bmp", write_brush_cursor});
}

} // namespace datagen
