/*
 * Checks and stores the node that `Deferred::get` loads from later.
 */
#include "progression/data/deferred.h"

#include "platform/engine/content/resources.h"

namespace game {

void DeferredObject::readField(const AssetNode& node, const FieldContext&) {
    if (node.isScalar()) {
        // `a/b:c` checks `a/b`; without a colon `substr` takes the whole text.
        const std::string path = node.scalar().substr(0, node.scalar().find(':'));
        if (!Resources::exists(path)) node.fail(format("there is no asset '{0}'", path));
    }
    source_ = node;
    // Makes the next `get` load from the new node.
    loaded_ = {};
}

const FieldContext& DeferredObject::context() { return Resources::fieldContext(); }

} // namespace game
