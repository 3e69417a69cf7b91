/*
 * Implements a Direct3D 7 device's drawing on OpenGL 3.3. GlBackEnd gives each DirectDraw surface
 * it touches a GL texture, and a framebuffer once it is drawn into. GlDevice forwards the device's
 * clears, draws and scene ends to the back end. Memory and the card's copy are kept in step by
 * change counts: a picture is uploaded before drawing when memory is newer, marked held-newer
 * after each draw, and read back by CopyToMemory when memory must catch up. DrawBlt blits from a
 * framebuffer's texture or from a cached BGRA copy of memory, and returns false when the caller
 * must blit in memory instead.
 */
#include "platform/GlDevice.h"

#include "platform/GlProgram.h"
#include "platform/LinePixels.h"
#include "platform/PixelTraffic.h"
#include "platform/SurfaceLayout.h"

#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>
#include <algorithm>
#include <cstring>
#include <dlfcn.h>
#include <thread>

namespace Platform {

// The one list of GL entry points this file calls: the member declarations and the loader below
// both expand it, so a function added here is declared and loaded together.
#define PLATFORM_GL_DEVICE_FUNCTIONS(X)                                                                                \
    X(glActiveTexture)                                                                                                 \
    X(glAttachShader)                                                                                                  \
    X(glBindBuffer)                                                                                                    \
    X(glBindFramebuffer)                                                                                               \
    X(glBindTexture)                                                                                                   \
    X(glBindVertexArray)                                                                                               \
    X(glBlendFunc)                                                                                                     \
    X(glBufferData)                                                                                                    \
    X(glCheckFramebufferStatus)                                                                                        \
    X(glClear)                                                                                                         \
    X(glClearColor)                                                                                                    \
    X(glCompileShader)                                                                                                 \
    X(glCreateProgram)                                                                                                 \
    X(glCreateShader)                                                                                                  \
    X(glCullFace)                                                                                                      \
    X(glDeleteFramebuffers)                                                                                            \
    X(glDeleteProgram)                                                                                                 \
    X(glDeleteShader)                                                                                                  \
    X(glDeleteTextures)                                                                                                \
    X(glDeleteVertexArrays)                                                                                            \
    X(glDeleteBuffers)                                                                                                 \
    X(glDisable)                                                                                                       \
    X(glDrawArrays)                                                                                                    \
    X(glEnable)                                                                                                        \
    X(glEnableVertexAttribArray)                                                                                       \
    X(glFinish)                                                                                                        \
    X(glFramebufferTexture2D)                                                                                          \
    X(glGenBuffers)                                                                                                    \
    X(glGenFramebuffers)                                                                                               \
    X(glGenTextures)                                                                                                   \
    X(glGenVertexArrays)                                                                                               \
    X(glGetIntegerv)                                                                                                   \
    X(glGetProgramiv)                                                                                                  \
    X(glGetShaderiv)                                                                                                   \
    X(glGetString)                                                                                                     \
    X(glGetUniformLocation)                                                                                            \
    X(glLinkProgram)                                                                                                   \
    X(glPixelStorei)                                                                                                   \
    X(glReadPixels)                                                                                                    \
    X(glScissor)                                                                                                       \
    X(glShaderSource)                                                                                                  \
    X(glTexImage2D)                                                                                                    \
    X(glTexParameteri)                                                                                                 \
    X(glTexSubImage2D)                                                                                                 \
    X(glUniform1i)                                                                                                     \
    X(glUniform2f)                                                                                                     \
    X(glUseProgram)                                                                                                    \
    X(glVertexAttribPointer)                                                                                           \
    X(glViewport)

// Holds GL function pointers fetched from the context at run time instead of calling the linked
// symbols.
struct GlDeviceFunctions
{
// Each member takes the exact type of the prototype glext.h declares (GL_GLEXT_PROTOTYPES is
// defined for this), so calls through it are type-checked.
#define PLATFORM_GL_DEVICE_MEMBER(name) decltype(&::name) name = nullptr;
    PLATFORM_GL_DEVICE_FUNCTIONS(PLATFORM_GL_DEVICE_MEMBER)
#undef PLATFORM_GL_DEVICE_MEMBER

