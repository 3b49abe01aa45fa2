#include "fixtures3d.h"

#include "graphics3d/d3dwrapper.h"
#include "graphics3d/mesh3d.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <sstream>

namespace {

// A unit cube about the origin in X-file text form: four corners and a normal per face,
// one white material; with normals left out when asked.
std::string cube_x_file(bool with_normals) {
    const int faces[6][3] = {{0, 0, -1}, {0, 0, 1}, {-1, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, -1, 0}};
    const float signs[4][2] = {{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}};
    std::ostringstream positions, normals, triangles;
    for (int f = 0; f < 6; ++f) {
        const int* n = faces[f];
        const int axis = n[0] != 0 ? 0 : n[1] != 0 ? 1 : 2;
        // The face's corners: half a unit out along its normal, half a unit either way across it.
        for (int corner = 0; corner < 4; ++corner) {
            float point[3];
            point[axis] = 0.5f * static_cast<float>(n[axis]);
            // Corners turn clockwise seen from outside, the front of a face in this space.
            const int turn = n[axis] > 0 ? corner : (4 - corner) % 4;
            point[(axis + 1) % 3] = signs[turn][0];
            point[(axis + 2) % 3] = signs[turn][1];
            const char* end = f == 5 && corner == 3 ? ";;\n" : ";,\n";
            positions << point[0] << ";" << point[1] << ";" << point[2] << end;
            normals << n[0] << ";" << n[1] << ";" << n[2] << end;
        }
        const int b = f * 4;
        triangles << "3;" << b << "," << b + 1 << "," << b + 2 << ";,\n3;" << b << "," << b + 2 << "," << b + 3 << ";"
                  << (f == 5 ? ";\n" : ",\n");
    }
    std::ostringstream file;
    file << "xof 0302txt 0064\nMesh cube {\n24;\n" << positions.str() << "12;\n" << triangles.str();
    if (with_normals)
        file << "MeshNormals {\n24;\n" << normals.str() << "12;\n" << triangles.str() << "}\n";
    file << "MeshMaterialList {\n1;\n12;\n0,0,0,0,0,0,0,0,0,0,0,0;\n"
         << "Material {\n1.0;1.0;1.0;1.0;;\n0.0;\n0.0;0.0;0.0;;\n0.0;0.0;0.0;;\n}\n}\n}\n";
    return file.str();
}

std::uint32_t brightness(std::uint32_t pixel) {
    return (pixel >> 16 & 0xFF) + (pixel >> 8 & 0xFF) + (pixel & 0xFF);
}

class Mesh3d : public ::testing::TestWithParam<bool> {};

TEST_P(Mesh3d, CubeIsLitFromItsLightAndFillsWhereTheMatricesPutIt) {
    temp_dir dir;
    headless_display display(100, 100);
    mesh3d cube;
    ASSERT_TRUE(cube.create(d3d.get_device(), dir.write("cube.x", cube_x_file(GetParam()))));
    EXPECT_NEAR(cube.get_radius(), std::sqrt(0.75f), 1e-4);
    EXPECT_NEAR(cube.get_centre().x, 0, 1e-5);
    ASSERT_EQ(cube.get_material_count(), 1);
    // Ambient is the diffuse colour.
    EXPECT_FLOAT_EQ(cube.get_material(0).ambient[0], 1.0f);

    d3d.setup_3d(1.0f);
    d3d.get_device()->set_wireframe(false);
    // Seen straight on, the near face (z = -0.5, 1.232 from the eye at z = -2r) fills
    // 0.5 / 1.232 x cot(pi/8) = 0.98 of the half-width: pixels 1 to 98.
    cube.render(0, -0.5f, 0, 0, 0, 0);
    platform::surface_ptr frame = display.frame();
    ASSERT_TRUE(frame);
    for (int i = 0; i < 100; ++i) {
        EXPECT_EQ(frame->row(50)[i] != 0, i >= 1 && i <= 98) << i;
        EXPECT_EQ(frame->row(i)[50] != 0, i >= 1 && i <= 98) << i;
    }

    // Turned an eighth about Y, the near face shows on the left and the +x face on the right.
    // The light at (-4, 10, -3) reaches the first; the second gets the ambient half only.
    d3d.begin_frame();
    cube.render(0, -0.5f, 0, 0, std::numbers::pi_v<float> / 4, 0);
    frame = display.frame();
    ASSERT_TRUE(frame);
    const std::uint32_t lit = frame->row(50)[35], away = frame->row(50)[65];
    EXPECT_TRUE(near_colour(away, 0x808080, 4)) << hex(away);
    EXPECT_GT(brightness(lit), brightness(away) + 150) << hex(lit) << " " << hex(away);
    EXPECT_EQ(frame->row(50)[0], 0u);
}

INSTANTIATE_TEST_SUITE_P(WithAndWithoutNormals, Mesh3d, ::testing::Bool());

TEST(Mesh3dSetup, ThreeDSetUpDrawsWireframe) {
    temp_dir dir;
    headless_display display(100, 100);
    mesh3d cube;
    ASSERT_TRUE(cube.create(d3d.get_device(), dir.write("cube.x", cube_x_file(true))));
    d3d.setup_3d(1.0f);
    cube.render(0, -0.5f, 0, 0, 0, 0);
    platform::surface_ptr frame = display.frame();
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->row(50)[50], 0u);  // the face's middle stays empty
    int edge = 0;
    for (int x = 0; x < 100; ++x)
        edge += frame->row(50)[x] != 0;
    EXPECT_GE(edge, 2);
}

TEST(Mesh3dSetup, MissingOrBrokenFilesLeaveNoMesh) {
    temp_dir dir;
    log_capture log;
    headless_display display(8, 8);
    mesh3d mesh;
    EXPECT_FALSE(mesh.create(d3d.get_device(), dir.file("none.x")));
    EXPECT_FALSE(mesh.create(d3d.get_device(), dir.write("broken.x", cube_x_file(true).substr(0, 200))));
    EXPECT_FALSE(mesh.create(nullptr, dir.write("cube.x", cube_x_file(true))));
    EXPECT_EQ(log.count("Error: (mesh3d::create) - Failed to load mesh.\n"), 3);
    EXPECT_FALSE(mesh.is_loaded());
    EXPECT_EQ(mesh.get_material_count(), 0);
    mesh.render(0, 0, 0, 0, 0, 0);  // nothing to draw, nothing drawn
}

} // namespace
