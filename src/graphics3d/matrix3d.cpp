/*
 * Builds the transforms the 3D layer hands to the device and chains them with matrix_multiply.
 * Element (row, column) is at index row * 4 + column, and every function returns a new matrix, so
 * results can be assigned back to their own input.
 */
#include "graphics3d/matrix3d.h"

#include <cmath>

namespace {

vector3d subtract(vector3d a, vector3d b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
float dot(vector3d a, vector3d b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
vector3d cross(vector3d a, vector3d b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }

vector3d normalised(vector3d v) {
    const float length = std::sqrt(dot(v, v));
    // A zero vector comes back unchanged instead of being divided by zero.
    return length > 0 ? vector3d{v.x / length, v.y / length, v.z / length} : v;
}

} // namespace

matrix3d matrix_identity() {
    return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
}

// Order matters: a translation by 5 followed by a scaling by 2 moves the origin to 10, the other
// order only to 5.
matrix3d matrix_multiply(const matrix3d& first, const matrix3d& then) {
    matrix3d product{};
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column) {
            float sum = 0;
            for (int k = 0; k < 4; ++k)
                sum += first[row * 4 + k] * then[k * 4 + column];
            product[row * 4 + column] = sum;
        }
    return product;
}

matrix3d matrix_translation(float x, float y, float z) {
    return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1};
}

matrix3d matrix_scaling(float x, float y, float z) {
    return {x, 0, 0, 0, 0, y, 0, 0, 0, 0, z, 0, 0, 0, 0, 1};
}

// A positive quarter turn takes +y to +z; about y it takes +z to +x, and about z +x to +y.
matrix3d matrix_rotation_x(float angle) {
    const float c = std::cos(angle), s = std::sin(angle);
    return {1, 0, 0, 0, 0, c, s, 0, 0, -s, c, 0, 0, 0, 0, 1};
}

matrix3d matrix_rotation_y(float angle) {
    const float c = std::cos(angle), s = std::sin(angle);
    return {c, 0, -s, 0, 0, 1, 0, 0, s, 0, c, 0, 0, 0, 0, 1};
}

matrix3d matrix_rotation_z(float angle) {
    const float c = std::cos(angle), s = std::sin(angle);
    return {c, s, 0, 0, -s, c, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
}

// The 1 in the third row copies z into w, and dividing by w makes distant things smaller. With
// near 1 and far 101, depth is 1.01: z = 1 gives 0, and z = 101 gives 101 / 101 = 1. The two
// planes must differ.
matrix3d matrix_perspective_fov_lh(float fov_y, float aspect, float near_z, float far_z) {
    const float y_scale = 1.0f / std::tan(fov_y / 2);
    const float x_scale = y_scale / aspect;
    const float depth = far_z / (far_z - near_z);
    return {x_scale, 0, 0, 0, 0, y_scale, 0, 0, 0, 0, depth, 1, 0, 0, -near_z * depth, 0};
}

matrix3d matrix_ortho_lh(float width, float height, float near_z, float far_z) {
    return {2 / width, 0, 0, 0, 0, 2 / height, 0, 0, 0, 0, 1 / (far_z - near_z), 0, 0, 0, near_z / (near_z - far_z), 1};
}

// The view axes fill the columns, and the last row moves the eye to the origin. y needs no
// normalising, as z and x are perpendicular unit vectors. If up is parallel to the line of sight,
// x becomes zero and the view collapses.
matrix3d matrix_look_at_lh(vector3d eye, vector3d at, vector3d up) {
    const vector3d z = normalised(subtract(at, eye));
    const vector3d x = normalised(cross(up, z));
    const vector3d y = cross(z, x);
    return {x.x, y.x, z.x, 0, x.y, y.y, z.y, 0, x.z, y.z, z.z, 0, -dot(x, eye), -dot(y, eye), -dot(z, eye), 1};
}

vector3d transform_point(const matrix3d& m, vector3d p) {
    const float x = p.x * m[0] + p.y * m[4] + p.z * m[8] + m[12];
    const float y = p.x * m[1] + p.y * m[5] + p.z * m[9] + m[13];
    const float z = p.x * m[2] + p.y * m[6] + p.z * m[10] + m[14];
    const float w = p.x * m[3] + p.y * m[7] + p.z * m[11] + m[15];
    // With w = 0 there is nothing to divide by, so the undivided point is returned.
    return w != 0 ? vector3d{x / w, y / w, z / w} : vector3d{x, y, z};
}
