/*
 * Draws 3D scenes with OpenGL's fixed-function pipeline into a framebuffer of the device's own,
 * then shows the frame on a window. open only finds a display; create_frame makes the context and
 * the framebuffer, and must succeed before anything can be drawn. Most state reaches the driver
 * when it is set, but the matrices and the light's position are stored and loaded afresh by each
 * draw. The device, its textures and its meshes share one gl_context, which lives until the last
 * of them goes and records the bound textures. present blits to the window or reads the frame
 * back.
 */
#include "platform/device3d/device.h"

#include "platform/video.h"
#include "platform/window.h"

// Must come before the GL headers: it makes them declare the buffer, framebuffer and clip control
// functions that are called directly here.
#define GL_GLEXT_PROTOTYPES 1
#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/gl.h>
#include <GL/glext.h>
#include <SDL.h>
#include <SDL_syswm.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstring>
#include <mutex>

namespace platform {

// Which of our contexts this thread made current last (0: none), and its EGL context then.
// Asking EGL instead costs a few system calls, several times a draw; only our own calls change
// it, as the device keeps SDL's window surfaces in plain memory rather than in a context of SDL's.
thread_local std::uint64_t current_here = 0;
thread_local EGLContext current_egl = EGL_NO_CONTEXT;

std::uint64_t next_context_id() {
    static std::atomic<std::uint64_t> last{0};
    // fetch_add returns the old value, so ids start at 1 and 0 stays free for "none". Relaxed
    // order suffices, as the ids need only differ.
    return last.fetch_add(1, std::memory_order_relaxed) + 1;
}

// Owned jointly by the device and its textures and meshes, so that each can still delete its names
// after the device has gone. The EGL handles must be destroyed once, hence no copying. The display
// is only borrowed and is not closed here.
struct gl_context {
    EGLDisplay display = EGL_NO_DISPLAY;
    EGLContext context = EGL_NO_CONTEXT;
    // The window's surface when the context draws on a window of the display's.
    EGLSurface surface = EGL_NO_SURFACE;
    // The texture each stage has bound, so that an unchanged one is not bound again; a
    // texture forgets itself here when it goes, as its name may be handed out again.
    unsigned bound[2] = {0, 0};
    // Never that of another context, even one made where this one was.
    const std::uint64_t id = next_context_id();

    gl_context() = default;
    gl_context(const gl_context&) = delete;
    gl_context& operator=(const gl_context&) = delete;
    ~gl_context() {
        if (context == EGL_NO_CONTEXT)
            return;
        // EGL puts off destroying a context that is still current, so this thread lets go of it
        // first and clears its record.
        if (current_here == id) {
            eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
            current_here = 0;
            current_egl = EGL_NO_CONTEXT;
        }
        eglDestroyContext(display, context);
        if (surface != EGL_NO_SURFACE)
            eglDestroySurface(display, surface);
    }

