#pragma once

#include "platform/engine/render/device/draw_list.h"

namespace kestrum {

/// One variant of the sprite shader, holding only the code that its draw states need.
class SpriteProgram {
public:
    static constexpr int mainUnit = 0, maskUnit = 1;
    enum Attribute { Pixel, Uv, Uv1, VertexColor };

    /// States with the same variant, and the same shader text in their materials, share a program.
    static unsigned variantOf(const DrawState& state);

    /// A text that does not compile is logged, and the program then draws nothing.
    explicit SpriteProgram(const DrawState& state);
    SpriteProgram(const SpriteProgram&) = delete;
    ~SpriteProgram();

    /// Makes it current with the state's values; false when it is broken.
    bool use(const DrawState& state, Vector2 targetSize) const;

private:
    struct Property {
        std::string name;
        int location;
        bool isVector;
    };
    void findUniforms();

    unsigned name_ = 0;
    int pixelScale_, gain_, lift_, disintegration_, maskUv_, maskToU_, maskToV_;
    std::vector<Property> properties_;
};

} // namespace kestrum
