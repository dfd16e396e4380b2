#pragma once

#include "core/fields/field_ref.h"
#include "game/data/database/asset_base.h"

namespace game {

/// A new wrapper of the class that fits `object`, with its fields unread.
Handle<AssetBase> createWrapper(const std::shared_ptr<AssetObject>& object);

/// The fields of a wrapper that `createWrapper` made.
FieldRef wrapperFields(AssetBase& wrapper);

} // namespace game