    // Must succeed before any OpenGL call, which acts on whatever context the thread has current.
    // Without a surface the context is made current on none and can draw only into a framebuffer
    // object.
    bool make_current() const {
        if (context == EGL_NO_CONTEXT)
            return false;
        if (current_here == id && current_egl == context)
            return true;
        if (eglMakeCurrent(display, surface, surface, context) != EGL_TRUE)
            return false;
        current_here = id;
        current_egl = context;
        return true;
    }
};

namespace {

// Mesa's surfaceless platform renders without any window system. The display stays open for
// the life of the program: opening it again for every device would only cost time.
EGLDisplay surfaceless_display(std::uint32_t& error) {
    static std::mutex mutex;
    static EGLDisplay display = EGL_NO_DISPLAY;
    std::lock_guard guard(mutex);
    if (display != EGL_NO_DISPLAY)
        return display;
    auto get_platform_display =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    EGLDisplay opened = get_platform_display != nullptr
                            ? get_platform_display(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr)
                            : EGL_NO_DISPLAY;
    if (opened == EGL_NO_DISPLAY || eglInitialize(opened, nullptr, nullptr) != EGL_TRUE) {
        error = static_cast<std::uint32_t>(eglGetError());
        return EGL_NO_DISPLAY;
    }
    display = opened;
    return display;
}

// The X display and window behind an SDL window on X11; false for any other video driver.
bool x11_window_of(const window& target, void*& x_display, unsigned long& x_window) {
    std::lock_guard guard(video_mutex());
    SDL_SysWMinfo info;
    // SDL reads the version to learn which layout of the struct the caller was built with, so it
    // must be set before the query.
    SDL_VERSION(&info.version);
    if (target.sdl_window() == nullptr || SDL_GetWindowWMInfo(target.sdl_window(), &info) != SDL_TRUE ||
        info.subsystem != SDL_SYSWM_X11)
        return false;
    x_display = info.info.x11.display;
    x_window = info.info.x11.window;
    return true;
}

// A context drawing on the window itself, through the window system's EGL display; false
// (nothing kept) when the window system offers none.
bool make_window_context(gl_context& context, const window& target) {
    void* x_display = nullptr;
    unsigned long x_window = 0;
    if (!x11_window_of(target, x_display, x_window))
        return false;
    auto get_platform_display =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    EGLDisplay display =
        get_platform_display != nullptr ? get_platform_display(EGL_PLATFORM_X11_KHR, x_display, nullptr) : EGL_NO_DISPLAY;
    // Pairs of attribute and value, ended by EGL_NONE. No depth bits are asked for: scenes are
    // drawn with the framebuffer's own depth buffer, and the window receives only a colour copy.
    const EGLint wanted[] = {EGL_SURFACE_TYPE, EGL_WINDOW_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_RED_SIZE, 8,
                             EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8, EGL_NONE};
    // The compatibility profile keeps the matrix stack, lights and client arrays that the drawing
    // here uses; a core profile has none of them.
    const EGLint context_wanted[] = {EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_COMPATIBILITY_PROFILE_BIT,
                                     EGL_NONE};
    EGLConfig config = nullptr;
    EGLint configs = 0;
    if (display == EGL_NO_DISPLAY || eglInitialize(display, nullptr, nullptr) != EGL_TRUE ||
        eglBindAPI(EGL_OPENGL_API) != EGL_TRUE || eglChooseConfig(display, wanted, &config, 1, &configs) != EGL_TRUE ||
        configs < 1)
        return false;
    EGLSurface surface = eglCreateWindowSurface(display, config, static_cast<EGLNativeWindowType>(x_window), nullptr);
    if (surface == EGL_NO_SURFACE)
        return false;
    EGLContext made = eglCreateContext(display, config, EGL_NO_CONTEXT, context_wanted);
    if (made == EGL_NO_CONTEXT) {
        eglDestroySurface(display, surface);
        return false;
    }
    // make_current reads these fields, so they are filled before the trial. If it fails, context
    // and surface are emptied again; otherwise the destructor would destroy them a second time and
    // draws_on_window would report a surface that is gone.
    context.display = display;
    context.surface = surface;
    context.context = made;
    if (context.make_current())
        return true;
    eglDestroyContext(display, made);
    eglDestroySurface(display, surface);
    context.context = EGL_NO_CONTEXT;
    context.surface = EGL_NO_SURFACE;
    return false;
}

GLenum primitive_mode(primitive_kind kind) {
    switch (kind) {
    case primitive_kind::triangle_strip: return GL_TRIANGLE_STRIP;
    case primitive_kind::line_strip: return GL_LINE_STRIP;
    case primitive_kind::point_list: return GL_POINTS;
    }
    return GL_POINTS;
}

bool set_capability(GLenum capability, bool on) {
    if (on)
        glEnable(capability);
    else
        glDisable(capability);
    return glGetError() == GL_NO_ERROR;
}

// Gives red, green, blue, alpha in 0..1: 0x80FF0000 becomes 1, 0, 0 and 128 / 255, about 0.502.
colour4 colour_of(std::uint32_t argb) {
    return {static_cast<float>(argb >> 16 & 0xFF) / 255.0f, static_cast<float>(argb >> 8 & 0xFF) / 255.0f,
            static_cast<float>(argb & 0xFF) / 255.0f, static_cast<float>(argb >> 24) / 255.0f};
}

// Texture coordinates of both stages come from the vertex's one set.
void texture_coordinates(GLsizei stride, const void* first) {
    for (GLenum unit : {GL_TEXTURE0, GL_TEXTURE1}) {
        glClientActiveTexture(unit);
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glTexCoordPointer(2, GL_FLOAT, stride, first);
    }
}

// Switches off every array that the draws enable, including ones the last draw did not use: an
// array left on would be read by the next draw through an old pointer. Unit 1 goes first so that
// unit 0 ends as the active one.
void end_arrays() {
    for (GLenum unit : {GL_TEXTURE1, GL_TEXTURE0}) {
        glClientActiveTexture(unit);
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    }
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
}

} // namespace

texture3d::texture3d(std::shared_ptr<gl_context> context, unsigned name, int width, int height)
    : m_context(std::move(context)), m_name(name), m_width(width), m_height(height) {}

texture3d::~texture3d() {
    for (unsigned& stage : m_context->bound)
        if (stage == m_name)
            stage = 0;
    if (m_context->make_current())
        glDeleteTextures(1, &m_name);
}

// Gives the rows in the order they were uploaded, or an empty image without a current context.
// Stage 0 is borrowed and then given back the texture on record.
rgba_image texture3d::read() const {
    rgba_image image;
    if (!m_context->make_current())
        return image;
    image.width = m_width;
    image.height = m_height;
    image.pixels.resize(static_cast<std::size_t>(m_width) * static_cast<std::size_t>(m_height) * 4);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, m_name);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, image.pixels.data());
    glBindTexture(GL_TEXTURE_2D, m_context->bound[0]);
    return image;
}

