/*
 * Owns the back buffer that frames are drawn into and presents it in the window. init builds the
 * buffer and switches the window's mode; get_back_buffer then lets a bitmap share the surface, and
 * flip shows it. A bitmap keeps the surface it was handed, so after another init it would still
 * draw into the old frame until it asks again.
 */
#include "graphics/ddrawwrapper.h"

#include "foundation/log.h"
#include "graphics/bitmap.h"
#include "platform/video.h"
#include "platform/window.h"

ddrawwrapper ddraw;

bool ddrawwrapper::init(platform::window* target, int width, int height, int bits, bool fullscreen) {
    release();
    if (target != nullptr && !target->is_open()) {
        write_log("ddrawwrapper::init - failed to create the primary surface.  Error: the window is not open\n");
        return false;
    }
    // Made before the mode switch, so a size that fails leaves the window's mode alone. It is
    // stored only after every step has succeeded, so a failed init holds no buffer.
    platform::surface_ptr frame = platform::make_surface(width, height);
    if (frame == nullptr) {
        write_log("ddrawwrapper::init - failed to create the back buffer surface.  Size: %ix%i\n", width, height);
        return false;
    }
    if (target != nullptr && !target->is_hidden() && !switch_mode(*target, width, height, bits, fullscreen))
        return false;
    m_backBuffer = std::move(frame);
    m_fullscreen = fullscreen;
    return true;
}

// Size and depth serve only the log line; the window is told just whether to cover the screen.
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
    out = platform::make_surface(width, height);
    if (out == nullptr) {
        write_log("ddrawwrapper::create_surface - failed to create offscreen surface.  Size: %ix%i\n", width, height);
        return false;
    }
    return true;
}

void ddrawwrapper::get_back_buffer(bitmap& target) const {
    // Without a back buffer target keeps the surface it had.
    if (m_backBuffer != nullptr)
        target.set_surface(m_backBuffer);
}

bool ddrawwrapper::flip(platform::window* target) {
    // This reference keeps the surface alive until present returns.
    platform::surface_ptr frame = m_backBuffer;
    if (frame == nullptr) {
        write_log("ddrawwrapper::flip - eep! priSrf is NULL\n");
        return false;
    }
    if (platform::present(target, *frame)) {
        // A frame shown arms the log again, so the next run of failures gets its own line.
        m_flipFailing = false;
        return true;
    }
    // A failure to show frames tends to last: one line for it, not one a frame.
    if (m_flipFailing.exchange(true))
        return false;
    if (m_fullscreen)
        write_log("ddrawwrapper::filp - failed to flip primary surface.  Error: %s\n", platform::video_error().c_str());
    else
        write_log("ddrawwrapper::flip - failed to blit backbuffer to primary surface.  Error: %s\n",
                  platform::video_error().c_str());
    return false;
}
