/*
 * Stores shader values by name, for single materials and for one global set, and caches the ones
 * that `resolved` hands out. The setters here raise `version_`, by which `resolved` tells whether
 * its cache is stale, so a new way to change a value must raise it too.
 */
#include "platform/engine/render/assets/material.h"

#include <algorithm>

#include "platform/engine/loop/frame_loop.h"

namespace kestrum {
namespace {

constexpr float defaultDisintegrateSize = 0.15f;

template <class Map, class Value>
void assign(Map& map, std::string_view name, const Value& value) {
    // An entry that exists is overwritten below, which `emplace` alone would not do.
    auto found = map.find(name);
    if (found == map.end()) found = map.emplace(name, value).first;
    found->second = value;
}

} // namespace

Color ShaderProperties::getColor(std::string_view name) const {
    const auto [r, g, b, a] = getVector(name);
    return {r, g, b, a};
}

// An unset name is no error: it reads as a default vector, and `getColor` passes that on as a
// colour.
Vector4 ShaderProperties::getVector(std::string_view name) const {
    const auto found = vectors_.find(name);
    return found == vectors_.end() ? Vector4() : found->second;
}

Handle<Texture> ShaderProperties::getTexture(std::string_view name) const {
    const auto found = textures_.find(name);
    return found == textures_.end() ? nullptr : found->second;
}

bool ShaderProperties::isKeywordEnabled(std::string_view keyword) const {
    return std::ranges::find(keywords_, keyword) != keywords_.end();
}

void ShaderProperties::setVector(std::string_view name, Vector4 value) {
    assign(vectors_, name, value);
    ++version_;
}

void ShaderProperties::setTexture(std::string_view name, Handle<Texture> texture) {
    assign(textures_, name, texture);
    ++version_;
}

void ShaderProperties::enableKeyword(std::string_view keyword) {
    // Keeps each keyword once. The version rises even if it was there already, which costs at most
    // a needless refresh.
    if (!isKeywordEnabled(keyword)) keywords_.emplace_back(keyword);
    ++version_;
}

void ShaderProperties::disableKeyword(std::string_view keyword) {
    std::erase(keywords_, keyword);
    ++version_;
}

ShaderProperties& globalShaderProperties() {
    static auto& instance = []() -> ShaderProperties& {
        // Assigns in place, so references handed out earlier stay valid after a reset.
        FrameLoop::onReset().add([] { globalShaderProperties() = {}; });
        return *new ShaderProperties;
    }();
    return instance;
}

Material::Material() {
    setColor(Color::white);
    setFloat(ShaderNames::disintegrateSize, defaultDisintegrateSize);
}

Handle<Material> Material::copyOf(Handle<Material> original) {
    // A null original yields a new material with the constructor's defaults.
    const auto copy = create<Material>();
    if (!original) return copy;
    copy->setName(original->name());
    // Replaces the whole set of named values, the constructor's defaults included; the members
    // below lie outside it and are copied one by one, so a new one needs its own line.
    static_cast<ShaderProperties&>(*copy) = *original;
    copy->mainTexture = original->mainTexture;
    copy->mainTextureOffset = original->mainTextureOffset;
    copy->mainTextureScale = original->mainTextureScale;
    copy->blend = original->blend;
    copy->receivesFog = original->receivesFog;
    copy->shader = original->shader;
    return copy;
}

void Material::onLoaded() {
    // Passes the loaded fields through the setters, as the getters don't read them.
    setColor(color_);
    for (const auto& [name, value] : floats_) setFloat(name, value);
    for (const auto& [name, value] : colors_) setColor(name, value);
}

const Material::Resolved& Material::resolved() const {
    // Compares and updates in one step: with versions 5 and 7 it stores 7 and refreshes, and the
    // next call returns the cache at once. The returned reference shows new values after a later
    // refresh.
    if (std::exchange(resolvedVersion_, version_) != version_) {
        using namespace ShaderNames;
        resolved_ = {getColor(tint),
                     getColor(colorLerp),
                     getColor(overlay),
                     isKeywordEnabled(disintegrateKeyword),
                     getFloat(disintegrateValue),
                     getFloat(disintegrateSize)};
    }
    return resolved_;
}

} // namespace kestrum