mesh_buffer::mesh_buffer(std::shared_ptr<gl_context> context, unsigned vertices, unsigned indices,
                         std::vector<std::pair<std::size_t, std::size_t>> subsets)
    : m_context(std::move(context)), m_vertices(vertices), m_indices(indices), m_subsets(std::move(subsets)) {}

mesh_buffer::~mesh_buffer() {
    if (!m_context->make_current())
        return;
    glDeleteBuffers(1, &m_vertices);
    glDeleteBuffers(1, &m_indices);
}

std::vector<display_mode> display_modes() {
    std::vector<display_mode> modes;
    if (!acquire_video())
        return modes;
    {
        std::lock_guard guard(video_mutex());
        const int count = SDL_GetNumDisplayModes(0);
        for (int i = 0; i < count; ++i) {
            SDL_DisplayMode mode;
            if (SDL_GetDisplayMode(0, i, &mode) == 0)
                modes.push_back({mode.w, mode.h, static_cast<int>(SDL_BITSPERPIXEL(mode.format))});
        }
    }
    release_video();
    return modes;
}

bool desktop_display_mode(display_mode& out) {
    if (!acquire_video())
        return false;
    SDL_DisplayMode mode;
    bool ok = false;
    {
        std::lock_guard guard(video_mutex());
        ok = SDL_GetDesktopDisplayMode(0, &mode) == 0;
    }
    release_video();
    if (ok)
        out = {mode.w, mode.h, static_cast<int>(SDL_BITSPERPIXEL(mode.format))};
    return ok;
}

// The context can outlive the device through a texture or mesh, so the framebuffer's objects are
// deleted here instead of going with it.
device3d::~device3d() {
    if (m_context && m_context->make_current() && m_framebuffer != 0) {
        glDeleteFramebuffers(1, &m_framebuffer);
        glDeleteRenderbuffers(1, &m_colour);
        glDeleteRenderbuffers(1, &m_depth);
    }
}

std::unique_ptr<device3d> device3d::open(std::uint32_t& error) {
    EGLDisplay display = surfaceless_display(error);
    if (display == EGL_NO_DISPLAY)
        return nullptr;
    // Frames reach windows through SDL's window surface. Left to itself SDL may back that
    // surface with an OpenGL context of its own on the same thread, which cannot be current
    // together with ours: it is told to use plain memory.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    std::unique_ptr<device3d> device(new device3d);
    device->m_context = std::make_shared<gl_context>();
    device->m_context->display = display;
    return device;
}