    bool Load(GlContext& context)
    {
        // Every name is still looked up after a miss, so all found pointers are filled in; the
        // result is true only when none came back null.
        bool complete = true;
#define PLATFORM_GL_DEVICE_LOAD(name)                                                                                  \
    name = reinterpret_cast<decltype(name)>(context.ProcAddress(#name));                                               \
    complete = complete && name != nullptr;
        PLATFORM_GL_DEVICE_FUNCTIONS(PLATFORM_GL_DEVICE_LOAD)
#undef PLATFORM_GL_DEVICE_LOAD
        return complete;
    }
};

namespace {

// Positions come in Direct3D's pixels and move half a pixel to OpenGL's centres; rows run from the top of
// the target picture, which is the first row of the framebuffer's memory.
constexpr const char* kVertexShader = R"(#version 330 core
uniform vec2 targetSize;
layout(location = 0) in vec4 position;
layout(location = 1) in vec4 diffuse;
layout(location = 2) in vec2 texCoord;
out vec4 colour;
out vec2 uv;
void main()
{
    gl_Position = vec4((position.xy + 0.5) / targetSize * 2.0 - 1.0, 0.0, 1.0);
    colour = diffuse;
    uv = texCoord;
}
)";

// Stage 0 as the program uses it: colour = texture x diffuse (diffuse alone untextured), alpha = the
// texture's or, under D3DTOP_MODULATE, texture x diffuse. A keyed blit leaves out its clear texels.
constexpr const char* kFragmentShader = R"(#version 330 core
uniform sampler2D picture;
uniform int textured;
uniform int alphaModulate;
uniform int keyed;
in vec4 colour;
in vec2 uv;
out vec4 result;
void main()
{
    if (textured == 0) {
        result = colour;
        return;
    }
    vec4 texel = texture(picture, uv);
    if (keyed != 0 && texel.a < 0.5) {
        discard;
    }
    result = vec4(texel.rgb * colour.rgb, alphaModulate != 0 ? texel.a * colour.a : texel.a);
}
)";

// The three values glTexImage2D and glReadPixels take for one surface layout.
struct GlFormat
{
    // The internal format the texture is created with.
    GLint stored;
    // The channel order and element type of the pixels in memory, passed as format and type for
    // uploads and read-backs.
    GLenum format;
    GLenum type;
};

// How OpenGL reads and writes each layout as it lies in memory.
std::optional<GlFormat> GlFormatOf(SurfaceLayout layout)
{
    // Layouts not listed, such as Palette8, give nullopt; callers that dereference the result rely
    // on having checked the layout first (CanDrawInto or the Palette8 branch).
    switch (layout) {
    case SurfaceLayout::Rgb565:
        return GlFormat{GL_RGB565, GL_RGB, GL_UNSIGNED_SHORT_5_6_5};
    case SurfaceLayout::Rgb555:
        return GlFormat{GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV};
    case SurfaceLayout::Argb1555:
        return GlFormat{GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV};
    case SurfaceLayout::Xrgb8888:
        return GlFormat{GL_RGB8, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV};
    case SurfaceLayout::Argb8888:
        return GlFormat{GL_RGBA8, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV};
    case SurfaceLayout::Argb4444:
        return GlFormat{GL_RGBA4, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV};
    case SurfaceLayout::Rgb888:
        return GlFormat{GL_RGB8, GL_BGR, GL_UNSIGNED_BYTE};
    default:
        return std::nullopt;
    }
}

// A render target keeps the memory's alpha-less layouts; 5-5-5 needs its spare bit.
GLint TargetStorage(SurfaceLayout layout)
{
    // Xrgb8888 alone differs from GlFormatOf: its render target is created as RGBA8 rather than
    // RGB8. Every other drawable layout keeps the stored format GlFormatOf gives, so Rgb555
    // becomes RGB5_A1.
    return layout == SurfaceLayout::Xrgb8888 ? GL_RGBA8 : GlFormatOf(layout)->stored;
}

// Only the three factors below are mapped; every other Direct3D blend value, D3DBLEND_ONE
// included, becomes GL_ONE.
GLenum BlendFactor(uint32_t blend)
{
    switch (blend) {
    case D3DBLEND_ZERO:
        return GL_ZERO;
    case D3DBLEND_SRCALPHA:
        return GL_SRC_ALPHA;
    case D3DBLEND_INVSRCALPHA:
        return GL_ONE_MINUS_SRC_ALPHA;
    default:
        return GL_ONE;
    }
}

// Lists and fans are mapped; every other type is drawn as a triangle strip. Line strips never get
// here, because Draw turns them into triangles first.
GLenum PrimitiveMode(uint32_t type)
{
    switch (type) {
    case D3DPT_TRIANGLELIST:
        return GL_TRIANGLES;
    case D3DPT_TRIANGLEFAN:
        return GL_TRIANGLE_FAN;
    default:
        return GL_TRIANGLE_STRIP;
    }
}

// Multiplies in 64 bits, so a 32768 x 32768 picture at 4 bytes, 4,294,967,296 bytes, is counted
// without wrapping.
int64_t PictureBytes(int width, int height, int bytesPerPixel)
{
    return int64_t(width) * int64_t(height) * int64_t(bytesPerPixel);
}

// Opaque alpha into each texel whose pixel's colour bits lie outside the key.
template <typename Pixel>
void SetKeyAlpha(const uint8_t* row, uint32_t* out, std::size_t count, uint32_t colourBits, const DDCOLORKEY& key)
{
    // The pixel is copied with memcpy rather than read through a cast pointer, since row + x *
    // sizeof(Pixel) need not be aligned for Pixel.
    for (std::size_t x = 0; x < count; ++x) {
        Pixel pixel;
        std::memcpy(&pixel, row + x * sizeof(Pixel), sizeof(Pixel));
        // Only the red, green and blue bits are compared, so spare or alpha bits outside those
        // masks never affect the match.
        uint32_t value = uint32_t(pixel) & colourBits;
        // The range is inclusive at both ends: with low 0x10 and high 0x20, values 0x10 through
        // 0x20 get no alpha bits and every other value becomes opaque.
        out[x] |= value >= key.low && value <= key.high ? 0u : 0xFF000000u;
    }
}

// The whole source as BGRA texels, opaque but where the key clears a pixel by its colour bits. A row at a
// time: the layout's shifts are worked out once, not at every pixel.
std::vector<uint32_t> KeyedTexels(IDirectDrawSurface7& source, const DDCOLORKEY* key)
{
    // Texels are packed width by height with no pitch padding, which is why KeptCopy uploads them
    // with GL_UNPACK_ROW_LENGTH 0.
    std::size_t width = std::size_t(source.Width());
    std::vector<uint32_t> texels(width * std::size_t(source.Height()));
    SurfaceLayout layout = source.Layout();
    const SurfaceLayoutInfo& info = InfoOf(layout);
    // The combined colour mask the key is tested against, worked out once for the whole picture.
    uint32_t colourBits = info.redMask | info.greenMask | info.blueMask;
    int bytes = BytesPerPixel(layout);
    // A surface without a palette passes null entries to the reader.
    RgbRowReader reader(layout, source.Palette() ? source.Palette()->Entries() : nullptr);
    for (int y = 0; y < source.Height(); ++y) {
        const uint8_t* row = source.Memory() + std::size_t(y) * std::size_t(source.Pitch());
        uint32_t* out = texels.data() + std::size_t(y) * width;
        reader.Read(row, int(width), out);
        // Without a key every texel is made opaque, so the shader's keyed discard (alpha under
        // half) can never remove one.
        if (!key) {
            for (std::size_t x = 0; x < width; ++x) {
                out[x] |= 0xFF000000u;
            }
        } else if (bytes == 2) {
            // Two- and four-byte layouts go through the templated loop; one- and three-byte
            // layouts use ReadPixelValue below.
            SetKeyAlpha<uint16_t>(row, out, width, colourBits, *key);
        } else if (bytes == 4) {
            SetKeyAlpha<uint32_t>(row, out, width, colourBits, *key);
        } else {
            for (std::size_t x = 0; x < width; ++x) {
                uint32_t value = ReadPixelValue(row + x * std::size_t(bytes), bytes) & colourBits;
                out[x] |= value >= key->low && value <= key->high ? 0u : 0xFF000000u;
            }
        }
    }
    return texels;
}

// glGetString may return null; an empty string stands in for it, so the description and hash below
// always get a string.
std::string GlText(const GlDeviceFunctions& gl, GLenum name)
{
    const GLubyte* text = gl.glGetString(name);
    return text ? reinterpret_cast<const char*>(text) : "";
}

// The device object the program holds; each drawing hook forwards to the back end, which owns
// every GL object.
class GlDevice : public IDirect3DDevice7
{
public:
    GlDevice(GlBackEnd& backEnd, IDirectDrawSurface7* target) : IDirect3DDevice7(target), backEnd(backEnd) {}

protected:
    uint32_t LargestTexture() const override { return backEnd.LargestTexture(); }
    HRESULT AcceptTarget(IDirectDrawSurface7& surface) override
    {
        // Runs when the program sets a new render target; only layouts the back end can render
        // into are accepted.
        return backEnd.CanDrawInto(surface.Layout()) ? DD_OK : DDERR_INVALIDPIXELFORMAT;
    }
    void ClearViewport(uint32_t color) override { backEnd.ClearViewport(*Target(), Viewport(), color); }
    void Draw(uint32_t type, const D3DTLVERTEX* vertices, uint32_t count) override
    {
        backEnd.Draw(*this, type, vertices, count);
    }
    void FinishScene() override { backEnd.Finish(); }

private:
    GlBackEnd& backEnd;
};

} // namespace

// Construction and GL set-up are split so a failure in SetUp (no current context, missing entry
// points, failed shader link) yields null instead of a half-ready back end.
std::unique_ptr<GlBackEnd> GlBackEnd::Create(GlContext& context)
{
    std::unique_ptr<GlBackEnd> backEnd(new GlBackEnd(context));
    if (!backEnd->SetUp()) {
        return nullptr;
    }
    return backEnd;
}

GlBackEnd::GlBackEnd(GlContext& context) : context(context), gl(std::make_unique<GlDeviceFunctions>()) {}

// Surfaces are released under the lock. CopyToMemory locks the same mutex again and calls Current,
// which locks it in DeleteForgotten, so the mutex must be recursive.
GlBackEnd::~GlBackEnd()
{
    std::lock_guard<std::recursive_mutex> guard(surfacesLock);
    for (auto& [surface, held] : surfaces) {
        // A frame that lived only here (the window's, shown from its texture) outlives the context in memory.
        if (held.framebuffer != 0 && surface->HeldNewer()) {
            // Done before LetGo, while the framebuffer still exists, so the surface's memory
            // receives the last picture drawn on the card.
            CopyToMemory(*surface);
        }
        // Each surface's GL names are moved to the forgotten list so they are deleted together
        // below, while the context is current.
        surface->LetGo(this);
        forgotten.push_back(held);
    }
    surfaces.clear();
    // A null glDeleteProgram means Load never filled the table, and without a current context no
    // GL call may be made; in either case nothing is deleted.
    if (gl->glDeleteProgram && Current()) {
        DeleteForgotten();
        gl->glDeleteBuffers(1, &vertexBuffer);
        gl->glDeleteVertexArrays(1, &vertexArray);
        gl->glDeleteProgram(program);
    }
}

// The context must be current before the pointers are loaded and the program is linked, since
// every GL call acts on the current context.
bool GlBackEnd::SetUp()
{
    if (!context.MakeCurrent() || !gl->Load(context)) {
        return false;
    }
    program = LinkProgram(*gl, kVertexShader, kFragmentShader);
    if (program == 0) {
        return false;
    }
    // Uniform locations are fetched once here; every draw and blit sets the uniforms through these
    // cached values.
    targetSizeLocation = gl->glGetUniformLocation(program, "targetSize");
    texturedLocation = gl->glGetUniformLocation(program, "textured");
    alphaModulateLocation = gl->glGetUniformLocation(program, "alphaModulate");
    keyedLocation = gl->glGetUniformLocation(program, "keyed");
    // The vertex array object records the attribute layout once, so DrawVertices only has to bind
    // it and refill the buffer.
    gl->glGenVertexArrays(1, &vertexArray);
    gl->glBindVertexArray(vertexArray);
    gl->glGenBuffers(1, &vertexBuffer);
    gl->glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
    constexpr GLsizei stride = sizeof(D3DTLVERTEX);
    // Position reads four floats starting at sx; the vertex shader uses only x and y.
    gl->glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(D3DTLVERTEX, sx)));
    // Direct3D's colours lie in memory as blue, green, red, alpha.
    gl->glVertexAttribPointer(1, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                              reinterpret_cast<void*>(offsetof(D3DTLVERTEX, color)));
    // Texture coordinates are the two floats starting at tu.
    gl->glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(D3DTLVERTEX, tu)));
    for (GLuint attribute = 0; attribute < 3; ++attribute) {
        gl->glEnableVertexAttribArray(attribute);
    }
    GLint largest = 0;
    gl->glGetIntegerv(GL_MAX_TEXTURE_SIZE, &largest);
    // A negative query result is clamped to 0 so the unsigned conversion cannot wrap.
    largestTexture = uint32_t(std::max(largest, 0));
    // Unbound at the end so later GL work on this context cannot change the recorded layout by
    // accident.
    gl->glBindVertexArray(0);
    gl->glBindBuffer(GL_ARRAY_BUFFER, 0);
    return true;
}

