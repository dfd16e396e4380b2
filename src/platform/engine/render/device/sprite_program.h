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

    /// Makes it current with the state's values; false when it is broken. `isCurrent` tells that it is current
    /// already, and then only the values that differ from those it was last given are set.
    bool use(const DrawState& state, Vector2 targetSize, bool isCurrent) const;

private:
    struct Property {
        std::string name;
        int location;
        bool isVector;
    };
    void findUniforms();

    /// The uniforms that every state sets.
    struct Values {
        float pixelScale[2], gain[3], lift[3], disintegration[2], maskUv[4], maskToU[3], maskToV[3];
    };

    unsigned name_ = 0;
    int pixelScale_, gain_, lift_, disintegration_, maskUv_, maskToU_, maskToV_;
    std::vector<Property> properties_;
    /// As last given; none until the first use.
    mutable Option<Values> given_;
};

} // namespace kestrum