bool device3d::create_frame(int width, int height, window* target, std::uint32_t& error) {
    const bool on_window = target != nullptr && !target->is_hidden() && make_window_context(*m_context, *target);
    // Read only now, as make_window_context may have put the window system's display here.
    EGLDisplay display = m_context->display;
    const EGLint context_wanted[] = {EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_COMPATIBILITY_PROFILE_BIT,
                                     EGL_NONE};
    // The frame is ours, so the context needs no configuration of a window system's surface.
    if (width < 1 || height < 1 || width > max_surface_side || height > max_surface_side ||
        (!on_window && (eglBindAPI(EGL_OPENGL_API) != EGL_TRUE ||
                        (m_context->context = eglCreateContext(display, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT,
                                                               context_wanted)) == EGL_NO_CONTEXT)) ||
        !m_context->make_current()) {
        error = static_cast<std::uint32_t>(eglGetError());
        return false;
    }
    glGenFramebuffers(1, &m_framebuffer);
    // Stays bound afterwards, which is why clear and the draws do not bind it; present restores it
    // after using the window's buffer.
    glBindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);
    glGenRenderbuffers(1, &m_colour);
    glBindRenderbuffer(GL_RENDERBUFFER, m_colour);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m_colour);
    // The deepest depth buffer the frame accepts: 32, 24 or 16 bits; none when all fail.
    glGenRenderbuffers(1, &m_depth);
    glBindRenderbuffer(GL_RENDERBUFFER, m_depth);
    // Each failed format is detached so that the next one starts afresh, and so that colour alone
    // can complete the frame if all fail. The size is asked back because the driver may choose
    // another than requested.
    for (GLenum format : {GL_DEPTH_COMPONENT32, GL_DEPTH_COMPONENT24, GL_DEPTH_COMPONENT16}) {
        glRenderbufferStorage(GL_RENDERBUFFER, format, width, height);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, m_depth);
        if (glGetError() == GL_NO_ERROR && glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE) {
            glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_DEPTH_SIZE, &m_depth_bits);
            break;
        }
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, 0);
    }
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        error = static_cast<std::uint32_t>(glCheckFramebufferStatus(GL_FRAMEBUFFER));
        return false;
    }
    m_width = width;
    m_height = height;
    glViewport(0, 0, width, height);
    // Visible depth runs from 0 to 1 after projection, not OpenGL's usual -1 to 1, so the matrices
    // given to set_transform must be made for that range.
    glClipControl(GL_LOWER_LEFT, GL_ZERO_TO_ONE);
    glDepthFunc(GL_LEQUAL);
    glFrontFace(GL_CW);
    glCullFace(GL_BACK);
    // Alpha weighs new against old: at 0.25 a pixel becomes a quarter source and three quarters
    // frame.
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    for (int stage = 0; stage < 2; ++stage) {
        // set_texture_op skips a setting that is already on record, so another one is recorded
        // first to make modulate reach the driver.
        m_ops[stage] = texture_op::subtract;
        set_texture_op(stage, texture_op::modulate);
    }
    error = glGetError();
    return error == GL_NO_ERROR;
}

std::string device3d::description() const {
    if (!make_current())
        return {};
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    return std::string(version != nullptr ? version : "?") + ", " + (renderer != nullptr ? renderer : "?");
}

bool device3d::make_current() const {
    return m_context->make_current();
}

// Reading an error clears it, so a false answer may stem from an earlier call whose error nobody
// had read yet.
bool device3d::ok() const {
    return glGetError() == GL_NO_ERROR;
}

void device3d::apply_transforms() {
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixf(m_projection.data());
    glMatrixMode(GL_MODELVIEW);
    // Row-vector matrices read column by column are the column-vector matrices OpenGL wants,
    // and the light stands in world space: place it under the view alone.
    glLoadMatrixf(m_view.data());
    if (m_lighting) {
        const GLfloat position[4] = {m_light.position[0], m_light.position[1], m_light.position[2], 1.0f};
        glLightfv(GL_LIGHT0, GL_POSITION, position);
    }
    // Multiplied onto the view from the right, so a vertex meets the world matrix first: with a
    // world shift of +5 and a view shift of -10 along x, 1 becomes 6 and then -4.
    glMultMatrixf(m_world.data());
}

bool device3d::set_transform(transform_kind which, const matrix16& matrix) {
    (which == transform_kind::world ? m_world : which == transform_kind::view ? m_view : m_projection) = matrix;
    return true;
}

// The mode names the winding that is dropped, so counter_clockwise removes the back faces.
bool device3d::set_cull(cull_mode mode) {
    if (!make_current())
        return false;
    // Corners running clockwise on screen are the front faces.
    if (mode != cull_mode::none)
        glCullFace(mode == cull_mode::counter_clockwise ? GL_BACK : GL_FRONT);
    return set_capability(GL_CULL_FACE, mode != cull_mode::none);
}

bool device3d::set_lighting(bool on) {
    if (!make_current())
        return false;
    m_lighting = on;
    return set_capability(GL_LIGHTING, on);
}

bool device3d::set_depth_test(bool on) {
    return make_current() && set_capability(GL_DEPTH_TEST, on);
}

