/*
 * Supports optional fields with the parts that do not depend on the value type: the error for a
 * set flag with a null handle, and the recognition of the stored form in a file.
 */
#include "toolkit/references/kestrum_option.h"

#include "reactive/log/log.h"

namespace vrk::options {

void logMissingReference(const std::type_info& handleType) {
    // "kestrum.Handle`1[kestrum.Sprite]" stands for KestrumOptionSprite.
    const std::string handle = typeName(handleType);
    // Without a separator `npos + 1` wraps to 0 and the whole name is used; without a `]` the rest
    // is taken.
    const size_t start = handle.find_last_of(".[+") + 1;
    const std::string optionName = "KestrumOption" + handle.substr(start, handle.find(']', start) - start);
    Log::d().error(
        format("{0} of {1} was marked as Some, but referencing value was null!", "KestrumOption", optionName));
}

Option<AssetNode> storedForm(const AssetNode& node) {
    if (node.find("_isSome")) return some(node);
    // A record with `_value` but no flag still counts as the stored form. Anything else without a
    // flag is a bare value.
    if (!node.find("isSome")) return node.find("_value") ? some(node) : None;
    std::vector<AssetEntry> entries(node.entries().begin(), node.entries().end());
    for (auto& entry : entries) {
        // `{isSome: true, _value: 3}` becomes `{_isSome: true, _value: 3}`.
        if (entry.name() == "isSome") entry.key = entry.key.withScalar("_isSome");
    }
    return some(node.withEntries(std::move(entries)));
}

} // namespace vrk::options