// Every path that issues GL calls starts here: it makes the context current, then deletes the
// names queued by Forget, which could not be deleted without a current context.
bool GlBackEnd::Current()
{
    if (!context.MakeCurrent()) {
        return false;
    }
    DeleteForgotten();
    return true;
}

// Fails with an invalid-format result for layouts CanDrawInto rejects, and with an init failure
// when the framebuffer cannot be built; result is set only on failure.
IDirect3DDevice7* GlBackEnd::MakeDevice(IDirectDrawSurface7* target, HRESULT& result)
{
    if (!CanDrawInto(target->Layout())) {
        result = DDERR_INVALIDPIXELFORMAT;
        return nullptr;
    }
    if (!BindTarget(*target)) {
        result = D3DERR_INITFAILED;
        return nullptr;
    }
    return new GlDevice(*this, target);
}

// The description reads "renderer (vendor)"; the guid hashes vendor, renderer and version
// together, so a change in any of them gives a new identity.
std::optional<AdapterIdentity> GlBackEnd::Identity()
{
    if (!Current()) {
        return std::nullopt;
    }
    std::string vendor = GlText(*gl, GL_VENDOR);
    std::string renderer = GlText(*gl, GL_RENDERER);
    AdapterIdentity identity;
    identity.description = renderer + " (" + vendor + ")";
    identity.guid = HashAdapterStrings(vendor, renderer, GlText(*gl, GL_VERSION));
    Dl_info library{};
    // dladdr reports the shared library that holds the loaded glGetString, and its file path
    // becomes the driver name; when the lookup fails the driver field is left unset.
    if (dladdr(reinterpret_cast<void*>(gl->glGetString), &library) != 0 && library.dli_fname) {
        identity.driver = library.dli_fname;
    }
    return identity;
}

