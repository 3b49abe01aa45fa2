/*
 * Builds the input files of the 3D tests byte by byte and runs the display they draw into. The PNG
 * writer stacks three layers: filtered rows, a zlib stream of stored blocks around them, and
 * checksummed chunks around that. The cube's arrays come from one generator, so the text form
 * written here and other forms made from it describe the same shape. headless_display works on the
 * global d3d, so two of them must not be alive at once.
 */
#include "fixtures3d.h"

#include "graphics3d/d3dwrapper.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <cstdlib>

namespace {

void put_be32(std::string& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<char>(value >> shift & 0xFF));
}

// Bitwise CRC-32, lowest bit first. Subtracting the low bit from zero gives a mask of all ones or
// all zeros, so the polynomial is applied only when the bit shifted out was 1.
std::uint32_t crc32(const std::string& bytes) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char byte : bytes) {
        crc ^= byte;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// The length counts the data alone, while the checksum also covers the four-letter name. The name
// must have at least four characters.
void chunk(std::string& png, const char* name, const std::string& data) {
    put_be32(png, static_cast<std::uint32_t>(data.size()));
    std::string typed = std::string(name, 4) + data;
    png += typed;
    put_be32(png, crc32(typed));
}


// Numbers of a list, each followed by ';', the groups of `group` separated by ',' and the
// list closed by ';'.
std::string text_list(const std::vector<float>& values, std::size_t group) {
    // Six values in groups of three come out as 1;2;3;, and then 4;5;6;; with the doubled
    // semicolon ending the list. The count must be a multiple of the group, or the closing
    // semicolon is never written.
    std::ostringstream out;
    for (std::size_t i = 0; i < values.size(); ++i)
        out << values[i] << ";" << ((i + 1) % group != 0 ? "" : i + 1 == values.size() ? ";\n" : ",\n");
    return out.str();
}

// Writes the face count, then each triangle as 3;a,b,c; with the same separators. The index count
// must be a multiple of three, since three are read at a time.
std::string text_faces(const std::vector<int>& triangles) {
    std::ostringstream out;
    out << triangles.size() / 3 << ";\n";
    for (std::size_t i = 0; i < triangles.size(); i += 3)
        out << "3;" << triangles[i] << "," << triangles[i + 1] << "," << triangles[i + 2] << ";"
            << (i + 3 == triangles.size() ? ";\n" : ",\n");
    return out.str();
}

} // namespace

cube_geometry unit_cube() {
    const int faces[6][3] = {{0, 0, -1}, {0, 0, 1}, {-1, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, -1, 0}};
    const float signs[4][2] = {{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}};
    cube_geometry cube;
    for (int f = 0; f < 6; ++f) {
        const int* n = faces[f];
        const int axis = n[0] != 0 ? 0 : n[1] != 0 ? 1 : 2;
        // The face's corners: half a unit out along its normal, half a unit either way across it.
        for (int corner = 0; corner < 4; ++corner) {
            float point[3];
            point[axis] = 0.5f * static_cast<float>(n[axis]);
            // Corners turn clockwise seen from outside, the front of a face in this space.
            const int turn = n[axis] > 0 ? corner : (4 - corner) % 4;
            // Taking the other two axes in cyclic order (x: y, z; y: z, x; z: x, y) keeps the
            // turning sense alike for all axes, so only faces with a negative normal need the
            // reversed order.
            point[(axis + 1) % 3] = signs[turn][0];
            point[(axis + 2) % 3] = signs[turn][1];
            cube.positions.insert(cube.positions.end(), point, point + 3);
            cube.normals.insert(cube.normals.end(), {static_cast<float>(n[0]), static_cast<float>(n[1]), static_cast<float>(n[2])});
        }
        // Corners are not shared between faces, because each needs its own normal. Face 2 starts
        // at corner 8 and gives triangles 8, 9, 10 and 8, 10, 11.
        const int b = f * 4;
        cube.triangles.insert(cube.triangles.end(), {b, b + 1, b + 2, b, b + 2, b + 3});
    }
    return cube;
}

