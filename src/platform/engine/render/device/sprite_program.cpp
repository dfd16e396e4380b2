/*
 * Builds the GLSL text for one combination of sprite features, compiles it and feeds it the values
 * of each draw. A draw state is reduced to feature bits, and each set bit becomes a `#define` that
 * switches on a part of the fragment shader. Construction compiles, links and then looks up the
 * uniforms. `use` relies on those locations and on a copy of the values last sent, so that it
 * sends the fixed uniforms only when they differ.
 */
#include "platform/engine/render/device/sprite_program.h"

#include <cstring>

#include <GLES3/gl3.h>

#include "platform/engine/system/debug.h"

namespace kestrum {
namespace {

// The index here is the bit number in `variantOf`, so both must change together.
constexpr const char* featureNames[] = {"TEXTURED", "GRADED", "DISINTEGRATES", "MASKED", "OWN_SHADE", "DISTANCE_FIELD"};

// The locations match the `Attribute` enum. With `uPixelScale` at 2 / size, pixel 0 lands on -1
// and pixel 960 of a 1920 wide target on 0. `vMask` is the pixel in the mask's own 0 to 1 square.
constexpr const char* vertexSource = R"(
layout(location = 0) in vec2 aPixel;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec2 aUv1;
layout(location = 3) in vec4 aColor;
uniform vec2 uPixelScale;
uniform vec3 uMaskToU, uMaskToV;
out vec2 vUv, vUv1, vMask;
out vec4 vColor;

void main() {
    gl_Position = vec4(aPixel * uPixelScale - 1.0, 0.0, 1.0);
    vUv = aUv;
    vUv1 = aUv1;
    vColor = aColor;
    vMask = vec2(dot(uMaskToU, vec3(aPixel, 1.0)), dot(uMaskToV, vec3(aPixel, 1.0)));
}
)";

// Colours carry premultiplied alpha, which is why the lift is scaled by `color.a` and the
// dissolving edge fades to `vec3(color.a)`, white at that alpha. For example, noise 0.6 with
// `uDisintegration` (0.5, 0.2) gives `intact` 0.5, half way to white; at 0 or below the pixel
// vanishes. The mask comes last and cuts whatever lies outside its square. `shade` is only
// declared here: its body is the material's text, appended after this one.
constexpr const char* fragmentSource = R"(
uniform sampler2D mainTexture, uMaskTexture;
uniform vec3 uGain, uLift;
uniform vec2 uDisintegration;
uniform vec4 uMaskUv;
in vec2 vUv, vUv1, vMask;
in vec4 vColor;
out vec4 result;
vec4 shade(vec2 uv, vec2 uv1, vec4 color);

void main() {
#if defined(OWN_SHADE)
    vec4 color = shade(vUv, vUv1, vColor);
#elif defined(DISTANCE_FIELD)
    // The field falls by 0.05 a texel; the edge is spread over one pixel.
    float fall = 0.05 * length(dFdx(vUv)) * float(textureSize(mainTexture, 0).x);
    vec4 color = vColor * clamp((texture(mainTexture, vUv).a - vUv1.x) / fall + 0.5, 0.0, 1.0);
#elif defined(TEXTURED)
    vec4 color = texture(mainTexture, vUv) * vColor;
#else
    vec4 color = vColor;
#endif
#ifdef GRADED
    color.rgb = color.rgb * uGain + color.a * uLift;
#endif
#ifdef DISINTEGRATES
    vec2 cell = floor(vUv1 * 14.0);
    float grain = fract(52.98 * fract(dot(cell * cell, vec2(0.0671, 0.0583)) + cell.x * cell.y * 0.013));
    float noise = 0.6 * grain + 0.4 * (1.0 - clamp(vUv1.y, 0.0, 1.0));
    float intact = (noise - uDisintegration.x) / uDisintegration.y;
    color.rgb = mix(vec3(color.a), color.rgb, clamp(intact, 0.0, 1.0));
    color *= float(intact > 0.0);
#endif
#ifdef MASKED
    vec2 inside = clamp(vMask, 0.0, 1.0);
    color *= texture(uMaskTexture, uMaskUv.xy + inside * uMaskUv.zw).a * float(inside == vMask);
#endif
    result = color;
}
)";

void attach(GLuint program, GLenum stage, const std::string& source) {
    const GLuint shader = glCreateShader(stage);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint compiled = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    if (!compiled) {
        char problem[1024] = "";
        glGetShaderInfoLog(shader, sizeof problem, nullptr, problem);
        Debug::logError(format("A shader does not compile: {0}", problem));
    }
    // Attached even when it did not compile: linking then fails, and the constructor handles that
    // one case. The deletion takes effect only once the program that holds the shader goes.
    glAttachShader(program, shader);
    glDeleteShader(shader);
}

} // namespace

// A textured, masked state without the other features gives 1 | 8 = 9.
unsigned SpriteProgram::variantOf(const DrawState& state) {
    return (state.texture != nullptr) | state.grades << 1 | state.disintegrates << 2 |
           (state.mask.texture != nullptr) << 3 | (state.material != nullptr) << 4 | state.distanceField << 5;
}

