// The tables of OpenGL entry points the back ends call through. Each back end names the functions it uses
// in a list macro, X(glBindTexture) X(glTexImage2D) ...; a table made from the list has one member per
// name, of the type its declaration in GL/glext.h gives, and a Load that looks each one up in a context.
#pragma once

#include "platform/GlDevice.h"

#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>

#define PLATFORM_GL_FUNCTION_MEMBER(name) decltype(&::name) name = nullptr;
#define PLATFORM_GL_FUNCTION_LOAD(name)                                                                                \
    name = reinterpret_cast<decltype(name)>(context.ProcAddress(#name));                                               \
    complete = complete && name != nullptr;

// The members of the list, and Load (context), false when the context lacks any of them.
#define PLATFORM_GL_FUNCTION_TABLE(LIST)                                                                               \
    LIST(PLATFORM_GL_FUNCTION_MEMBER)                                                                                  \
    bool Load(::Platform::GlContext& context)                                                                          \
    {                                                                                                                  \
        bool complete = true;                                                                                          \
        LIST(PLATFORM_GL_FUNCTION_LOAD)                                                                                \
        return complete;                                                                                               \
    }
