// Mesa's software renderer (OSMesa, llvmpipe) drawing on one thread, as ours draws, into a framebuffer
// object of the layout asked for, with a projection of whole pixels whose first row is the first in
// memory, as our images lie. OSMesa's own buffer is left alone: drawn into, it would be copied out to
// the caller's memory at every glFinish, a whole-screen copy no frame of ours makes.
#pragma once

#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/osmesa.h>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

class MesaContext
{
public:
    // format and type as OSMesa takes them (OSMESA_BGRA with GL_UNSIGNED_BYTE gives our 32-bit words,
    // OSMESA_RGB_565 with GL_UNSIGNED_SHORT_5_6_5 the 5-6-5 ones).
    MesaContext(int width, int height, GLenum format, GLenum type)
        : width(width), height(height), type(type), unused(std::size_t(width) * std::size_t(height))
    {
        // One thread, as ours; the caller's environment wins.
        setenv("LP_NUM_THREADS", "0", 0);
        context = OSMesaCreateContextExt(format, 0, 0, 0, nullptr);
        if (context == nullptr || !OSMesaMakeCurrent(context, unused.data(), type, width, height) || !MakeTarget()) {
            return;
        }
        glViewport(0, 0, width, height);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(0, width, 0, height, -1, 1);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_DITHER);
        ready = true;
    }
    ~MesaContext()
    {
        if (context != nullptr) {
            OSMesaDestroyContext(context);
        }
    }
    MesaContext(const MesaContext&) = delete;
    MesaContext& operator=(const MesaContext&) = delete;

    bool Ready() const { return ready; }
    std::string Name() const { return reinterpret_cast<const char*>(glGetString(GL_RENDERER)); }

    // The target's pixels replaced by ours (32-bit words), finished before it returns.
    void Rewrite(const std::vector<uint32_t>& pixels) const
    {
        glBindTexture(GL_TEXTURE_2D, target);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, GL_BGRA, GL_UNSIGNED_BYTE, pixels.data());
        glFinish();
    }

private:
    bool MakeTarget()
    {
        auto genFramebuffers = reinterpret_cast<PFNGLGENFRAMEBUFFERSPROC>(OSMesaGetProcAddress("glGenFramebuffers"));
        auto bindFramebuffer = reinterpret_cast<PFNGLBINDFRAMEBUFFERPROC>(OSMesaGetProcAddress("glBindFramebuffer"));
        auto framebufferTexture =
            reinterpret_cast<PFNGLFRAMEBUFFERTEXTURE2DPROC>(OSMesaGetProcAddress("glFramebufferTexture2D"));
        auto checkFramebuffer =
            reinterpret_cast<PFNGLCHECKFRAMEBUFFERSTATUSPROC>(OSMesaGetProcAddress("glCheckFramebufferStatus"));
        if (!genFramebuffers || !bindFramebuffer || !framebufferTexture || !checkFramebuffer) {
            return false;
        }
        const bool words = type == GL_UNSIGNED_BYTE;
        glGenTextures(1, &target);
        glBindTexture(GL_TEXTURE_2D, target);
        glTexImage2D(GL_TEXTURE_2D, 0, words ? GL_RGBA8 : GL_RGB565, width, height, 0, words ? GL_BGRA : GL_RGB, type,
                     nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glBindTexture(GL_TEXTURE_2D, 0);
        GLuint framebuffer = 0;
        genFramebuffers(1, &framebuffer);
        bindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        framebufferTexture(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target, 0);
        return checkFramebuffer(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    }

    int width;
    int height;
    GLenum type;
    // OSMesa wants a buffer to be made current on; nothing is drawn into it.
    std::vector<uint32_t> unused;
    OSMesaContext context = nullptr;
    GLuint target = 0;
    bool ready = false;
};