bool device3d::set_wireframe(bool on) {
    if (!make_current())
        return false;
    glPolygonMode(GL_FRONT_AND_BACK, on ? GL_LINE : GL_FILL);
    return ok();
}

// Normals go through the world and view matrices too, so a scaled model would be lit too brightly
// or too dimly unless they are brought back to length 1.
bool device3d::set_normalize_normals(bool on) {
    return make_current() && set_capability(GL_NORMALIZE, on);
}

bool device3d::set_alpha_blending(bool on) {
    return make_current() && set_capability(GL_BLEND, on);
}

bool device3d::set_light(const point_light& light) {
    if (!make_current())
        return false;
    // Only stored: OpenGL would transform the position by the matrix loaded at this moment, so
    // apply_transforms sends it at each draw with lighting on.
    m_light = light;
    const GLfloat none[4] = {0, 0, 0, 1};
    glLightfv(GL_LIGHT0, GL_DIFFUSE, light.diffuse.data());
    glLightfv(GL_LIGHT0, GL_AMBIENT, none);
    glLightfv(GL_LIGHT0, GL_SPECULAR, none);
    // Brightness falls as 1 / (constant + linear * d + quadratic * d * d): with 1, 0 and 0.25, a
    // distance of 2 gives 1 / 2.
    glLightf(GL_LIGHT0, GL_CONSTANT_ATTENUATION, light.constant);
    glLightf(GL_LIGHT0, GL_LINEAR_ATTENUATION, light.linear);
    glLightf(GL_LIGHT0, GL_QUADRATIC_ATTENUATION, light.quadratic);
    return ok();
}

bool device3d::enable_light(bool on) {
    return make_current() && set_capability(GL_LIGHT0, on);
}

bool device3d::set_ambient(std::uint32_t argb) {
    if (!make_current())
        return false;
    const colour4 colour = colour_of(argb);
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, colour.data());
    return ok();
}

bool device3d::set_material(const material_desc& material) {
    if (!make_current())
        return false;
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, material.diffuse.data());
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, material.ambient.data());
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, material.specular.data());
    glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, material.emissive.data());
    // OpenGL refuses a shininess outside 0..128 and would keep the former one; 200 becomes 128.
    glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, std::clamp(material.power, 0.0f, 128.0f));
    return ok();
}

// Stage 1 works only while stage 0 has a texture. Clearing stage 0 therefore goes on to clear
// stage 1, and a texture given to stage 1 while stage 0 is empty leaves stage 1 off. Filling stage
// 0 later does not bring it back, so callers set stage 0 before stage 1. A texture that is not
// null touches its own stage alone.
bool device3d::set_texture(int stage, const texture3d* texture) {
    if (stage < 0 || stage > 1 || !make_current())
        return false;
    for (int unit = stage; unit < 2; ++unit) {
        const bool used = unit == stage && texture != nullptr && (unit == 0 || m_textured[0]);
        const unsigned name = used ? texture->name() : 0;
        if (used == m_textured[unit] && name == m_context->bound[unit]) {
            if (texture != nullptr)
                break;
            continue;
        }
        glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
        // An unused stage is only switched off. Its old binding may stay in the driver, but the
        // record says 0, so the next texture differs from the record and is bound.
        if (used)
            glBindTexture(GL_TEXTURE_2D, name);
        set_capability(GL_TEXTURE_2D, used);
        m_textured[unit] = used;
        m_context->bound[unit] = name;
        if (texture != nullptr)
            break;
    }
    glActiveTexture(GL_TEXTURE0);
    return ok();
}

// Colour is combined from the texture and the result of the stage before, which for stage 0 is the
// vertex or lit colour. subtract takes that result away from the texture, clamped at 0: 0.75 -
// 0.25 gives 0.5, while 0.25 - 0.75 gives 0. Alpha is multiplied under either operation.
bool device3d::set_texture_op(int stage, texture_op op) {
    if (stage < 0 || stage > 1 || !make_current())
        return false;
    // Sprites set their stages for every quad: only a change reaches the driver.
    if (m_ops[stage] == op)
        return true;
    m_ops[stage] = op;
    glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(stage));
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
    glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB, op == texture_op::subtract ? GL_SUBTRACT : GL_MODULATE);
    glTexEnvi(GL_TEXTURE_ENV, GL_SRC0_RGB, GL_TEXTURE);
    glTexEnvi(GL_TEXTURE_ENV, GL_SRC1_RGB, GL_PREVIOUS);
    glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_ALPHA, GL_MODULATE);
    glTexEnvi(GL_TEXTURE_ENV, GL_SRC0_ALPHA, GL_TEXTURE);
    glTexEnvi(GL_TEXTURE_ENV, GL_SRC1_ALPHA, GL_PREVIOUS);
    glActiveTexture(GL_TEXTURE0);
    return ok();
}

