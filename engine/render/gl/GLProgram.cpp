/*
 * Builds the program that draws textured, coloured 2D vertices, for either GLSL ES or desktop
 * GLSL. build puts a dialect header, and for masks an ALPHA_TEST define, in front of shared shader
 * bodies, then compiles, links and looks up the uniforms. It stores the function table first
 * because compile and the destructor call GL through it, so that table and its context must
 * outlive the object.
 */
#include "engine/render/gl/GLProgram.h"

#include <string>

#include "engine/base/Log.h"

namespace engine {

namespace {

// GLSL ES needs a default float precision in fragment shaders. It is high
// where the GPU has it: medium precision (16-bit floats on some GPUs and in
// Mesa's software renderer) puts texture coordinates of a 1000-pixel picture
// half a texel off. GLSL 1.20 knows no precision qualifiers at all, so they
// are defined away there.
const char* const kHeaderES =
    "#version 100\n"
    "#ifdef GL_FRAGMENT_PRECISION_HIGH\n"
    "precision highp float;\n"
    "#else\n"
    "precision mediump float;\n"
    "#endif\n";
// #version must come before any other statement in a shader, so the header goes first and build
// adds its define after it.
const char* const kHeaderGL = "#version 120\n#define lowp\n#define mediump\n#define highp\n";

// u_projection holds a scale in xy and an offset in zw. To show x from 0 to 800, the scale is
// 2/800 and the offset -1: x = 600 lands at 0.5 in clip space.
const char* const kVertexBody = R"(
attribute vec2 a_position;
attribute vec4 a_color;
attribute vec2 a_texCoord;
uniform vec4 u_projection;
varying lowp vec4 v_color;
varying vec2 v_texCoord;
void main() {
    gl_Position = vec4(a_position * u_projection.xy + u_projection.zw, 0.0, 1.0);
    v_color = a_color;
    v_texCoord = a_texCoord;
}
)";

// An alpha equal to the threshold is dropped too: at 0.5, 0.5 goes and 0.6 stays. The discard
// matters for masks, since a fragment that is merely transparent would still update the stencil
// buffer.
const char* const kFragmentBody = R"(
varying lowp vec4 v_color;
varying vec2 v_texCoord;
uniform sampler2D u_texture;
#ifdef ALPHA_TEST
uniform float u_alphaThreshold;
#endif
void main() {
    vec4 color = texture2D(u_texture, v_texCoord) * v_color;
#ifdef ALPHA_TEST
    if (color.a <= u_alphaThreshold) discard;
#endif
    gl_FragColor = color;
}
)";

}  // namespace

GLProgram::~GLProgram() {
    if (gl_ && program_) gl_->glDeleteProgram(program_);
}

GLuint GLProgram::compile(GLenum type, const char* source) {
    GLuint shader = gl_->glCreateShader(type);
    if (!shader) return 0;
    gl_->glShaderSource(shader, 1, &source, nullptr);
    gl_->glCompileShader(shader);
    GLint ok = GL_FALSE;
    gl_->glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok != GL_TRUE) {
        char text[1024] = {};
        gl_->glGetShaderInfoLog(shader, sizeof text, nullptr, text);
        log("GLProgram: the %s shader does not compile: %s", type == GL_VERTEX_SHADER ? "vertex" : "fragment",
            text);
        gl_->glDeleteShader(shader);
        return 0;
    }
    return shader;
}

bool GLProgram::build(const GLFunctions& gl, bool es, bool alphaTest) {
    gl_ = &gl;
    const std::string header = es ? kHeaderES : kHeaderGL;
    const std::string vertexSource = header + kVertexBody;
    const std::string fragmentSource = header + (alphaTest ? "#define ALPHA_TEST 1\n" : "") + kFragmentBody;

    const GLuint vs = compile(GL_VERTEX_SHADER, vertexSource.c_str());
    const GLuint fs = compile(GL_FRAGMENT_SHADER, fragmentSource.c_str());
    // Checked only after both compiles, so one run logs the errors of both shaders.
    if (!vs || !fs) {
        if (vs) gl.glDeleteShader(vs);
        if (fs) gl.glDeleteShader(fs);
        return false;
    }
    program_ = gl.glCreateProgram();
    gl.glAttachShader(program_, vs);
    gl.glAttachShader(program_, fs);
    // Attribute slots take effect at the next link, so they are bound before glLinkProgram.
    gl.glBindAttribLocation(program_, kPositionSlot, "a_position");
    gl.glBindAttribLocation(program_, kColorSlot, "a_color");
    gl.glBindAttribLocation(program_, kTexCoordSlot, "a_texCoord");
    gl.glLinkProgram(program_);
    // Flagged for deletion; they go with the program.
    gl.glDeleteShader(vs);
    gl.glDeleteShader(fs);
    GLint ok = GL_FALSE;
    gl.glGetProgramiv(program_, GL_LINK_STATUS, &ok);
    if (ok != GL_TRUE) {
        char text[1024] = {};
        gl.glGetProgramInfoLog(program_, sizeof text, nullptr, text);
        log("GLProgram: the program does not link: %s", text);
        gl.glDeleteProgram(program_);
        // Zeroed so that the destructor does not delete the same name again.
        program_ = 0;
        return false;
    }
    projection_ = gl.glGetUniformLocation(program_, "u_projection");
    sampler_ = gl.glGetUniformLocation(program_, "u_texture");
    // Without the alpha test the uniform does not exist; GL ignores uniform writes to location -1.
    alphaThreshold_ = alphaTest ? gl.glGetUniformLocation(program_, "u_alphaThreshold") : -1;
    return true;
}

}  // namespace engine
