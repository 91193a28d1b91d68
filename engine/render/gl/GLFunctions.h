/*
 * Turns one list of GL functions into a table of typed pointers. VIDUV_GL_FUNCTIONS applies the
 * macro it is given to each pair of type and name: the struct passes one that declares a member,
 * and load passes one that fetches the pointer for that member. A new function therefore needs one
 * new entry in the list and nothing else here. The pointers start out null, so load has to return
 * true before code calls through the table. GLProgram then makes its GL calls through a table
 * handed to it by reference.
 */
#pragma once
// The GL entry points the GL renderer uses, loaded at run time through the
// platform's proc-address function (SDL_GL_GetProcAddress on the desktop), so
// nothing links against a GL library. The subset is common to OpenGL ES 2.0
// and desktop OpenGL 2.1. Valid while the context they were loaded from lives;
// main (GL) thread only.

#define GL_GLES_PROTOTYPES 0
#include <GLES2/gl2.h>

namespace engine {

// X(type, name): one entry per function, its PFN type and its GL name.
#define VIDUV_GL_FUNCTIONS(X)                                                  \
    X(PFNGLACTIVETEXTUREPROC, glActiveTexture)                                 \
    X(PFNGLATTACHSHADERPROC, glAttachShader)                                   \
    X(PFNGLBINDATTRIBLOCATIONPROC, glBindAttribLocation)                       \
    X(PFNGLBINDBUFFERPROC, glBindBuffer)                                       \
    X(PFNGLBINDTEXTUREPROC, glBindTexture)                                     \
    X(PFNGLBLENDFUNCSEPARATEPROC, glBlendFuncSeparate)                         \
    X(PFNGLBUFFERDATAPROC, glBufferData)                                       \
    X(PFNGLBUFFERSUBDATAPROC, glBufferSubData)                                 \
    X(PFNGLCLEARPROC, glClear)                                                 \
    X(PFNGLCLEARCOLORPROC, glClearColor)                                       \
    X(PFNGLCLEARSTENCILPROC, glClearStencil)                                   \
    X(PFNGLCOLORMASKPROC, glColorMask)                                         \
    X(PFNGLCOMPILESHADERPROC, glCompileShader)                                 \
    X(PFNGLCREATEPROGRAMPROC, glCreateProgram)                                 \
    X(PFNGLCREATESHADERPROC, glCreateShader)                                   \
    X(PFNGLDELETEBUFFERSPROC, glDeleteBuffers)                                 \
    X(PFNGLDELETEPROGRAMPROC, glDeleteProgram)                                 \
    X(PFNGLDELETESHADERPROC, glDeleteShader)                                   \
    X(PFNGLDELETETEXTURESPROC, glDeleteTextures)                               \
    X(PFNGLDISABLEPROC, glDisable)                                             \
    X(PFNGLDRAWELEMENTSPROC, glDrawElements)                                   \
    X(PFNGLENABLEPROC, glEnable)                                               \
    X(PFNGLENABLEVERTEXATTRIBARRAYPROC, glEnableVertexAttribArray)             \
    X(PFNGLFINISHPROC, glFinish)                                               \
    X(PFNGLGENBUFFERSPROC, glGenBuffers)                                       \
    X(PFNGLGENTEXTURESPROC, glGenTextures)                                     \
    X(PFNGLGETERRORPROC, glGetError)                                           \
    X(PFNGLGETINTEGERVPROC, glGetIntegerv)                                     \
    X(PFNGLGETPROGRAMINFOLOGPROC, glGetProgramInfoLog)                         \
    X(PFNGLGETPROGRAMIVPROC, glGetProgramiv)                                   \
    X(PFNGLGETSHADERINFOLOGPROC, glGetShaderInfoLog)                           \
    X(PFNGLGETSHADERIVPROC, glGetShaderiv)                                     \
    X(PFNGLGETSTRINGPROC, glGetString)                                         \
    X(PFNGLGETUNIFORMLOCATIONPROC, glGetUniformLocation)                       \
    X(PFNGLLINKPROGRAMPROC, glLinkProgram)                                     \
    X(PFNGLPIXELSTOREIPROC, glPixelStorei)                                     \
    X(PFNGLREADPIXELSPROC, glReadPixels)                                       \
    X(PFNGLSCISSORPROC, glScissor)                                             \
    X(PFNGLSHADERSOURCEPROC, glShaderSource)                                   \
    X(PFNGLSTENCILFUNCPROC, glStencilFunc)                                     \
    X(PFNGLSTENCILMASKPROC, glStencilMask)                                     \
    X(PFNGLSTENCILOPPROC, glStencilOp)                                         \
    X(PFNGLTEXIMAGE2DPROC, glTexImage2D)                                       \
    X(PFNGLTEXPARAMETERIPROC, glTexParameteri)                                 \
    X(PFNGLTEXSUBIMAGE2DPROC, glTexSubImage2D)                                 \
    X(PFNGLUNIFORM1FPROC, glUniform1f)                                         \
    X(PFNGLUNIFORM1IPROC, glUniform1i)                                         \
    X(PFNGLUNIFORM4FPROC, glUniform4f)                                         \
    X(PFNGLUSEPROGRAMPROC, glUseProgram)                                       \
    X(PFNGLVERTEXATTRIBPOINTERPROC, glVertexAttribPointer)                     \
    X(PFNGLVIEWPORTPROC, glViewport)

// Each GL function becomes a member of the same name, so a call reads gl.glClear(mask) and goes
// through this table's pointer. Copying the table copies the pointers without loading anything.
// GLProgram keeps the address of the table it was built with and uses it again in its destructor,
// so a table must outlive such programs and stay where it is.
struct GLFunctions {
    using ProcLoader = void* (*)(const char* name);

// The entry X(PFNGLCLEARPROC, glClear) becomes "PFNGLCLEARPROC glClear = nullptr;". The semicolon
// belongs to this macro because the list puts nothing between its entries. The null default lets a
// table exist before there is a GL context.
#define VIDUV_GL_MEMBER(type, name) type name = nullptr;
    // Declares the members in list order. The list macro stays defined after this, unlike the
    // helper, because load expands it again.
    VIDUV_GL_FUNCTIONS(VIDUV_GL_MEMBER)
#undef VIDUV_GL_MEMBER

    // Loads every entry point from the current context. False (with a log
    // line naming the first missing one) when any is absent.
    bool load(ProcLoader loader);
};

}  // namespace engine
