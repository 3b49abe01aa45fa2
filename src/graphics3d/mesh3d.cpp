/*
 * Loads a mesh with its materials and textures and draws it turned about a point near its middle.
 * create also measures a bounding sphere, whose centre and radius later decide how render places
 * the mesh and how far back the camera stands. Materials, textures and the mesh's subsets share
 * one index. The device is borrowed and must outlive its use here.
 */
#include "graphics3d/mesh3d.h"

#include "foundation/log.h"
#include "platform/device3d/meshfile.h"

#include <algorithm>
#include <cmath>

bool mesh3d::create(platform::device3d* device, const std::string& file) {
    release();
    platform::mesh_data data;
    std::string reason;
    // The steps run left to right and stop at the first failure, so nothing is loaded without a
    // device.
    if (device == nullptr || !platform::load_x_mesh(file, data, reason) ||
        !(m_mesh = device->create_mesh(data.vertices, data.subsets))) {
        write_log("Error: (mesh3d::create) - Failed to load mesh.\n");
        release();
        return false;
    }
    m_device = device;
    // The bounding sphere: centred on the vertices' average, reaching the farthest one.
    double sum[3] = {0, 0, 0};
    for (const platform::mesh_vertex& vertex : data.vertices)
        for (int k = 0; k < 3; ++k)
            sum[k] += vertex.position[k];
    const double count = static_cast<double>(data.vertices.size());
    m_centre = {static_cast<float>(sum[0] / count), static_cast<float>(sum[1] / count), static_cast<float>(sum[2] / count)};
    // The search relies on release having set the radius to 0.
    for (const platform::mesh_vertex& vertex : data.vertices)
        m_radius = std::max(m_radius, std::hypot(vertex.position[0] - m_centre.x, vertex.position[1] - m_centre.y,
                                                 vertex.position[2] - m_centre.z));
    for (const platform::mesh_material& material : data.materials) {
        platform::material_desc colours = material.colours;
        // The file's ambient colour is replaced, so ambient light shows the surface in its diffuse
        // colour.
        colours.ambient = colours.diffuse;
        m_materials.push_back(colours);
        platform::rgba_image picture;
        // A missing or unreadable picture adds a null entry, which keeps both lists in step; that
        // subset is drawn untextured.
        m_textures.push_back(!material.texture_file.empty() && platform::read_image_file(material.texture_file, picture)
                                 ? device->create_texture(picture)
                                 : nullptr);
    }
    return true;
}

void mesh3d::render(float x, float y, float z, float angle_x, float angle_y, float angle_z) {
    if (!m_mesh || m_device == nullptr)
        return;
    // The centre goes to (0, 0.5, 0) before the rotations, so the mesh turns about a point half a
    // unit below it, first about z, then y, then x.
    matrix3d world = matrix_translation(-m_centre.x, 0.5f - m_centre.y, -m_centre.z);
    world = matrix_multiply(world, matrix_rotation_z(angle_z));
    world = matrix_multiply(world, matrix_rotation_y(angle_y));
    world = matrix_multiply(world, matrix_rotation_x(angle_x));
    world = matrix_multiply(world, matrix_translation(x, y, z));
    m_device->set_transform(platform::transform_kind::world, world);
    // A radius of 3 puts the camera at z = -6, looking at the origin. This replaces the view of
    // setup_2d, which must be called again before flat drawing.
    m_device->set_transform(platform::transform_kind::view,
                            matrix_look_at_lh({0, 0, -2 * m_radius}, {0, 0, 0}, {0, 1, 0}));
    for (std::size_t i = 0; i < m_materials.size(); ++i) {
        m_device->set_material(m_materials[i]);
        m_device->set_texture(0, m_textures[i].get());
        // A bitmap drawn earlier may have left a second texture in stage 1.
        m_device->set_texture(1, nullptr);
        m_device->set_texture_op(0, platform::texture_op::modulate);
        m_device->draw_subset(*m_mesh, static_cast<int>(i));
    }
}

void mesh3d::release() {
    m_materials.clear();
    m_textures.clear();
    m_mesh.reset();
    m_device = nullptr;
    m_radius = 0;
    m_centre = {};
}