// Only the four alpha-less layouts can be render targets; Argb1555, Argb8888, Argb4444 and
// Palette8 are refused.
bool GlBackEnd::CanDrawInto(SurfaceLayout layout) const
{
    return layout == SurfaceLayout::Rgb565 || layout == SurfaceLayout::Rgb555 || layout == SurfaceLayout::Xrgb8888 ||
           layout == SurfaceLayout::Rgb888;
}

// Returns the existing record for a surface, or registers a new one: the surface is told this back
// end holds it, and a texture name is generated for it.
GlBackEnd::GlSurface& GlBackEnd::Adopt(IDirectDrawSurface7& surface)
{
    std::lock_guard<std::recursive_mutex> guard(surfacesLock);
    auto found = surfaces.find(&surface);
    if (found != surfaces.end()) {
        return found->second;
    }
    // Hold runs once per surface, the first time it is adopted, because a surface already in the
    // map returns above.
    surface.Hold(this);
    GlSurface& held = surfaces[&surface];
    gl->glGenTextures(1, &held.texture);
    return held;
}

// Makes no GL call: the surface's names join the forgotten list, and the next Current() deletes
// them.
void GlBackEnd::Forget(IDirectDrawSurface7& surface)
{
    std::lock_guard<std::recursive_mutex> guard(surfacesLock);
    auto found = surfaces.find(&surface);
    if (found == surfaces.end()) {
        return;
    }
    // A surface not in the map is ignored, so forgetting it twice is harmless.
    forgotten.push_back(found->second);
    surfaces.erase(found);
}

// The list is swapped out under the lock and deleted outside it, so Forget on another thread is
// not held up by GL calls.
void GlBackEnd::DeleteForgotten()
{
    std::vector<GlSurface> gone;
    {
        std::lock_guard<std::recursive_mutex> guard(surfacesLock);
        // Names of 0 (a surface never drawn into, or one without a copy) are ignored by the delete
        // calls.
        gone.swap(forgotten);
    }
    for (GlSurface& held : gone) {
        gl->glDeleteFramebuffers(1, &held.framebuffer);
        gl->glDeleteTextures(1, &held.texture);
        gl->glDeleteTextures(1, &held.copy);
    }
}

