#pragma once
// A mesh of the 3D layer loaded from an X file: its triangles by material, each material's
// colours (ambient taken from diffuse) and texture, and the sphere that bounds it. It is drawn
// centred, turned and moved, seen from twice its radius in front.

#include "graphics3d/matrix3d.h"
#include "platform/device3d/device.h"

#include <string>
#include <vector>

class mesh3d {
public:
    mesh3d() = default;
    virtual ~mesh3d() = default;
    mesh3d(const mesh3d&) = delete;
    mesh3d& operator=(const mesh3d&) = delete;

    // Loads the file for the device, which must outlive the mesh's drawing. On failure
    // (logged) the mesh is empty.
    bool create(platform::device3d* device, const std::string& file);
    // Angles in radians, applied about Z, then Y, then X.
    void render(float x, float y, float z, float angle_x, float angle_y, float angle_z);
    void release();

    bool is_loaded() const { return m_mesh != nullptr; }
    int get_material_count() const { return static_cast<int>(m_materials.size()); }
    const platform::material_desc& get_material(int i) const { return m_materials.at(static_cast<std::size_t>(i)); }
    bool has_texture(int i) const { return m_textures.at(static_cast<std::size_t>(i)) != nullptr; }
    float get_radius() const { return m_radius; }
    vector3d get_centre() const { return m_centre; }

private:
    platform::device3d* m_device = nullptr;
    platform::mesh_buffer_ptr m_mesh;
    std::vector<platform::material_desc> m_materials;
    std::vector<platform::texture3d_ptr> m_textures;  // null where a material has none
    float m_radius = 0;
    vector3d m_centre;
};
