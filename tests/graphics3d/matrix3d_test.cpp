/*
 * Compares the matrix functions with results computed by hand, first element by element and then
 * by sending points through them. The expected values fix the convention: left-handed axes, points
 * as row vectors, and products applied from left to right.
 */
#include "graphics3d/matrix3d.h"

#include <gtest/gtest.h>

#include <numbers>

namespace {

constexpr float pi = std::numbers::pi_v<float>;

void expect_matrix(const matrix3d& actual, const matrix3d& expected, const char* what) {
    // A failure names row and column: element 14 is reported as 3,2.
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(actual[static_cast<std::size_t>(i)], expected[static_cast<std::size_t>(i)], 1e-5f)
            << what << " element " << i / 4 << "," << i % 4;
}

TEST(Matrix3d, FunctionsMatchHandComputedMatrices) {
    const float cot = 2.41421356f;  // cot(pi / 8)
    // The perspective depth terms are 101 / (101 - 1) = 1.01 and -1 x 1.01. The orthographic
    // scales are 2/800 and 2/600, and near 1 with far 3 gives 1/2 and -1/2.
    const struct {
        const char* what;
        matrix3d actual;
        // Written row by row with the translation in the last row. Scaling after translating
        // multiplies it too, turning (1, 2, 3) into (2, 6, 12); the other order leaves it alone.
        matrix3d expected;
    } cases[] = {
        {"perspective", matrix_perspective_fov_lh(pi / 4, 2.0f, 1.0f, 101.0f),
         {cot / 2, 0, 0, 0, 0, cot, 0, 0, 0, 0, 1.01f, 1, 0, 0, -1.01f, 0}},
        {"ortho", matrix_ortho_lh(800, 600, 0, 1), {0.0025f, 0, 0, 0, 0, 1 / 300.0f, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}},
        {"ortho with near", matrix_ortho_lh(2, 2, 1, 3), {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0.5f, 0, 0, 0, -0.5f, 1}},
        {"look at from -z", matrix_look_at_lh({0, 0, -5}, {0, 0, 0}, {0, 1, 0}),
         {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 5, 1}},
        // Looking down +x from the origin: x becomes depth, z turns to the left.
        {"look at along x", matrix_look_at_lh({0, 0, 0}, {3, 0, 0}, {0, 1, 0}),
         {0, 0, 1, 0, 0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 0, 1}},
        {"rotation x", matrix_rotation_x(pi / 2), {1, 0, 0, 0, 0, 0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1}},
        {"rotation y", matrix_rotation_y(pi / 2), {0, 0, -1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1}},
        {"rotation z", matrix_rotation_z(pi / 2), {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}},
        {"translate then scale", matrix_multiply(matrix_translation(1, 2, 3), matrix_scaling(2, 3, 4)),
         {2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 2, 6, 12, 1}},
        {"scale then translate", matrix_multiply(matrix_scaling(2, 3, 4), matrix_translation(1, 2, 3)),
         {2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 1, 2, 3, 1}},
    };
    for (const auto& c : cases)
        expect_matrix(c.actual, c.expected, c.what);
}

TEST(Matrix3d, PointsGoWhereTheConventionSays) {
    // A quarter turn about z takes x to y; translation applies after it in this order.
    const vector3d turned = transform_point(matrix_multiply(matrix_rotation_z(pi / 2), matrix_translation(10, 0, 0)), {1, 0, 0});
    // (1, 0, 0) turns to (0, 1, 0) and then moves to (10, 1, 0). With the factors swapped it would
    // end at (0, 11, 0).
    EXPECT_NEAR(turned.x, 10, 1e-5f);
    EXPECT_NEAR(turned.y, 1, 1e-5f);
    // Depth 0 at the near plane and 1 at the far one, after the divide.
    const matrix3d projection = matrix_perspective_fov_lh(pi / 4, 1, 1, 100);
    EXPECT_NEAR(transform_point(projection, {0, 0, 1}).z, 0, 1e-5f);
    EXPECT_NEAR(transform_point(projection, {0, 0, 100}).z, 1, 1e-5f);
    // At depth 2 the point is divided by 2, so x is half of cot(pi / 8); this fails if
    // transform_point skips the divide.
    EXPECT_NEAR(transform_point(projection, {1, 0, 2}).x, 2.41421356f / 2, 1e-5f);
}

} // namespace
