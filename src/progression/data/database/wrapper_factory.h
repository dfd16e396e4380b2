#pragma once

#include <string_view>
#include <typeinfo>
#include <vector>

#include "core/fields/field_ref.h"
#include "progression/data/database/asset_base.h"

namespace game {

/// One concrete wrapper class, as the loader makes it.
struct WrapperType {
    /// The wrapped class's name with `Asset` appended: "ZipLineDataAsset".
    std::string name;
    const std::type_info* settings;
    const std::type_info* wrapper;
    /// A new wrapper of `object`, with its own fields unread.
    Handle<AssetBase> (*create)(const std::shared_ptr<AssetObject>& object);
    FieldRef (*fields)(AssetBase& wrapper);
};

/// The wrapper of every concrete class of simulation asset, by name and by the class it wraps.
namespace WrapperTypes {

/// Null for a name that no wrapper has.
const WrapperType* find(std::string_view name);
/// The wrapper of exactly the class of `object`; the plain `AssetOf<AssetObject>` for a class without one, such as a
/// physics material.
const WrapperType& of(const AssetObject& object);
/// Families together, as the simulation groups its classes.
const std::vector<WrapperType>& all();

} // namespace WrapperTypes

/// A new wrapper of the class that fits `object`, with its fields unread.
Handle<AssetBase> createWrapper(const std::shared_ptr<AssetObject>& object);

/// The fields of a wrapper that `createWrapper` made.
FieldRef wrapperFields(AssetBase& wrapper);

} // namespace game