// Ensures the target has a framebuffer, binds it, uploads memory if memory is newer, and sets the
// viewport to the whole picture.
bool GlBackEnd::BindTarget(IDirectDrawSurface7& target)
{
    if (!Current()) {
        return false;
    }
    GlSurface& held = Adopt(target);
    // The texture and framebuffer are created once; later calls only bind the framebuffer that
    // already exists.
    if (held.framebuffer == 0) {
        gl->glBindTexture(GL_TEXTURE_2D, held.texture);
        // Passing null allocates the storage without filling it; UploadTarget fills it below when
        // memory holds the picture.
        gl->glTexImage2D(GL_TEXTURE_2D, 0, TargetStorage(target.Layout()), target.Width(), target.Height(), 0, GL_RGBA,
                         GL_UNSIGNED_BYTE, nullptr);
        // Nearest filtering because blits from this texture copy pixels one for one; DrawQuad sets
        // it again anyway.
        gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        gl->glGenFramebuffers(1, &held.framebuffer);
        gl->glBindFramebuffer(GL_FRAMEBUFFER, held.framebuffer);
        gl->glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, held.texture, 0);
        if (gl->glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
            return false;
        }
    }
    // Bound again outside the creation branch, because another call may have bound a different
    // framebuffer since.
    gl->glBindFramebuffer(GL_FRAMEBUFFER, held.framebuffer);
    // Memory behind the held picture is older, not newer.
    if (!target.HeldNewer() && held.uploaded != target.MemoryChanges()) {
        UploadTarget(target, held);
    }
    // The viewport always covers the whole target; the Direct3D viewport is applied through the
    // scissor rectangle instead.
    gl->glViewport(0, 0, target.Width(), target.Height());
    return true;
}

// Sends the target's memory into its framebuffer texture and records which memory change count the
// card now matches.
void GlBackEnd::UploadTarget(IDirectDrawSurface7& target, GlSurface& held)
{
    GlFormat format = *GlFormatOf(target.Layout());
    int bytes = BytesPerPixel(target.Layout());
    gl->glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // The row length is in pixels, not bytes: a pitch of 1280 with a 2-byte layout gives 640, so a
    // picture 600 pixels wide skips each row's padding.
    gl->glPixelStorei(GL_UNPACK_ROW_LENGTH, target.Pitch() / bytes);
    gl->glBindTexture(GL_TEXTURE_2D, held.texture);
    gl->glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, target.Width(), target.Height(), format.format, format.type,
                        target.Memory());
    // Restored to 0, the default, so a later upload that does not set it reads tightly packed
    // rows.
    gl->glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    PixelTraffic::Note(PixelTraffic::Transfer::TargetUpload, PictureBytes(target.Width(), target.Height(), bytes));
    // Memory and card now match, so BindTarget skips the upload until the memory's change count
    // moves again.
    held.uploaded = target.MemoryChanges();
}

// Reads a surface's framebuffer back into its memory in the surface's own layout and pitch.
void GlBackEnd::CopyToMemory(IDirectDrawSurface7& surface)
{
    std::lock_guard<std::recursive_mutex> guard(surfacesLock);
    auto found = surfaces.find(&surface);
    // Nothing is done for a surface with no framebuffer or when the context cannot be made
    // current; memory is then left as it was.
    if (found == surfaces.end() || found->second.framebuffer == 0 || !Current()) {
        return;
    }
    GlFormat format = *GlFormatOf(surface.Layout());
    int bytes = BytesPerPixel(surface.Layout());
    gl->glBindFramebuffer(GL_FRAMEBUFFER, found->second.framebuffer);
    gl->glPixelStorei(GL_PACK_ALIGNMENT, 1);
    gl->glPixelStorei(GL_PACK_ROW_LENGTH, surface.Pitch() / bytes);
    // Row 0 of the framebuffer is the top of the picture, so the rows land top to bottom, the same
    // order the surface's memory uses.
    gl->glReadPixels(0, 0, surface.Width(), surface.Height(), format.format, format.type, surface.Memory());
    PixelTraffic::Note(PixelTraffic::Transfer::ReadBack, PictureBytes(surface.Width(), surface.Height(), bytes));
    gl->glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    gl->glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // After the read both copies match, so a following BindTarget does not send the same picture
    // straight back.
    found->second.uploaded = surface.MemoryChanges();
}

// Fills only the viewport's rectangle of the target with one colour.
void GlBackEnd::ClearViewport(IDirectDrawSurface7& target, const D3DVIEWPORT7& viewport, uint32_t color)
{
    if (!BindTarget(target)) {
        return;
    }
    gl->glEnable(GL_SCISSOR_TEST);
    // Viewport coordinates serve as the scissor unchanged, since framebuffer rows run from the top
    // of the picture here.
    gl->glScissor(GLint(viewport.x), GLint(viewport.y), GLsizei(viewport.width), GLsizei(viewport.height));
    // The colour is packed as 0xAARRGGBB: 0x80FF0000 gives red 1, green 0, blue 0 and alpha
    // 128/255, about 0.502.
    auto channel = [color](int shift) { return float((color >> shift) & 0xFF) / 255.0f; };
    gl->glClearColor(channel(16), channel(8), channel(0), channel(24));
    gl->glClear(GL_COLOR_BUFFER_BIT);
    gl->glDisable(GL_SCISSOR_TEST);
    // The card now holds the newer picture; memory will be stale until CopyToMemory reads it back.
    target.MarkHeldNewer();
}

