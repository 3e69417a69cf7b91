/*
 * Shows the picture in an SDL window through one OpenGL context, and also serves as the GlContext
 * that the Direct3D back end and the picture texture draw on. Create makes the context, links a
 * program that draws one textured quad from four vertex numbers, and makes the picture texture; on
 * a software renderer it hands presenting to a WindowSurfacePresenter instead. Each Present or
 * PresentTexture runs BeginFrame, which makes the context current, sets the swap interval and
 * clears the window's framebuffer, and then DrawAndSwap, which sets the filter and the quad's
 * uniforms and swaps. Present uploads the picture's area first; PresentTexture draws a texture
 * already made on this context.
 */
#include "platform/GlPresenter.h"

#include "platform/DesktopWindow.h"
#include "platform/GlPictureTexture.h"
#include "platform/GlProgram.h"
#include "platform/WindowSurfacePresenter.h"

// Declarations only: every entry point is looked up through SDL, which loads the system's library.
#define GL_GLEXT_PROTOTYPES
#include <SDL.h>
#include <SDL_opengl.h>

namespace Platform {

// A missing entry point makes Load, and with it SetUp, fail.
#define PLATFORM_GL_PRESENTER_FUNCTIONS(X)                                                                             \
    X(glActiveTexture)                                                                                                 \
    X(glAttachShader)                                                                                                  \
    X(glBindFramebuffer)                                                                                               \
    X(glBindTexture)                                                                                                   \
    X(glBindVertexArray)                                                                                               \
    X(glClear)                                                                                                         \
    X(glClearColor)                                                                                                    \
    X(glCompileShader)                                                                                                 \
    X(glCreateProgram)                                                                                                 \
    X(glCreateShader)                                                                                                  \
    X(glDeleteProgram)                                                                                                 \
    X(glDeleteShader)                                                                                                  \
    X(glDeleteVertexArrays)                                                                                            \
    X(glDisable)                                                                                                       \
    X(glDrawArrays)                                                                                                    \
    X(glGenVertexArrays)                                                                                               \
    X(glGetError)                                                                                                      \
    X(glGetProgramiv)                                                                                                  \
    X(glGetShaderiv)                                                                                                   \
    X(glGetString)                                                                                                     \
    X(glGetUniformLocation)                                                                                            \
    X(glLinkProgram)                                                                                                   \
    X(glShaderSource)                                                                                                  \
    X(glTexParameteri)                                                                                                 \
    X(glUniform1i)                                                                                                     \
    X(glUniform4f)                                                                                                     \
    X(glUseProgram)                                                                                                    \
    X(glViewport)

// Built the same way as the GlFunctionLoader tables, except that Load takes no context and asks
// SDL_GL_GetProcAddress directly.
struct GlFunctions
{
#define PLATFORM_GL_MEMBER(name) decltype(&::name) name = nullptr;
    PLATFORM_GL_PRESENTER_FUNCTIONS(PLATFORM_GL_MEMBER)
#undef PLATFORM_GL_MEMBER

