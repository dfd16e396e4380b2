#pragma once

#include "platform/engine/scene/object.h"

namespace kestrum {

/// An object outside the scenes that may come from a file. A data asset derives from it and lists its fields.
class Asset : public Object {
public:
    /// The path it was loaded from, without extension; empty for one made by code or written inside another file.
    const std::string& assetPath() const { return assetPath_; }

    /// Another asset that the same path may stand for, as a picture stands for its sprite and its texture.
    virtual Handle<Asset> companion() { return nullptr; }

private:
    friend class Resources;
    std::string assetPath_;
};

/// The contents of a .txt, .json, .csv or .bytes file.
class TextAsset final : public Asset {
public:
    explicit TextAsset(std::string text) : text(std::move(text)) {}
    std::string text;
};

} // namespace kestrum