// Re-specifies the whole texture from memory only when the memory change count or the palette
// object has changed since the last upload.
void GlBackEnd::UploadTexture(IDirectDrawSurface7& texture, GlSurface& held)
{
    const IDirectDrawPalette* palette = texture.Palette();
    // The palette is compared by pointer, so switching to another palette object forces an upload
    // even when the pixels are unchanged.
    if (held.uploaded == texture.MemoryChanges() && held.palette == palette) {
        return;
    }
    gl->glBindTexture(GL_TEXTURE_2D, held.texture);
    gl->glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // GL has no palette format here, so eight-bit indices are expanded on the CPU into BGRA, with
    // alpha taken from each entry's flags byte.
    if (texture.Layout() == SurfaceLayout::Palette8) {
        std::vector<uint32_t> expanded(std::size_t(texture.Width()) * std::size_t(texture.Height()));
        const PALETTEENTRY* entries = palette ? palette->Entries() : nullptr;
        for (int y = 0; y < texture.Height(); ++y) {
            const uint8_t* row = texture.Memory() + std::size_t(y) * std::size_t(texture.Pitch());
            for (int x = 0; x < texture.Width(); ++x) {
                // Without a palette every index expands to a zeroed entry.
                PALETTEENTRY entry = entries ? entries[row[x]] : PALETTEENTRY();
                expanded[std::size_t(y) * std::size_t(texture.Width()) + std::size_t(x)] =
                    uint32_t(entry.flags) << 24 | uint32_t(entry.red) << 16 | uint32_t(entry.green) << 8 | entry.blue;
            }
        }
        gl->glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        gl->glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, texture.Width(), texture.Height(), 0, GL_BGRA,
                         GL_UNSIGNED_INT_8_8_8_8_REV, expanded.data());
        PixelTraffic::Note(PixelTraffic::Transfer::TextureUpload, PictureBytes(texture.Width(), texture.Height(), 4));
    } else {
        // Other layouts are uploaded directly in their memory format through GlFormatOf.
        GlFormat format = *GlFormatOf(texture.Layout());
        gl->glPixelStorei(GL_UNPACK_ROW_LENGTH, texture.Pitch() / BytesPerPixel(texture.Layout()));
        gl->glTexImage2D(GL_TEXTURE_2D, 0, format.stored, texture.Width(), texture.Height(), 0, format.format,
                         format.type, texture.Memory());
        gl->glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        PixelTraffic::Note(PixelTraffic::Transfer::TextureUpload,
                           PictureBytes(texture.Width(), texture.Height(), BytesPerPixel(texture.Layout())));
    }
    // Both are recorded only after an upload, so a failed early return above leaves the old record
    // in place.
    held.uploaded = texture.MemoryChanges();
    held.palette = palette;
}

// Sets GL state from the device's render and stage-0 states before each draw.
void GlBackEnd::ApplyStates(const IDirect3DDevice7& device)
{
    if (device.RenderState(D3DRENDERSTATE_ALPHABLENDENABLE) != 0) {
        gl->glEnable(GL_BLEND);
        gl->glBlendFunc(BlendFactor(device.RenderState(D3DRENDERSTATE_SRCBLEND)),
                        BlendFactor(device.RenderState(D3DRENDERSTATE_DESTBLEND)));
    } else {
        gl->glDisable(GL_BLEND);
    }
    // Direct3D's clockwise is OpenGL's counter-clockwise here: rows run the other way.
    uint32_t cull = device.RenderState(D3DRENDERSTATE_CULLMODE);
    // With rows flipped, D3DCULL_CCW maps to culling GL's back faces and D3DCULL_CW to its front
    // faces.
    if (cull == D3DCULL_NONE) {
        gl->glDisable(GL_CULL_FACE);
    } else {
        gl->glEnable(GL_CULL_FACE);
        gl->glCullFace(cull == D3DCULL_CCW ? GL_BACK : GL_FRONT);
    }
    // A draw is never keyed; only DrawQuad turns the keyed discard on.
    IDirectDrawSurface7* texture = device.Texture();
    gl->glUniform1i(texturedLocation, texture ? 1 : 0);
    gl->glUniform1i(alphaModulateLocation, device.StageState(D3DTSS_ALPHAOP) == D3DTOP_MODULATE ? 1 : 0);
    gl->glUniform1i(keyedLocation, 0);
    if (!texture) {
        return;
    }
    // A texture gets its own GL texture through Adopt, and is uploaded here only when its memory
    // or palette changed.
    GlSurface& held = Adopt(*texture);
    gl->glActiveTexture(GL_TEXTURE0);
    UploadTexture(*texture, held);
    gl->glBindTexture(GL_TEXTURE_2D, held.texture);
    // Always set: OpenGL's own minifying filter samples mipmaps the textures do not have.
    bool linearMin = device.StageState(D3DTSS_MINFILTER) == D3DTFN_LINEAR;
    bool linearMag = device.StageState(D3DTSS_MAGFILTER) == D3DTFG_LINEAR;
    gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, linearMin ? GL_LINEAR : GL_NEAREST);
    gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, linearMag ? GL_LINEAR : GL_NEAREST);
    // Only clamp is mapped; every other addressing mode becomes GL_REPEAT.
    auto wrap = [](uint32_t address) { return address == D3DTADDRESS_CLAMP ? GL_CLAMP_TO_EDGE : GL_REPEAT; };
    gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap(device.StageState(D3DTSS_ADDRESSU)));
    gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap(device.StageState(D3DTSS_ADDRESSV)));
}

// The vertex array is bound each time because Finish unbinds it.
void GlBackEnd::DrawVertices(uint32_t mode, const D3DTLVERTEX* vertices, uint32_t count)
{
    gl->glBindVertexArray(vertexArray);
    gl->glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
    // The whole vertex array is copied into the buffer on every call; GL_STREAM_DRAW marks it as
    // used once.
    gl->glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(std::size_t(count) * sizeof(D3DTLVERTEX)), vertices, GL_STREAM_DRAW);
    gl->glDrawArrays(mode, 0, GLsizei(count));
}

