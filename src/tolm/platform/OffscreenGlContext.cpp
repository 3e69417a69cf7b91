/*
 * Creates an OSMesa context for a 3.3 core profile with RGBA colour and no depth buffer, and makes
 * it current at once on a one-pixel buffer so that GL calls have a context. The object owns the
 * context and destroys it when it goes. Entry points are looked up through Mesa's global lookup by
 * name.
 */
#include "platform/OffscreenGlContext.h"

#include <GL/osmesa.h>

namespace Platform {

std::unique_ptr<OffscreenGlContext> OffscreenGlContext::Create()
{
    // Key and value pairs, ended by a zero. There are no depth bits because all drawing goes into
    // framebuffers.
    const int attributes[] = {OSMESA_FORMAT,
                              OSMESA_RGBA,
                              OSMESA_DEPTH_BITS,
                              0,
                              OSMESA_PROFILE,
                              OSMESA_CORE_PROFILE,
                              OSMESA_CONTEXT_MAJOR_VERSION,
                              3,
                              OSMESA_CONTEXT_MINOR_VERSION,
                              3,
                              0};
    OSMesaContext context = OSMesaCreateContextAttribs(attributes, nullptr);
    if (!context) {
        return nullptr;
    }
    // From here on the object owns the context, so a failed MakeCurrent below still destroys it
    // through the destructor.
    std::unique_ptr<OffscreenGlContext> made(new OffscreenGlContext(context));
    if (!made->MakeCurrent()) {
        return nullptr;
    }
    return made;
}

OffscreenGlContext::~OffscreenGlContext()
{
    OSMesaDestroyContext(static_cast<OSMesaContext>(context));
}

bool OffscreenGlContext::MakeCurrent()
{
    // Binds the context to the single pixel as unsigned bytes, 1 by 1.
    return OSMesaMakeCurrent(static_cast<OSMesaContext>(context), pixel.get(), GL_UNSIGNED_BYTE, 1, 1) == GL_TRUE;
}

void* OffscreenGlContext::ProcAddress(const char* name)
{
    return reinterpret_cast<void*>(OSMesaGetProcAddress(name));
}

} // namespace Platform
