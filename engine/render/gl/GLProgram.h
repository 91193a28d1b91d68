#pragma once
// The renderer's shader program: position, colour and texture coordinates in,
// the texture tinted by the vertex colour out. The alpha-test variant discards
// fragments whose alpha is at or below u_alphaThreshold (used while a clip
// mask is drawn). Sources are GLSL ES 1.00 or GLSL 1.20, chosen by the kind
// of context. Main (GL) thread only; the program dies with its object.

#include "engine/render/gl/GLFunctions.h"

namespace engine {

class GLProgram {
public:
    // Fixed attribute slots, bound before linking.
    static constexpr GLuint kPositionSlot = 0;
    static constexpr GLuint kColorSlot = 1;
    static constexpr GLuint kTexCoordSlot = 2;

    GLProgram() = default;
    ~GLProgram();
    GLProgram(const GLProgram&) = delete;
    GLProgram& operator=(const GLProgram&) = delete;

    // Compiles and links; false (with the compiler's log) on failure.
    bool build(const GLFunctions& gl, bool es, bool alphaTest);

    GLuint name() const { return program_; }
    // Uniform locations: projection (scale x, scale y, offset x, offset y),
    // sampler, alpha threshold (-1 when the variant has no alpha test).
    GLint projection() const { return projection_; }
    GLint sampler() const { return sampler_; }
    GLint alphaThreshold() const { return alphaThreshold_; }

private:
    GLuint compile(GLenum type, const char* source);

    const GLFunctions* gl_ = nullptr;
    GLuint program_ = 0;
    GLint projection_ = -1;
    GLint sampler_ = -1;
    GLint alphaThreshold_ = -1;
};

}  // namespace engine