// Draws one primitive batch into the device's target, clipped to the viewport with the scissor
// test.
void GlBackEnd::Draw(const IDirect3DDevice7& device, uint32_t type, const D3DTLVERTEX* vertices, uint32_t count)
{
    IDirectDrawSurface7& target = *device.Target();
    // An empty batch returns before binding, so it leaves the target's memory and card copy
    // untouched.
    if (count == 0 || !BindTarget(target)) {
        return;
    }
    const D3DVIEWPORT7& viewport = device.Viewport();
    gl->glUseProgram(program);
    gl->glUniform2f(targetSizeLocation, float(target.Width()), float(target.Height()));
    gl->glEnable(GL_SCISSOR_TEST);
    gl->glScissor(GLint(viewport.x), GLint(viewport.y), GLsizei(viewport.width), GLsizei(viewport.height));
    ApplyStates(device);
    // GL core profile has no wide lines, so a line strip is replaced by the triangles
    // LineStripPixels builds for it.
    if (type == D3DPT_LINESTRIP) {
        std::vector<D3DTLVERTEX> pixels = LineStripPixels(vertices, count);
        DrawVertices(GL_TRIANGLES, pixels.data(), uint32_t(pixels.size()));
    } else {
        DrawVertices(PrimitiveMode(type), vertices, count);
    }
    gl->glDisable(GL_SCISSOR_TEST);
    // Only a draw that got this far marks the target, so a failed bind leaves memory as the newer
    // copy.
    target.MarkHeldNewer();
}

// Returns true when the blit was drawn on the card; false tells the caller to blit in memory
// instead.
bool GlBackEnd::DrawBlt(IDirectDrawSurface7& target, const RECT& dest, IDirectDrawSurface7& source, const RECT& from,
                        const DDCOLORKEY* key)
{
    // Only the context's own thread draws; another takes the blit into memory.
    if (std::this_thread::get_id() != contextThread) {
        return false;
    }
    // A self-blit would sample the texture being drawn into, and a keyed blit must compare the
    // colour bits in memory, so both draw from a copy of memory.
    uint32_t framebufferTexture = &source == &target || key ? 0 : HeldPictureTexture(source);
    // When the newest picture is on the card but can't be sampled directly, a copy of memory would
    // be stale, so the blit falls back.
    if (source.HeldNewer() && framebufferTexture == 0) {
        return false;
    }
    // A target with no framebuffer yet only gets one when the source's picture is already on the
    // card and the target could become a render target.
    if (!HasFramebuffer(target) && (framebufferTexture == 0 || !MayBecomeTarget(target))) {
        return false;
    }
    // A full, unkeyed blit such as {0, 0, 640, 480} onto a 640 x 480 target overwrites every
    // pixel.
    bool coversTarget =
        !key && dest.left == 0 && dest.top == 0 && dest.right == target.Width() && dest.bottom == target.Height();
    if (coversTarget) {
        // The blit hides all the memory holds: sending it first would be wasted.
        Adopt(target).uploaded = target.MemoryChanges();
    }
    if (!BindTarget(target)) {
        return false;
    }
    gl->glActiveTexture(GL_TEXTURE0);
    // The framebuffer's texture when usable, otherwise the kept BGRA copy of the source's memory
    // for this key.
    gl->glBindTexture(GL_TEXTURE_2D, framebufferTexture != 0 ? framebufferTexture : KeptCopy(source, key));
    // A keyed blit drops the texels whose alpha is under half.
    DrawQuad(target, dest, from, source.Width(), source.Height(), key != nullptr);
    target.MarkHeldNewer();
    return true;
}

// True once BindTarget has built a framebuffer for the surface.
bool GlBackEnd::HasFramebuffer(IDirectDrawSurface7& surface)
{
    std::lock_guard<std::recursive_mutex> guard(surfacesLock);
    auto found = surfaces.find(&surface);
    return found != surfaces.end() && found->second.framebuffer != 0;
}

// Gives the framebuffer texture when it holds the surface's current picture, and 0 when there is
// no framebuffer or memory has changed since.
uint32_t GlBackEnd::HeldPictureTexture(IDirectDrawSurface7& surface)
{
    std::lock_guard<std::recursive_mutex> guard(surfacesLock);
    auto found = surfaces.find(&surface);
    if (found == surfaces.end() || found->second.framebuffer == 0) {
        return 0;
    }
    // In step means memory has not changed since it was last uploaded or read back.
    bool inStep = found->second.uploaded == surface.MemoryChanges();
    return surface.HeldNewer() || inStep ? found->second.texture : 0;
}

// A surface takes a finished frame on the card when the device could draw into it; a texture is drawn from.
bool GlBackEnd::MayBecomeTarget(IDirectDrawSurface7& surface) const
{
    // True for a surface that is not a texture, has a drawable layout, and is held by no back end
    // or by this one.
    SurfaceHolder* held = surface.Holder();
    return (surface.Caps() & DDSCAPS_TEXTURE) == 0 && CanDrawInto(surface.Layout()) && (!held || held == this);
}

// The texture and size that presentation shows; nullopt for a surface never drawn into on the
// card.
std::optional<PresentedTexture> GlBackEnd::Texture(IDirectDrawSurface7& surface)
{
    std::lock_guard<std::recursive_mutex> guard(surfacesLock);
    auto found = surfaces.find(&surface);
    if (found == surfaces.end() || found->second.framebuffer == 0) {
        return std::nullopt;
    }
    return PresentedTexture{&context, found->second.texture, surface.Width(), surface.Height()};
}

