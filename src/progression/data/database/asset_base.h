#pragma once

#include <memory>

#include "platform/engine/content/asset.h"
#include "platform/lockstep/assets/asset_object.h"
#include "progression/base.h"

namespace game {

/// Wraps one asset of the simulation with what only the client needs of it: the keys beside `Settings` in its file.
/// Other files name it by its path, such as `db/weapons/pistol` or `maps/foundry`.
class AssetBase : public Asset {
public:
    /// Throws before there is one.
    const lockstep::AssetObject& AssetObject() const;
    const std::shared_ptr<lockstep::AssetObject>& sharedAssetObject() const { return object_; }

    /// Runs after each load of the database, when every asset can be found.
    virtual void Loaded() {}
    virtual void Disposed() {}

    /// False, with an error in the log, unless the wrapped asset's guid text is a GUID.
    static bool onValidateGuid(const AssetBase& asset);

    QEL_FIELDS()

protected:
    /// Gives the wrapped asset a random guid unless it has one.
    void ensureGuid();

    std::shared_ptr<lockstep::AssetObject> object_;
};

/// The wrapper of a `Data`. `Base` is the wrapper of its family, if that has fields.
template <class Data, class Base = AssetBase>
class AssetOf : public Base {
public:
    using SettingsType = Data;

    const Data& Settings() const { return static_cast<const Data&>(this->AssetObject()); }
    void setSettings(std::shared_ptr<Data> settings) { this->object_ = std::move(settings); }

    /// Makes a new wrapper usable. It never changes an asset's identity.
    void Reset() {
        if (!this->object_) this->object_ = std::make_shared<Data>();
        this->ensureGuid();
    }
};

} // namespace game
