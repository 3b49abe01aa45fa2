#pragma once
// Meshes read from X files (text or binary): vertices with normals and texture coordinates,
// and the triangles grouped by material.

#include "platform/device3d/device.h"

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

struct mesh_material {
    material_desc colours;
    std::string texture_file;  // as the file names it; empty when none
};

struct mesh_data {
    std::vector<mesh_vertex> vertices;
    // Per material, the triangles that use it (three vertex indices each).
    std::vector<std::vector<std::uint32_t>> subsets;
    std::vector<mesh_material> materials;
};

// Reads every mesh of the file into one, with the frames' transformations applied; where the
// file has no normals they are computed, averaged over the faces at each vertex. False,
// with the reader's reason in error, when the file is missing, broken or holds no triangles.
bool load_x_mesh(const std::string& path, mesh_data& out, std::string& error);

} // namespace platform