// Swaps the GL records of two surfaces, so each surface takes over the other's texture and
// framebuffer.
void GlBackEnd::Exchange(IDirectDrawSurface7& first, IDirectDrawSurface7& second)
{
    std::lock_guard<std::recursive_mutex> guard(surfacesLock);
    // Removes and returns a surface's record; a surface not in the map gives nullopt and receives
    // nothing below.
    auto take = [this](IDirectDrawSurface7& surface) {
        std::optional<GlSurface> held;
        if (auto found = surfaces.find(&surface); found != surfaces.end()) {
            held = found->second;
            surfaces.erase(found);
        }
        return held;
    };
    std::optional<GlSurface> firstHeld = take(first);
    std::optional<GlSurface> secondHeld = take(second);
    // Each memory's change count stays with its surface: a picture that is not the newer one is sent again
    // before the next draw into it.
    auto give = [this](IDirectDrawSurface7& surface, std::optional<GlSurface>& held) {
        if (!held) {
            return;
        }
        if (!surface.HeldNewer()) {
            held->uploaded.reset();
        }
        surfaces[&surface] = *held;
    };
    // Crossed over: first takes second's record and second takes first's.
    give(first, secondHeld);
    give(second, firstHeld);
}

// Returns a texture of the source's memory as opaque BGRA, keyed where given, kept separately from
// the framebuffer texture and rebuilt only when it is stale.
uint32_t GlBackEnd::KeptCopy(IDirectDrawSurface7& source, const DDCOLORKEY* key)
{
    GlSurface& held = Adopt(source);
    std::optional<std::pair<uint32_t, uint32_t>> keyRange;
    if (key) {
        keyRange = std::pair(key->low, key->high);
    }
    // Reused only when the memory change count, the key range and the palette pointer all match
    // the last build; a different key range, such as 0x10 to 0x20 after a blit with none, forces a
    // rebuild.
    if (held.copy != 0 && held.copied == source.MemoryChanges() && held.copyKey == keyRange &&
        held.copyPalette == source.Palette()) {
        return held.copy;
    }
    // The copy's name is made once and reused at each rebuild; the destructor and DeleteForgotten
    // delete it with the others.
    if (held.copy == 0) {
        gl->glGenTextures(1, &held.copy);
    }
    std::vector<uint32_t> texels = KeyedTexels(source, key);
    gl->glBindTexture(GL_TEXTURE_2D, held.copy);
    gl->glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gl->glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    gl->glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, source.Width(), source.Height(), 0, GL_BGRA,
                     GL_UNSIGNED_INT_8_8_8_8_REV, texels.data());
    PixelTraffic::Note(PixelTraffic::Transfer::BlitUpload, PictureBytes(source.Width(), source.Height(), 4));
    held.copied = source.MemoryChanges();
    held.copyKey = keyRange;
    held.copyPalette = source.Palette();
    return held.copy;
}

// Draws the from rectangle of the bound texture over dest as one textured quad, without blending
// or culling.
void GlBackEnd::DrawQuad(IDirectDrawSurface7& target, const RECT& dest, const RECT& from, int sourceWidth,
                         int sourceHeight, bool keyed)
{
    // Filters and wrap are set on whatever texture is bound; ApplyStates sets them again for every
    // textured draw, so these values do not carry over.
    gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    gl->glUseProgram(program);
    gl->glUniform2f(targetSizeLocation, float(target.Width()), float(target.Height()));
    gl->glUniform1i(texturedLocation, 1);
    gl->glUniform1i(alphaModulateLocation, 0);
    gl->glUniform1i(keyedLocation, keyed ? 1 : 0);
    gl->glDisable(GL_BLEND);
    gl->glDisable(GL_CULL_FACE);
    // Texture coordinates are divided by the source size: from.left 64 in a 256-wide source gives
    // u 0.25.
    auto corner = [sourceWidth, sourceHeight](int x, int y, int u, int v) {
        D3DTLVERTEX vertex;
        // The half pixel taken off here is added back by the vertex shader, so a corner lands on a
        // pixel edge: x 0 maps to -1 and x equal to the width maps to 1.
        vertex.sx = float(x) - 0.5f;
        vertex.sy = float(y) - 0.5f;
        vertex.color = 0xFFFFFFFF;
        vertex.tu = float(u) / float(sourceWidth);
        vertex.tv = float(v) / float(sourceHeight);
        return vertex;
    };
    // Ordered top-left, bottom-left, top-right, bottom-right, which the triangle strip turns into
    // two triangles covering the rectangle.
    const D3DTLVERTEX quad[] = {
        corner(dest.left, dest.top, from.left, from.top), corner(dest.left, dest.bottom, from.left, from.bottom),
        corner(dest.right, dest.top, from.right, from.top), corner(dest.right, dest.bottom, from.right, from.bottom)};
    DrawVertices(GL_TRIANGLE_STRIP, quad, 4);
}

// Ends a scene by returning the context to the default framebuffer with blending and culling off
// and no vertex array or buffer bound.
void GlBackEnd::Finish()
{
    if (!Current()) {
        return;
    }
    gl->glBindFramebuffer(GL_FRAMEBUFFER, 0);
    gl->glDisable(GL_BLEND);
    gl->glDisable(GL_CULL_FACE);
    gl->glBindVertexArray(0);
    gl->glBindBuffer(GL_ARRAY_BUFFER, 0);
}

} // namespace Platform
