// Mesa's off-screen OpenGL under the leak checker: a context that draws a triangle and goes, as a GL test
// uses one, must leave no report once the process ends, though Mesa keeps blocks of its own past its
// contexts (the rule for its library lets them pass). Run with "own", the context object of ours, which
// is never deleted, must still be reported, although Mesa still holds its context as the current one.
#include "platform/GlProgram.h"
#include "platform/OffscreenGlContext.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

struct GlTable
{
#define OFFSCREEN_GL_LEAK_FUNCTIONS(X)                                                                                 \
    X(glAttachShader)                                                                                                  \
    X(glBindVertexArray)                                                                                               \
    X(glCompileShader)                                                                                                 \
    X(glCreateProgram)                                                                                                 \
    X(glCreateShader)                                                                                                  \
    X(glDeleteProgram)                                                                                                 \
    X(glDeleteShader)                                                                                                  \
    X(glDeleteVertexArrays)                                                                                            \
    X(glDrawArrays)                                                                                                    \
    X(glFinish)                                                                                                        \
    X(glGenVertexArrays)                                                                                               \
    X(glGetProgramiv)                                                                                                  \
    X(glGetShaderiv)                                                                                                   \
    X(glLinkProgram)                                                                                                   \
    X(glShaderSource)                                                                                                  \
    X(glUseProgram)
#define OFFSCREEN_GL_LEAK_MEMBER(name) decltype(&::name) name;
    OFFSCREEN_GL_LEAK_FUNCTIONS(OFFSCREEN_GL_LEAK_MEMBER)

    explicit GlTable(Platform::OffscreenGlContext& context)
    {
#define OFFSCREEN_GL_LEAK_LOAD(name) name = reinterpret_cast<decltype(&::name)>(context.ProcAddress(#name));
        OFFSCREEN_GL_LEAK_FUNCTIONS(OFFSCREEN_GL_LEAK_LOAD)
    }
};

constexpr const char* kVertexShader = R"(#version 330 core
void main() { gl_Position = vec4(float(gl_VertexID % 2) * 2.0 - 1.0, float(gl_VertexID / 2) * 2.0 - 1.0, 0.0, 1.0); }
)";
constexpr const char* kFragmentShader = R"(#version 330 core
out vec4 colour;
void main() { colour = vec4(1.0, 0.5, 0.25, 1.0); }
)";

// Mesa compiles the shaders' variants for the draw and rasterizes it on its own threads.
bool DrawTriangle(Platform::OffscreenGlContext& context)
{
    const GlTable gl(context);
    GLuint program = Platform::LinkProgram(gl, kVertexShader, kFragmentShader);
    if (program == 0) {
        return false;
    }
    GLuint vertexArray = 0;
    gl.glGenVertexArrays(1, &vertexArray);
    gl.glBindVertexArray(vertexArray);
    gl.glUseProgram(program);
    gl.glDrawArrays(GL_TRIANGLES, 0, 3);
    gl.glFinish();
    gl.glDeleteVertexArrays(1, &vertexArray);
    gl.glDeleteProgram(program);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    // As in the GL tests: nothing in the user's cache folder.
    setenv("MESA_SHADER_CACHE_DISABLE", "true", 1);
    std::unique_ptr<Platform::OffscreenGlContext> context = Platform::OffscreenGlContext::Create();
    if (!context || !DrawTriangle(*context)) {
        std::fprintf(stderr, "Mesa gives no off-screen OpenGL 3.3 context that draws\n");
        return 1;
    }
    if (argc > 1 && std::strcmp(argv[1], "own") == 0) {
        context.release();
    }
    return 0;
}
