#include "graphics/ddrawwrapper.h"

#include "foundation/log.h"
#include "platform/video.h"
#include "platform/window.h"

namespace {

// Larger surfaces are refused rather than left to fail in the allocator.
constexpr int largest_side = 16384;

bool valid_size(int width, int height) {
    return width > 0 && height > 0 && width <= largest_side && height <= largest_side;
}

} // namespace

ddrawwrapper ddraw;

bool ddrawwrapper::init(platform::window* target, int width, int height, int bits, bool fullscreen) {
    release();
    if (target != nullptr && !target->is_open()) {
        write_log("ddrawwrapper::init - failed to create the primary surface.  Error: the window is not open\n");
        return false;
    }
    if (!valid_size(width, height)) {
        write_log("ddrawwrapper::init - failed to create the back buffer surface.  Size: %ix%i\n", width, height);
        return false;
    }
    if (target != nullptr && !target->is_hidden() && !switch_mode(*target, width, height, bits, fullscreen))
        return false;
    m_backBuffer = std::make_shared<platform::surface>(width, height);
    m_fullscreen = fullscreen;
    return true;
}

bool ddrawwrapper::switch_mode(platform::window& target, int width, int height, int bits, bool fullscreen) {
    if (target.set_fullscreen(fullscreen))
        return true;
    if (fullscreen)
        write_log("ddrawwrapper::init - failed to set display mode %ix%ix%i.  Error: %s\n", width, height, bits,
                  platform::video_error().c_str());
    else
        write_log("ddrawwrapper::init - failed to set normal coop level.  Error: %s\n", platform::video_error().c_str());
    return false;
}

void ddrawwrapper::release() {
    m_backBuffer.reset();
    m_fullscreen = false;
}

bool ddrawwrapper::create_surface(int width, int height, platform::surface_ptr& out) {
    out.reset();
    if (!valid_size(width, height)) {
        write_log("ddrawwrapper::create_surface - failed to create offscreen surface.  Size: %ix%i\n", width, height);
        return false;
    }
    out = std::make_shared<platform::surface>(width, height);
    return true;
}

bool ddrawwrapper::flip(platform::window* target) {
    platform::surface_ptr frame = m_backBuffer;
    if (frame == nullptr) {
        write_log("ddrawwrapper::flip - eep! priSrf is NULL\n");
        return false;
    }
    if (platform::present(target, *frame))
        return true;
    if (m_fullscreen)
        write_log("ddrawwrapper::filp - failed to flip primary surface.  Error: %s\n", platform::video_error().c_str());
    else
        write_log("ddrawwrapper::flip - failed to blit backbuffer to primary surface.  Error: %s\n",
                  platform::video_error().c_str());
    return false;
}
