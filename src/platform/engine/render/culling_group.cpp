/*
 * Keeps a list of all groups, and once per update tests each against its camera and reports
 * changes only.
 */
#include "platform/engine/render/culling_group.h"

#include "platform/engine/system/debug.h"

namespace kestrum {
namespace {

std::vector<Handle<CullingGroup>>& groups() {
    static auto& instance = *new std::vector<Handle<CullingGroup>>;
    return instance;
}

} // namespace

CullingGroup::CullingGroup() { groups().push_back(this); }

void CullingGroup::updateAll() {
    std::erase_if(groups(), [](Handle<CullingGroup> group) { return !group; });
    // By index, since a callback may create a group and so grow the list.
    for (size_t i = 0; i < groups().size(); ++i) {
        auto* group = groups()[i].get();
        if (!group || group->isDoomed() || !group->targetCamera) continue;
        // Tests the box around the sphere, with sides of twice the radius.
        const bool visible =
            group->targetCamera->projection().sees({group->center, Vector3::one * (2 * group->radius)});
        // As `visible_` starts false, a first look that sees nothing reports nothing.
        if (std::exchange(group->visible_, visible) == visible || !group->onStateChanged) continue;
        Debug::guarded([&] { group->onStateChanged(visible); });
    }
}

} // namespace kestrum