bool device3d::clear(std::uint32_t argb, float depth) {
    if (!make_current())
        return false;
    const colour4 colour = colour_of(argb);
    glClearColor(colour[0], colour[1], colour[2], colour[3]);
    glClearDepth(depth);
    // glClear leaves the depth buffer alone while depth writes are off.
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    return ok();
}

bool device3d::draw(primitive_kind kind, const quad_vertex* vertices, int count) {
    if (vertices == nullptr || count < 1 || !make_current())
        return false;
    apply_transforms();
    // With no buffer bound the pointers below are plain addresses, read during the draw call, so
    // vertices need not live beyond it.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_FLOAT, sizeof(quad_vertex), &vertices->x);
    glEnableClientState(GL_COLOR_ARRAY);
    // GL_BGRA takes the four bytes as blue, green, red, alpha, the order that a 0xAARRGGBB word
    // has in little-endian memory.
    glColorPointer(GL_BGRA, GL_UNSIGNED_BYTE, sizeof(quad_vertex), &vertices->diffuse);
    texture_coordinates(sizeof(quad_vertex), &vertices->u);
    glDrawArrays(primitive_mode(kind), 0, count);
    end_arrays();
    return ok();
}

// Works as the quad draw without texture coordinates: a texture left on would give the whole line
// one texel's colour, so plain lines want the stages cleared first.
bool device3d::draw(primitive_kind kind, const line_vertex* vertices, int count) {
    if (vertices == nullptr || count < 1 || !make_current())
        return false;
    apply_transforms();
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_FLOAT, sizeof(line_vertex), &vertices->x);
    glEnableClientState(GL_COLOR_ARRAY);
    glColorPointer(GL_BGRA, GL_UNSIGNED_BYTE, sizeof(line_vertex), &vertices->diffuse);
    glDrawArrays(primitive_mode(kind), 0, count);
    end_arrays();
    return ok();
}

bool device3d::draw_subset(const mesh_buffer& mesh, int subset) {
    if (subset < 0 || subset >= mesh.subset_count() || !make_current())
        return false;
    apply_transforms();
    // Mesh vertices carry no colour, and after a draw with a colour array the current colour is
    // undefined; white leaves the texture unchanged when lighting is off.
    glColor4f(1, 1, 1, 1);
    glBindBuffer(GL_ARRAY_BUFFER, mesh.m_vertices);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mesh.m_indices);
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_FLOAT, sizeof(mesh_vertex), reinterpret_cast<const void*>(offsetof(mesh_vertex, position)));
    glEnableClientState(GL_NORMAL_ARRAY);
    glNormalPointer(GL_FLOAT, sizeof(mesh_vertex), reinterpret_cast<const void*>(offsetof(mesh_vertex, normal)));
    texture_coordinates(sizeof(mesh_vertex), reinterpret_cast<const void*>(offsetof(mesh_vertex, uv)));
    const auto [first, count] = mesh.m_subsets[static_cast<std::size_t>(subset)];
    // first counts indices but the call wants bytes: a subset starting at index 6 begins at byte
    // 24.
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(count), GL_UNSIGNED_INT,
                   reinterpret_cast<const void*>(first * sizeof(std::uint32_t)));
    end_arrays();
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    return ok();
}

void device3d::finish() {
    if (make_current())
        glFinish();
}

// The upload reads width * height * 4 bytes whatever the vector holds, so the sizes must agree
// exactly: 2 by 2 pixels need 16 bytes.
texture3d_ptr device3d::create_texture(const rgba_image& image) {
    if (image.width < 1 || image.height < 1 ||
        image.pixels.size() != static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 4 ||
        !make_current())
        return nullptr;
    GLuint name = 0;
    glGenTextures(1, &name);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, name);
    // The new texture has taken the place of stage 0's former one. Without this record set_texture
    // would believe the former one still bound and skip binding it.
    m_context->bound[0] = name;
    // Point sampling and wrapping addresses, as the layer's quads expect (their v runs -1..0).
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    // Only level 0 is loaded, which suffices because the nearest filter reads no smaller levels;
    // OpenGL's default minifying filter would, and the texture would count as incomplete.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, image.width, image.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 image.pixels.data());
    if (!ok()) {
        glDeleteTextures(1, &name);
        return nullptr;
    }
    return std::make_shared<texture3d>(m_context, name, image.width, image.height);
}

