#pragma once
// The few 4 x 4 matrix functions the 3D layer needs, in its row-vector convention: a point is
// a row multiplied by the matrix, so a product a x b applies a first, then b. Sixteen floats,
// row after row; the translation is in the last row. Left-handed: z grows into the screen.

#include <array>

using matrix3d = std::array<float, 16>;

struct vector3d {
    float x = 0;
    float y = 0;
    float z = 0;
};

matrix3d matrix_identity();
matrix3d matrix_multiply(const matrix3d& first, const matrix3d& then);
matrix3d matrix_translation(float x, float y, float z);
matrix3d matrix_scaling(float x, float y, float z);
// Rotations by the angle in radians, clockwise when looking from the axis's positive end
// towards the origin in this left-handed space.
matrix3d matrix_rotation_x(float angle);
matrix3d matrix_rotation_y(float angle);
matrix3d matrix_rotation_z(float angle);
// Projection with a vertical field of view; depth 0 at near, 1 at far.
matrix3d matrix_perspective_fov_lh(float fov_y, float aspect, float near_z, float far_z);
// Orthographic projection of a width x height box centred on the axis.
matrix3d matrix_ortho_lh(float width, float height, float near_z, float far_z);
// The view from eye towards at, with up the upward direction.
matrix3d matrix_look_at_lh(vector3d eye, vector3d at, vector3d up);
// The point (x, y, z, 1) times the matrix, divided by the resulting w.
vector3d transform_point(const matrix3d& matrix, vector3d point);
