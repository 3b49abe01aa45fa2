#include "platform/device3d/device.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>

namespace {

std::unique_ptr<platform::device3d> headless_device() {
    std::uint32_t error = 0;
    std::unique_ptr<platform::device3d> device = platform::device3d::open(error);
    if (device && !device->create_frame(4, 4, nullptr, error))
        device.reset();
    return device;
}

// Whether every pixel of the device's frame is the colour (0x00RRGGBB).
bool filled_with(platform::device3d& device, std::uint32_t colour) {
    const platform::surface_ptr frame = device.read_frame();
    return frame && std::all_of(frame->pixels(), frame->pixels() + 16,
                                [colour](std::uint32_t pixel) { return (pixel & 0x00FFFFFFu) == colour; });
}

// The devices keep in mind which context is current rather than asking each call: taking turns
// on one thread, and a device made after another went, each still draws into its own frame.
TEST(Device3d, DevicesTakingTurnsOnOneThreadEachDrawIntoTheirOwnFrame) {
    std::unique_ptr<platform::device3d> first = headless_device();
    std::unique_ptr<platform::device3d> second = headless_device();
    ASSERT_TRUE(first && second);
    ASSERT_TRUE(first->clear(0xFFFF0000u, 1.0f));
    ASSERT_TRUE(second->clear(0xFF0000FFu, 1.0f));
    ASSERT_TRUE(first->clear(0xFF00FF00u, 1.0f));
    EXPECT_TRUE(filled_with(*first, 0x00FF00u));
    EXPECT_TRUE(filled_with(*second, 0x0000FFu));

    first.reset();
    std::unique_ptr<platform::device3d> third = headless_device();
    ASSERT_TRUE(third);
    ASSERT_TRUE(third->clear(0xFFFFFFFFu, 1.0f));
    ASSERT_TRUE(second->clear(0xFF000000u, 1.0f));
    EXPECT_TRUE(filled_with(*third, 0xFFFFFFu));
    EXPECT_TRUE(filled_with(*second, 0x000000u));
}

} // namespace
