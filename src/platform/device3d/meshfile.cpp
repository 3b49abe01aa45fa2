/*
 * Imports a mesh file through Assimp and flattens it into one vertex list with a triangle index
 * list per material. load_x_mesh copies the materials first, because their count fixes the number
 * of subsets, then appends the triangle meshes and notes which vertices came without normals. The
 * Assimp scene is released once all is copied, and compute_normals then works on the copy alone.
 */
#include "platform/device3d/meshfile.h"

#include "platform/files.h"

#include <assimp/cimport.h>
#include <assimp/material.h>
#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include <cmath>

namespace platform {

namespace {

// The key macros at the calls expand to three arguments: key, type and index. The fallback stands
// in when the material lacks that colour.
colour4 material_colour(const aiMaterial* material, const char* key, unsigned type, unsigned index, colour4 fallback) {
    aiColor4D colour;
    if (aiGetMaterialColor(material, key, type, index, &colour) != aiReturn_SUCCESS)
        return fallback;
    return {colour.r, colour.g, colour.b, colour.a};
}

// Ambient is not read and keeps material_desc's default.
mesh_material read_material(const aiMaterial* material) {
    mesh_material out;
    out.colours.diffuse = material_colour(material, AI_MATKEY_COLOR_DIFFUSE, {1, 1, 1, 1});
    out.colours.specular = material_colour(material, AI_MATKEY_COLOR_SPECULAR, {0, 0, 0, 1});
    out.colours.emissive = material_colour(material, AI_MATKEY_COLOR_EMISSIVE, {0, 0, 0, 1});
    float power = 0;
    // The null maximum makes Assimp read a single float.
    if (aiGetMaterialFloatArray(material, AI_MATKEY_SHININESS, &power, nullptr) == aiReturn_SUCCESS)
        out.colours.power = power;
    aiString texture;
    if (aiGetMaterialTexture(material, aiTextureType_DIFFUSE, 0, &texture, nullptr, nullptr, nullptr, nullptr,
                             nullptr, nullptr) == aiReturn_SUCCESS)
        out.texture_file = texture.C_Str();
    return out;
}

// Normals for the vertices that have none: each gets the average of the normals of the
// triangles that use it, a triangle facing the side its corners turn clockwise on.
void compute_normals(mesh_data& mesh, const std::vector<bool>& missing) {
    for (const std::vector<std::uint32_t>& subset : mesh.subsets)
        for (std::size_t i = 0; i + 2 < subset.size(); i += 3) {
            // Testing one corner is enough: a triangle's corners come from the same mesh, and
            // load_x_mesh gives all vertices of a mesh the same flag.
            if (!missing[subset[i]])
                continue;
            const float* a = mesh.vertices[subset[i]].position;
            const float* b = mesh.vertices[subset[i + 1]].position;
            const float* c = mesh.vertices[subset[i + 2]].position;
            const float u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
            const float v[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
            // Cross product of the two edges from a. With a = (0,0,0), b = (0,1,0), c = (1,0,0) it
            // gives (0,0,-1), towards a viewer at negative z, who sees the corners run clockwise.
            const float n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
            const float length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
            // A triangle without area has no direction, and dividing by its length would spoil the
            // sums of its corners.
            if (length <= 0)
                continue;
            // Adding unit normals gives large and small triangles the same weight. The sums start
            // from zero because load_x_mesh zero-initialises each vertex.
            for (std::size_t k = 0; k < 3; ++k)
                for (int axis = 0; axis < 3; ++axis)
                    mesh.vertices[subset[i + k]].normal[axis] += n[axis] / length;
        }
    for (std::size_t i = 0; i < mesh.vertices.size(); ++i) {
        if (!missing[i])
            continue;
        float* n = mesh.vertices[i].normal;
        const float length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        // Rescales the sum to length 1: (1,0,-1) becomes about (0.707,0,-0.707). A vertex that no
        // usable triangle touched, or whose normals cancel out, keeps a zero normal.
        if (length > 0)
            for (int axis = 0; axis < 3; ++axis)
                n[axis] /= length;
    }
}

} // namespace

bool load_x_mesh(const std::string& path, mesh_data& out, std::string& error) {
    out = mesh_data{};
    const std::string resolved = resolve_path(path);
    // The file's own left-handed coordinates are kept, as the layer's matrices expect them.
    const aiScene* scene = aiImportFile(resolved.c_str(), aiProcess_Triangulate | aiProcess_PreTransformVertices |
                                                              aiProcess_ConvertToLeftHanded |
                                                              aiProcess_SortByPType);
    if (scene == nullptr) {
        error = aiGetErrorString();
        return false;
    }
    out.materials.reserve(scene->mNumMaterials);
    for (unsigned i = 0; i < scene->mNumMaterials; ++i)
        out.materials.push_back(read_material(scene->mMaterials[i]));
    // Subset i belongs to material i. A material that no triangle uses keeps an empty subset, so
    // the numbering holds.
    out.subsets.resize(out.materials.size());
    std::vector<bool> missing_normals;  // per vertex
    for (unsigned m = 0; m < scene->mNumMeshes; ++m) {
        const aiMesh* mesh = scene->mMeshes[m];
        if ((mesh->mPrimitiveTypes & aiPrimitiveType_TRIANGLE) == 0 || mesh->mMaterialIndex >= out.subsets.size())
            continue;
        // Face indices count from the start of their own mesh, so they are shifted by the vertices
        // already stored: after a first mesh of 4 vertices, index 2 of the second becomes 6.
        const auto base = static_cast<std::uint32_t>(out.vertices.size());
        // Only the newly added entries take this mesh's flag. This must come before the vertices
        // are appended, as the new size is worked out from the old count.
        missing_normals.resize(out.vertices.size() + mesh->mNumVertices, mesh->mNormals == nullptr);
        for (unsigned v = 0; v < mesh->mNumVertices; ++v) {
            mesh_vertex vertex{};
            vertex.position[0] = mesh->mVertices[v].x;
            vertex.position[1] = mesh->mVertices[v].y;
            vertex.position[2] = mesh->mVertices[v].z;
            if (mesh->mNormals != nullptr) {
                vertex.normal[0] = mesh->mNormals[v].x;
                vertex.normal[1] = mesh->mNormals[v].y;
                vertex.normal[2] = mesh->mNormals[v].z;
            }
            // Only the first texture coordinate set is used; without one, uv stays 0, 0.
            if (mesh->mTextureCoords[0] != nullptr) {
                vertex.uv[0] = mesh->mTextureCoords[0][v].x;
                vertex.uv[1] = mesh->mTextureCoords[0][v].y;
            }
            out.vertices.push_back(vertex);
        }
        std::vector<std::uint32_t>& subset = out.subsets[mesh->mMaterialIndex];
        for (unsigned f = 0; f < mesh->mNumFaces; ++f)
            if (mesh->mFaces[f].mNumIndices == 3)
                for (unsigned k = 0; k < 3; ++k)
                    subset.push_back(base + mesh->mFaces[f].mIndices[k]);
    }
    // Frees the scene with its meshes and materials, so no pointer into it may be used from here
    // on.
    aiReleaseImport(scene);
    compute_normals(out, missing_normals);
    if (out.vertices.empty()) {
        error = "the file holds no triangles";
        return false;
    }
    return true;
}

} // namespace platform
