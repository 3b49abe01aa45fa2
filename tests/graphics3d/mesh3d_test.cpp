/*
 * Loads the unit cube from X files and checks its measurements, shading, outline and failure
 * paths. The same cube is written as text, as text without normals and as binary, and a single
 * parameterised test holds all three to the same picture. The order in the drawing tests matters:
 * display first, then the mesh created on its device, then setup_3d, then render.
 */
#include "fixtures3d.h"

#include "graphics3d/d3dwrapper.h"
#include "graphics3d/mesh3d.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>
#include <sstream>

namespace {

// The same file in binary form: little-endian tokens, 32-bit floats.
class binary_x {
public:
    binary_x() : m_bytes("xof 0302bin 0032") {}
    binary_x& name(const std::string& text) {
        token(1);
        u32(static_cast<std::uint32_t>(text.size()));
        m_bytes += text;
        return *this;
    }
    binary_x& open() { return token(10); }
    binary_x& close() { return token(11); }
    // One count stands before the whole list, so values that are separate fields in the text form,
    // such as a face count and its indices, can share one token.
    binary_x& integers(const std::vector<int>& values) {
        token(6);
        u32(static_cast<std::uint32_t>(values.size()));
        for (int value : values)
            u32(static_cast<std::uint32_t>(value));
        return *this;
    }
    binary_x& floats(const std::vector<float>& values) {
        token(7);
        u32(static_cast<std::uint32_t>(values.size()));
        for (float value : values) {
            std::uint32_t bits;
            // Copies the float's bit pattern unchanged; a cast would convert the value instead.
            std::memcpy(&bits, &value, 4);
            u32(bits);
        }
        return *this;
    }
    const std::string& bytes() const { return m_bytes; }

private:
    // Token ids take two bytes, low byte first. The high byte is fixed at zero, so ids must stay
    // below 256.
    binary_x& token(int id) {
        m_bytes += {static_cast<char>(id), 0};
        return *this;
    }
    void u32(std::uint32_t value) {
        for (int shift = 0; shift < 32; shift += 8)
            m_bytes.push_back(static_cast<char>(value >> shift & 0xFF));
    }
    std::string m_bytes;
};

std::string cube_x_binary() {
    const cube_geometry cube = unit_cube();
    // The face count, then 3 and three corners per face: 1 + 12 x 4 = 49 integers. The normals
    // reuse the list, since corner i owns normal i.
    std::vector<int> faces{12};
    for (std::size_t i = 0; i < cube.triangles.size(); i += 3)
        faces.insert(faces.end(), {3, cube.triangles[i], cube.triangles[i + 1], cube.triangles[i + 2]});
    std::vector<int> materials{1, 12};
    // One material, 12 faces, then twelve zeros so that each face uses material 0.
    materials.resize(14, 0);
    binary_x file;
    file.name("Mesh").name("cube").open().integers({24}).floats(cube.positions).integers(faces);
    file.name("MeshNormals").open().integers({24}).floats(cube.normals).integers(faces).close();
    file.name("MeshMaterialList").open().integers(materials);
    // Eleven floats: four of face colour, one power, three specular and three emissive, the same
    // values as in the text form.
    file.name("Material").open().floats({1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0}).close();
    // Ends the material list and then the mesh, inside which the normals and the materials are
    // nested.
    file.close().close();
    return file.bytes();
}

std::uint32_t brightness(std::uint32_t pixel) {
    return (pixel >> 16 & 0xFF) + (pixel >> 8 & 0xFF) + (pixel & 0xFF);
}

// The name becomes the test's suffix. A plain function pointer is enough, because the lambdas
// given below capture nothing.
struct cube_file {
    const char* name;
    std::string (*make)();
};

class Mesh3d : public ::testing::TestWithParam<cube_file> {};

TEST_P(Mesh3d, CubeIsLitFromItsLightAndFillsWhereTheMatricesPutIt) {
    temp_dir dir;
    headless_display display(100, 100);
    mesh3d cube;
    ASSERT_TRUE(cube.create(d3d.get_device(), dir.write("cube.x", GetParam().make())));
    // Half the cube's diagonal: the square root of 3 x 0.5 squared, about 0.866.
    EXPECT_NEAR(cube.get_radius(), std::sqrt(0.75f), 1e-4);
    EXPECT_NEAR(cube.get_centre().x, 0, 1e-5);
    ASSERT_EQ(cube.get_material_count(), 1);
    // Ambient is the diffuse colour.
    EXPECT_FLOAT_EQ(cube.get_material(0).ambient[0], 1.0f);

    d3d.setup_3d(1.0f);
    // setup_3d leaves wireframe on, which Mesh3dSetup checks; the faces must be filled for the
    // pixel tests here, so this has to come after it.
    d3d.get_device()->set_wireframe(false);
    // Seen straight on, the near face (z = -0.5, 1.232 from the eye at z = -2r) fills
    // 0.5 / 1.232 x cot(pi/8) = 0.98 of the half-width: pixels 1 to 98.
    cube.render(0, -0.5f, 0, 0, 0, 0);
    platform::surface_ptr frame = display.frame();
    ASSERT_TRUE(frame);
    // 0.98 of 50 pixels puts the edges near 1.01 and 98.99, so the centres of pixels 0 and 99 stay
    // outside. The middle row and the middle column are both walked.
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
    // Columns 35 and 65 lie on either side of the upright edge in the middle, one on each visible
    // face.
    const std::uint32_t lit = frame->row(50)[35], away = frame->row(50)[65];
    EXPECT_TRUE(near_colour(away, 0x808080, 4)) << hex(away);
    // The unlit face sums to about 384 over its three channels, so the lit one must pass about 534
    // of 765.
    EXPECT_GT(brightness(lit), brightness(away) + 150) << hex(lit) << " " << hex(away);
    // The turned cube's side edges stand 0.707 from its axis: 0.707 / 1.732 x 2.414 = 0.986 of the
    // half-width, which ends near 0.7 and just misses the centre of pixel 0.
    EXPECT_EQ(frame->row(50)[0], 0u);
}

INSTANTIATE_TEST_SUITE_P(TextAndBinary, Mesh3d,
                         ::testing::Values(cube_file{"text", [] { return cube_x_text(true); }},
                                           cube_file{"text_without_normals", [] { return cube_x_text(false); }},
                                           cube_file{"binary", cube_x_binary}),
                         [](const ::testing::TestParamInfo<cube_file>& file) { return std::string(file.param.name); });

TEST(Mesh3dSetup, ThreeDSetUpDrawsWireframe) {
    temp_dir dir;
    headless_display display(100, 100);
    mesh3d cube;
    ASSERT_TRUE(cube.create(d3d.get_device(), dir.write("cube.x", cube_x_text(true))));
    d3d.setup_3d(1.0f);
    cube.render(0, -0.5f, 0, 0, 0, 0);
    platform::surface_ptr frame = display.frame();
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->row(50)[50], 0u);  // the face's middle stays empty
    int edge = 0;
    for (int x = 0; x < 100; ++x)
        edge += frame->row(50)[x] != 0;
    // Row 50 crosses at least the left and right sides of the near face. The diagonal between its
    // two triangles may add pixels, so only a lower bound is checked.
    EXPECT_GE(edge, 2);
}

TEST(Mesh3dSetup, MissingOrBrokenFilesLeaveNoMesh) {
    temp_dir dir;
    log_capture log;
    // The device is real for the first two attempts, so those fail because of the file; the third
    // has a good file and fails for want of a device.
    headless_display display(8, 8);
    mesh3d mesh;
    EXPECT_FALSE(mesh.create(d3d.get_device(), dir.file("none.x")));
    // 200 characters end inside the list of corner positions, before any face has been written.
    EXPECT_FALSE(mesh.create(d3d.get_device(), dir.write("broken.x", cube_x_text(true).substr(0, 200))));
    EXPECT_FALSE(mesh.create(nullptr, dir.write("cube.x", cube_x_text(true))));
    EXPECT_EQ(log.count("Error: (mesh3d::create) - Failed to load mesh.\n"), 3);
    EXPECT_FALSE(mesh.is_loaded());
    EXPECT_EQ(mesh.get_material_count(), 0);
    mesh.render(0, 0, 0, 0, 0, 0);  // nothing to draw, nothing drawn
}

} // namespace