SpriteProgram::SpriteProgram(const DrawState& state) : name_(glCreateProgram()) {
    // `#version` has to come before everything else in the text, so the sources themselves leave
    // it out.
    std::string prelude = "#version 300 es\nprecision highp float;\n";
    for (size_t i = 0; i < std::size(featureNames); ++i) {
        if (variantOf(state) >> i & 1) prelude += format("#define {0}\n", featureNames[i]);
    }
    attach(name_, GL_VERTEX_SHADER, prelude + vertexSource);
    attach(name_, GL_FRAGMENT_SHADER,
           prelude + fragmentSource + (state.material ? "#line 1\n" + state.material->shader : ""));
    glLinkProgram(name_);
    GLint linked = 0;
    glGetProgramiv(name_, GL_LINK_STATUS, &linked);
    if (linked) {
        findUniforms();
        return;
    }
    Debug::logError(format("The shader of '{0}' can't be used.", state.material ? state.material->name() : "sprites"));
    // A zero name marks the program as broken: `use` returns false on it, and the destructor's
    // delete of 0 is ignored by OpenGL.
    glDeleteProgram(std::exchange(name_, 0));
}

SpriteProgram::~SpriteProgram() { glDeleteProgram(name_); }

void SpriteProgram::findUniforms() {
    const auto locate = [this](const char* uniform) { return glGetUniformLocation(name_, uniform); };
    // `glUniform1i` writes to the current program, so this one is made current first, and stays so
    // afterwards. The sampler units are kept by the program and need setting only once. Uniforms
    // that the variant lacks get location -1, which the `glUniform` calls ignore.
    glUseProgram(name_);
    glUniform1i(locate("mainTexture"), mainUnit);
    glUniform1i(locate("uMaskTexture"), maskUnit);
    pixelScale_ = locate("uPixelScale");
    gain_ = locate("uGain");
    lift_ = locate("uLift");
    disintegration_ = locate("uDisintegration");
    maskUv_ = locate("uMaskUv");
    maskToU_ = locate("uMaskToU");
    maskToV_ = locate("uMaskToV");

    GLint count = 0;
    glGetProgramiv(name_, GL_ACTIVE_UNIFORMS, &count);
    for (GLint i = 0; i < count; ++i) {
        char uniform[128] = "";
        GLint size = 0;
        GLenum type = 0;
        glGetActiveUniform(name_, i, sizeof uniform, nullptr, &size, &type, uniform);
        // Material properties are told apart by type alone: the built-in uniforms are samplers,
        // `vec2` or `vec3`, except the `vec4` `uMaskUv`. A new built-in `float` or `vec4` has to
        // be excluded here too.
        const bool isProperty = (type == GL_FLOAT || type == GL_FLOAT_VEC4) && locate(uniform) != maskUv_;
        if (isProperty) properties_.push_back({uniform, locate(uniform), type == GL_FLOAT_VEC4});
    }
}

bool SpriteProgram::use(const DrawState& state, Vector2 targetSize, bool isCurrent) const {
    if (name_ == 0) return false;
    if (!isCurrent) glUseProgram(name_);
    const auto& mask = state.mask;
    const Values values{{2 / targetSize.x, 2 / targetSize.y},
                        {state.gain.x, state.gain.y, state.gain.z},
                        {state.lift.x, state.lift.y, state.lift.z},
                        {state.disintegration.x, state.disintegration.y},
                        {mask.uv.x, mask.uv.y, mask.uv.width, mask.uv.height},
                        {mask.toU.x, mask.toU.y, mask.toU.z},
                        {mask.toV.x, mask.toV.y, mask.toV.z}};
    // Compared bit for bit: a value that is only close is still sent.
    const auto changed = [&](const auto& member) {
        // The member's offset in `values` finds its counterpart in `given_`. A program keeps its
        // uniforms while others are current, so the comparison holds whatever `isCurrent` says.
        const auto offset = reinterpret_cast<const char*>(&member) - reinterpret_cast<const char*>(&values);
        return given_.isNone() ||
               std::memcmp(reinterpret_cast<const char*>(&given_.get()) + offset, &member, sizeof member) != 0;
    };
    if (changed(values.pixelScale)) glUniform2fv(pixelScale_, 1, values.pixelScale);
    if (changed(values.gain)) glUniform3fv(gain_, 1, values.gain);
    if (changed(values.lift)) glUniform3fv(lift_, 1, values.lift);
    if (changed(values.disintegration)) glUniform2fv(disintegration_, 1, values.disintegration);
    if (changed(values.maskUv)) glUniform4fv(maskUv_, 1, values.maskUv);
    if (changed(values.maskToU)) glUniform3fv(maskToU_, 1, values.maskToU);
    if (changed(values.maskToV)) glUniform3fv(maskToV_, 1, values.maskToV);
    given_ = some(values);
    // Sent on every use, without comparison. The material's own value goes before the global one,
    // and a `float` takes the x component.
    for (const auto& [name, location, isVector] : properties_) {
        const auto& source =
            state.material->hasProperty(name) ? *state.material : std::as_const(globalShaderProperties());
        const auto [x, y, z, w] = source.getVector(name);
        isVector ? glUniform4f(location, x, y, z, w) : glUniform1f(location, x);
    }
    return true;
}

} // namespace kestrum