    bool Load()
    {
        bool complete = true;
#define PLATFORM_GL_LOAD(name)                                                                                         \
    name = reinterpret_cast<decltype(name)>(SDL_GL_GetProcAddress(#name));                                             \
    complete = complete && name != nullptr;
        PLATFORM_GL_PRESENTER_FUNCTIONS(PLATFORM_GL_LOAD)
#undef PLATFORM_GL_LOAD
        return complete;
    }
};

namespace {

// The quad's corners come from the vertex number; the destination is in clip space, top-left first, and
// the source in texture coordinates, its first row at the top.
constexpr const char* kVertexShader = R"(#version 330 core
uniform vec4 destination;
uniform vec4 source;
out vec2 position;
void main()
{
    vec2 corner = vec2(gl_VertexID & 1, gl_VertexID >> 1);
    position = mix(source.xy, source.zw, corner);
    gl_Position = vec4(mix(destination.xy, destination.zw, corner), 0.0, 1.0);
}
)";

// Smoothing stops at the centres of the source's edge texels: an area of a larger texture (a windowed frame
// on the desktop's primary) blends nothing from outside it, as a texture of the area alone would.
constexpr const char* kFragmentShader = R"(#version 330 core
uniform sampler2D picture;
uniform vec4 inside;
in vec2 position;
out vec4 colour;
void main()
{
    colour = vec4(texture(picture, clamp(position, inside.xy, inside.zw)).rgb, 1.0);
}
)";

// Mesa's renderers that draw on the processor: llvmpipe, softpipe and the old swrast.
bool IsSoftwareRenderer(const char* renderer)
{
    // A null renderer string (glGetString returns null on an error) is taken as empty and matches
    // nothing, so the quad path is kept.
    std::string name = renderer ? renderer : "";
    // Substring matches, so a renderer string that merely contains one of these names counts.
    for (const char* software : {"llvmpipe", "softpipe", "swrast", "Software Rasterizer"}) {
        if (name.find(software) != std::string::npos) {
            return true;
        }
    }
    return false;
}

} // namespace

std::unique_ptr<GlPresenter> GlPresenter::Create(SDL_Window* window)
{
    // A driver that cannot make the context may say so with an X11 error rather than a null context.
    DesktopErrorTrap trap;
    // SDL makes a newly created context current on this thread.
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (!context) {
        return nullptr;
    }
    // From here the presenter owns the context: returning null destroys the presenter, and its
    // destructor deletes the context.
    std::unique_ptr<GlPresenter> presenter(new GlPresenter(window, context));
    // The trap is checked after SetUp as well, so an X11 error raised while making the context
    // current or compiling the shaders also fails Create.
    if (!presenter->SetUp() || !trap.NoErrorOn(window)) {
        return nullptr;
    }
    return presenter;
}

GlPresenter::GlPresenter(SDL_Window* window, void* context)
    : window(window), context(context), gl(std::make_unique<GlFunctions>())
{}

GlPresenter::~GlPresenter()
{
    // The back end is destroyed first, while the context it draws on still exists.
    direct3D.reset();
    // GL objects are deleted only when the context can be made current and glDeleteProgram was
    // loaded; otherwise they go away with the context.
    if (SDL_GL_MakeCurrent(window, context) == 0 && gl->glDeleteProgram) {
        // The picture texture's destructor needs the context current, so it is reset here rather
        // than with the other members.
        pictureTexture.reset();
        gl->glDeleteVertexArrays(1, &vertexArray);
        gl->glDeleteProgram(program);
    }
    SDL_GL_DeleteContext(context);
}

bool GlPresenter::SetUp()
{
    if (SDL_GL_MakeCurrent(window, context) != 0 || !gl->Load()) {
        return false;
    }
    // Zero means no usable program, and Create then fails.
    program = LinkProgram(*gl, kVertexShader, kFragmentShader);
    if (program == 0) {
        return false;
    }
    // The program stays in use, and its sampler reads texture unit 0, where both GlPictureTexture
    // and PresentTexture bind.
    gl->glUseProgram(program);
    gl->glUniform1i(gl->glGetUniformLocation(program, "picture"), 0);
    destinationLocation = gl->glGetUniformLocation(program, "destination");
    sourceLocation = gl->glGetUniformLocation(program, "source");
    insideLocation = gl->glGetUniformLocation(program, "inside");
    // A core profile draws only with a vertex array bound, even one without attributes; the shader
    // builds the corners from gl_VertexID.
    gl->glGenVertexArrays(1, &vertexArray);
    gl->glBindVertexArray(vertexArray);
    // Passes itself as the GlContext, with the context already current, as
    // GlPictureTexture::Create requires.
    pictureTexture = GlPictureTexture::Create(*this);
    if (!pictureTexture) {
        return false;
    }
    // The quad replaces whatever it covers; the fragment shader sets alpha to 1 anyway.
    gl->glDisable(GL_BLEND);
    // A software renderer would draw the quad on the processor, on threads of its own, and then copy the
    // result to the window all the same: the window surface copies the picture straight there.
    // QUENDARA_PRESENTER=opengl keeps the quad there too, so that the tests see a card's way on llvmpipe.
    const char* forced = SDL_getenv("QUENDARA_PRESENTER");
    bool quadForced = forced && std::string(forced) == "opengl";
    // With a window surface, Present goes there and PresentsTexture answers false, so nothing is
    // drawn through GL.
    if (!quadForced && IsSoftwareRenderer(reinterpret_cast<const char*>(gl->glGetString(GL_RENDERER)))) {
        windowSurface = std::make_unique<WindowSurfacePresenter>(window);
    }
    // Catches an error raised by any of the GL calls above, which fails SetUp.
    return gl->glGetError() == GL_NO_ERROR;
}

bool GlPresenter::Present(const PresentedPicture& picture, const ScreenRect& area, const ScreenRect& destination,
                          bool waitForVerticalBlank, std::string& error)
{
    // The window surface takes over completely, swap interval included; BeginFrame never runs
    // then.
    if (windowSurface) {
        return windowSurface->Present(picture, area, destination, waitForVerticalBlank, error);
    }
    if (!BeginFrame(waitForVerticalBlank, error)) {
        return false;
    }
    CopyArea(picture, area);
    pictureTexture->Upload(picture, area);
    // The texture holds only the area, so the source starts at 0,0 and the texture's size equals
    // the area's: a 640x480 area gives texture coordinates 0,0 to 1,1.
    return DrawAndSwap({0, 0, area.width, area.height}, area.width, area.height, destination, error);
}

bool GlPresenter::PresentsTexture(const PresentedTexture& texture) const
{
    // Only a texture made on this very context, and only while presenting through GL.
    return !windowSurface && texture.context == static_cast<const GlContext*>(this);
}

bool GlPresenter::PresentTexture(const PresentedTexture& texture, const ScreenRect& area, const ScreenRect& destination,
                                 bool waitForVerticalBlank, std::string& error)
{
    if (!BeginFrame(waitForVerticalBlank, error)) {
        return false;
    }
    // Binds to unit 0, which BeginFrame made active. The area is taken inside the whole texture:
    // 640x480 at 0,0 of a 1024x512 texture samples u 0..0.625 and v 0..0.9375.
    gl->glBindTexture(GL_TEXTURE_2D, texture.name);
    return DrawAndSwap(area, texture.width, texture.height, destination, error);
}

bool GlPresenter::BeginFrame(bool waitForVerticalBlank, std::string& error)
{
    if (SDL_GL_MakeCurrent(window, context) != 0) {
        error = SDL_GetError();
        return false;
    }
    // Calls SDL only when the wanted interval differs from the one last set.
    int interval = waitForVerticalBlank ? 1 : 0;
    if (interval != swapInterval) {
        SDL_GL_SetSwapInterval(interval);
        swapInterval = interval;
    }
    // The drawable's size in pixels, which can differ from the window's size on high-density
    // displays; the viewport and the clip mapping both use it.
    SDL_GL_GetDrawableSize(window, &drawableWidth, &drawableHeight);
    // Resets state that drawing on this shared context may have changed: the framebuffer bound,
    // blending, scissor and culling.
    gl->glBindFramebuffer(GL_FRAMEBUFFER, 0);
    gl->glDisable(GL_BLEND);
    gl->glDisable(GL_SCISSOR_TEST);
    gl->glDisable(GL_CULL_FACE);
    gl->glViewport(0, 0, drawableWidth, drawableHeight);
    gl->glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    // Cleared to black, so everything outside the destination, such as letterbox bars, shows
    // black.
    gl->glClear(GL_COLOR_BUFFER_BIT);
    gl->glUseProgram(program);
    gl->glBindVertexArray(vertexArray);
    gl->glActiveTexture(GL_TEXTURE0);
    return true;
}

bool GlPresenter::DrawAndSwap(const ScreenRect& area, int textureWidth, int textureHeight,
                              const ScreenRect& destination, std::string& error)
{
    // Whole multiples stay crisp; other sizes are smoothed.
    bool wholeMultiple = destination.width % area.width == 0 && destination.height % area.height == 0 &&
                         destination.width / area.width == destination.height / area.height;
    // For example, a 320x240 area on 960x720 is 3 times both ways and uses nearest; on 1024x768
    // the width leaves 64, so linear; 640x240 on 1280x960 has factors 2 and 4, so linear.
    GLint filter = wholeMultiple ? GL_NEAREST : GL_LINEAR;
    gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    // Clip x runs -1..1 from left to right and clip y 1..-1 from top to bottom: on an 800x600
    // drawable, x 200 maps to -0.5 and y 150 to 0.5.
    auto clipX = [this](int x) { return float(x) / float(drawableWidth) * 2.0f - 1.0f; };
    auto clipY = [this](int y) { return 1.0f - float(y) / float(drawableHeight) * 2.0f; };
    gl->glUniform4f(destinationLocation, clipX(destination.x), clipY(destination.y),
                    clipX(destination.x + destination.width), clipY(destination.y + destination.height));
    // Texture coordinates are pixel positions divided by the texture's size. v grows with the row
    // number, so the texture's first row lands at the destination's top.
    auto u = [textureWidth](float x) { return x / float(textureWidth); };
    auto v = [textureHeight](float y) { return y / float(textureHeight); };
    float left = float(area.x);
    float top = float(area.y);
    float right = float(area.x + area.width);
    float bottom = float(area.y + area.height);
    gl->glUniform4f(sourceLocation, u(left), v(top), u(right), v(bottom));
    // Half a texel in from each edge: for x 0..640 of a 640-wide texture, u is clamped to
    // 0.5/640..639.5/640, so linear filtering reaches no texel outside the area.
    gl->glUniform4f(insideLocation, u(left + 0.5f), v(top + 0.5f), u(right - 0.5f), v(bottom - 0.5f));
    // Vertices 0 to 3 give corners (0,0), (1,0), (0,1) and (1,1), and as a strip they make two
    // triangles covering the quad.
    gl->glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    // After a GL error the swap is skipped and the error is reported by its number.
    if (GLenum failure = gl->glGetError(); failure != GL_NO_ERROR) {
        error = "OpenGL error " + std::to_string(failure);
        return false;
    }
    SDL_GL_SwapWindow(window);
    return true;
}

Direct3DBackEnd* GlPresenter::Direct3D()
{
    // Tried only once: after a failed Create, null is returned from then on without trying again.
    if (!direct3DTried) {
        direct3DTried = true;
        direct3D = GlBackEnd::Create(*this);
    }
    return direct3D.get();
}

bool GlPresenter::MakeCurrent()
{
    // Lets the back end and the picture texture make this window's context current on the calling
    // thread.
    return SDL_GL_MakeCurrent(window, context) == 0;
}

void* GlPresenter::ProcAddress(const char* name)
{
    return SDL_GL_GetProcAddress(name);
}

std::optional<uint64_t> GlPresenter::VideoMemory()
{
    // GLX_RENDERER_VIDEO_MEMORY_MESA, in megabytes.
    constexpr int kVideoMemoryQuery = 0x8187;
    using QueryProc = int (*)(int attribute, unsigned int* value);
    auto query = reinterpret_cast<QueryProc>(SDL_GL_GetProcAddress("glXQueryCurrentRendererIntegerMESA"));
    unsigned int megabytes = 0;
    // Null when the query function is missing, the context cannot be made current, or the query
    // reports failure.
    if (!query || !MakeCurrent() || !query(kVideoMemoryQuery, &megabytes)) {
        return std::nullopt;
    }
    // Megabytes to bytes: 256 becomes 268435456.
    return uint64_t(megabytes) << 20;
}

} // namespace Platform