mesh_buffer_ptr device3d::create_mesh(const std::vector<mesh_vertex>& vertices,
                                      const std::vector<std::vector<std::uint32_t>>& subsets) {
    if (vertices.empty() || !make_current())
        return nullptr;
    std::vector<std::uint32_t> indices;
    std::vector<std::pair<std::size_t, std::size_t>> ranges;
    for (const std::vector<std::uint32_t>& subset : subsets) {
        // Subsets are laid end to end in one index buffer: 6 and 3 indices give the ranges (0, 6)
        // and (6, 3). The indices stay as they are, since all subsets share one vertex buffer.
        ranges.emplace_back(indices.size(), subset.size());
        indices.insert(indices.end(), subset.begin(), subset.end());
    }
    GLuint buffers[2] = {0, 0};
    glGenBuffers(2, buffers);
    glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(mesh_vertex)), vertices.data(),
                 GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(std::uint32_t)),
                 indices.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    auto mesh = std::make_shared<mesh_buffer>(m_context, buffers[0], buffers[1], std::move(ranges));
    // The buffers belong to mesh by now, so dropping it on an error deletes them.
    return ok() ? mesh : nullptr;
}

surface_ptr device3d::read_frame() {
    if (m_framebuffer == 0 || !make_current())
        return nullptr;
    auto frame = std::make_shared<surface>(m_width, m_height);
    std::vector<std::uint32_t> rows(static_cast<std::size_t>(m_width) * static_cast<std::size_t>(m_height));
    glBindFramebuffer(GL_READ_FRAMEBUFFER, m_framebuffer);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    // This format and type give words of 0xAARRGGBB, from which the loop drops the alpha to leave
    // 0x00RRGGBB.
    glReadPixels(0, 0, m_width, m_height, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, rows.data());
    // The frame's first row is the bottom one.
    for (int y = 0; y < m_height; ++y) {
        // With 480 rows, y = 0 takes row 479 and y = 479 takes row 0.
        const std::uint32_t* source = rows.data() + static_cast<std::size_t>(m_height - 1 - y) * static_cast<std::size_t>(m_width);
        std::uint32_t* dest = frame->row(y);
        for (int x = 0; x < m_width; ++x)
            dest[x] = source[x] & 0x00FFFFFFu;
    }
    return ok() ? frame : nullptr;
}

bool device3d::draws_on_window() const {
    return m_context->surface != EGL_NO_SURFACE;
}

// A missing or hidden window is no failure, only nothing to show. When drawing on the window,
// target supplies just the sizes and the swap goes to the surface made in create_frame, so it must
// be the same window. Otherwise the frame is read back to memory and shown as a surface.
bool device3d::present(window* target) {
    if (target == nullptr || target->is_hidden())
        return true;
    if (draws_on_window()) {
        // The frame goes to the window's own buffer, scaled into the client area as the 2D
        // display does, with black bars; the window's rows count from its bottom.
        if (!make_current())
            return false;
        const viewport_rect area = target->viewport();
        int window_width = 0, window_height = 0;
        {
            std::lock_guard guard(video_mutex());
            SDL_GetWindowSizeInPixels(target->sdl_window(), &window_width, &window_height);
        }
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        // Both the clear and the blit obey the scissor. The bars must be cleared every time, as a
        // swap leaves the buffer's content undefined.
        glDisable(GL_SCISSOR_TEST);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, m_framebuffer);
        // A window 600 high with an area at y = 50, 480 high, gives 600 - 530 = 70. Both
        // framebuffers count rows from the bottom, so the picture needs no flip.
        const int bottom = window_height - (area.y + area.height);
        glBlitFramebuffer(0, 0, m_width, m_height, area.x, bottom, area.x + area.width, bottom + area.height,
                          GL_COLOR_BUFFER_BIT, GL_NEAREST);
        const bool shown = eglSwapBuffers(m_context->display, m_context->surface) == EGL_TRUE;
        // Later draws and clears expect the device's own framebuffer to be bound.
        glBindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);
        return shown && ok();
    }
    surface_ptr frame = read_frame();
    return frame != nullptr && platform::present(target, *frame);
}

} // namespace platform