std::string cube_x_text(bool with_normals) {
    const cube_geometry cube = unit_cube();
    std::ostringstream file;
    // The counts 24 and 12 in this text are fixed to match unit_cube and must change with it.
    file << "xof 0302txt 0064\nMesh cube {\n24;\n" << text_list(cube.positions, 3) << text_faces(cube.triangles);
    if (with_normals)
        file << "MeshNormals {\n24;\n" << text_list(cube.normals, 3) << text_faces(cube.triangles) << "}\n";
    // One material for 12 faces, followed by each face's material index, all 0. The three closing
    // braces end the material, the list and the mesh.
    file << "MeshMaterialList {\n1;\n12;\n0,0,0,0,0,0,0,0,0,0,0,0;\n"
         << "Material {\n1.0;1.0;1.0;1.0;;\n0.0;\n0.0;0.0;0.0;;\n0.0;0.0;0.0;;\n}\n}\n}\n";
    return file.str();
}

std::string encode_png(const test_picture& picture) {
    std::string raw;
    for (int y = 0; y < picture.height; ++y) {
        raw.push_back(0);  // no filter
        for (int x = 0; x < picture.width; ++x) {
            const std::uint32_t p = picture.argb[static_cast<std::size_t>(y * picture.width + x)];
            raw += {static_cast<char>(p >> 16 & 0xFF), static_cast<char>(p >> 8 & 0xFF), static_cast<char>(p & 0xFF),
                    static_cast<char>(p >> 24)};
        }
    }
    // zlib stream of stored blocks, then the Adler-32 of the raw bytes.
    std::string zlib = "\x78\x01";
    // A stored block holds at most 65535 bytes because its length field has 16 bits. The test for
    // at == 0 lets empty input still produce one final block.
    for (std::size_t at = 0; at < raw.size() || at == 0; at += 65535) {
        const std::size_t length = std::min<std::size_t>(65535, raw.size() - at);
        zlib.push_back(at + length >= raw.size() ? 1 : 0);
        // Length and its complement, low byte first. A 64 x 32 picture makes 32 x (1 + 256) = 8224
        // bytes, 0x2020, so the four bytes are 20 20 DF DF.
        zlib += {static_cast<char>(length & 0xFF), static_cast<char>(length >> 8), static_cast<char>(~length & 0xFF),
                 static_cast<char>(~length >> 8 & 0xFF)};
        zlib += raw.substr(at, length);
        if (raw.empty())
            break;
    }
    std::uint32_t a = 1, b = 0;
    for (unsigned char byte : raw) {
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    // The checksum goes high byte first, unlike the block lengths above.
    put_be32(zlib, b << 16 | a);

    std::string png = "\x89PNG\r\n\x1a\n";
    std::string header;
    put_be32(header, static_cast<std::uint32_t>(picture.width));
    put_be32(header, static_cast<std::uint32_t>(picture.height));
    header += {8, 6, 0, 0, 0};  // 8 bits, RGBA, deflate, no filter, no interlace
    chunk(png, "IHDR", header);
    chunk(png, "IDAT", zlib);
    chunk(png, "IEND", "");
    return png;
}

std::string sprite_file(int frames, int directions, int width, int height, int layers,
                        const std::vector<std::string>& images) {
    std::string file;
    // Values are cut to 16 bits. The number of images is neither written nor compared with the
    // header, so the caller has to keep the two in step.
    for (int value : {frames, directions, width, height, layers}) {
        file.push_back(static_cast<char>(value >> 8 & 0xFF));
        file.push_back(static_cast<char>(value & 0xFF));
    }
    for (const std::string& image : images) {
        put_be32(file, static_cast<std::uint32_t>(image.size()));
        file += image;
    }
    return file;
}

headless_display::headless_display(int width, int height) {
    // A fatal assertion cannot be used in a constructor, so a failed init is recorded and the test
    // runs on; frame() then returns null, which callers check.
    EXPECT_TRUE(d3d.init(nullptr, width, height, 32, false));
    d3d.setup_2d();
    d3d.begin_frame();
}

headless_display::~headless_display() {
    d3d.release();
}

platform::surface_ptr headless_display::frame() const {
    platform::device3d* device = d3d.get_device();
    return device != nullptr ? device->read_frame() : nullptr;
}

bool near_colour(std::uint32_t pixel, std::uint32_t expected, int tolerance) {
    // Blue, green and red are compared and the top byte is ignored. The casts to int keep a
    // negative difference from wrapping round.
    for (int shift : {0, 8, 16})
        if (std::abs(static_cast<int>(pixel >> shift & 0xFF) - static_cast<int>(expected >> shift & 0xFF)) > tolerance)
            return false;
    return true;
}

std::string hex(std::uint32_t pixel) {
    char text[16];
    std::snprintf(text, sizeof text, "%06X", pixel & 0xFFFFFFu);
    return text;
}
