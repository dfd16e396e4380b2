#pragma once

#include "core/fields/codecs.h"
#include "sim/data/loading/asset_catalog.h"
#include "sim/values/three_a.h"

// Include this, and the headers of the linked classes, where records that hold links are read.

namespace qel::lib {

/// The name or guid of an asset in the context's `AssetCatalog`, or null.
template <class Asset>
struct FieldCodec<lockstep::AssetLink<Asset>> {
    static void read(lockstep::AssetLink<Asset>& link, const AssetNode& node, const FieldContext& context) {
        if (node.isNull()) {
            link = {};
            return;
        }
        const auto& catalog = context.get<const detrix::AssetCatalog>();
        const Asset& asset = catalog.template get<Asset>(node.scalar());
        link = lockstep::AssetLink<Asset>(asset.guid);
        link.resolve(catalog.database(), asset);
    }
    static std::string text(const lockstep::AssetLink<Asset>& link) { return link.guid; }
};

/// One value for all three variants, `[a, b, c]`, or a map in which `b` and `c` default to `a`.
template <class T>
struct FieldCodec<detrix::ThreeA<T>> {
    static constexpr FieldKind kind = FieldKind::Record;

    static void read(detrix::ThreeA<T>& three, const AssetNode& node, const FieldContext& context) {
        if (node.isList() && node.items().size() != 3) node.failExpected("three variants");
        if (!node.isList()) three = detrix::ThreeA<T>::all(readAsset<T>(node.isMap() ? node.at("a") : node, context));
        if (node.isList() || node.isMap()) readRecord(FieldRef::to(three).parts(), node, context);
    }
    static void parts(detrix::ThreeA<T>& three, FieldList& list) {
        list.add("a", three.a);
        list.add("b", three.b);
        list.add("c", three.c);
    }
};

} // namespace qel::lib
