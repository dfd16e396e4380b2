#pragma once

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/errors.h"

namespace qel::lib {

/// A fault in an asset file. The message reads `file:line: field: problem`.
QEL_EXCEPTION(AssetException);

struct AssetEntry;

/// One immutable value of an asset file, which knows where it was written. Copies share the value.
class AssetNode {
public:
    enum class Kind { Null, Scalar, List, Map };

    /// A step on the way from the file's root to a value. The root has no parent and is labelled with the file name.
    struct Place {
        std::shared_ptr<const Place> parent;
        /// A key, or an index in brackets.
        std::string label;
        int line = 1;
    };
    using PlacePtr = std::shared_ptr<const Place>;

    /// A null that stands in no file.
    AssetNode();
    AssetNode(PlacePtr place, Kind kind, std::string text = {});

    /// Parses one YAML document, leaving `extends` as it stands (see `AssetFiles`). `file` is for error texts.
    static AssetNode parse(std::string_view yaml, std::string file = "<text>");

    Kind kind() const;
    bool isNull() const { return kind() == Kind::Null; }
    bool isScalar() const { return kind() == Kind::Scalar; }
    bool isList() const { return kind() == Kind::List; }
    bool isMap() const { return kind() == Kind::Map; }

    /// The text of a scalar; fails for any other kind.
    const std::string& scalar() const;
    /// The items of a list, or none for a null; fails for any other kind.
    std::span<const AssetNode> items() const;
    /// The entries of a map in the order written, or none for a null; fails for any other kind.
    std::span<const AssetEntry> entries() const;
    /// The value under `key`, or null when there is none or this is no map.
    const AssetNode* find(std::string_view key) const;
    /// The value under `key`; fails when there is none.
    const AssetNode& at(std::string_view key) const;

    // Other values that stand in this one's place.
    AssetNode withScalar(std::string text) const;
    AssetNode withItems(std::vector<AssetNode> items) const;
    AssetNode withEntries(std::vector<AssetEntry> entries) const;
    AssetNode without(std::string_view key) const;

    /// This value with `overrides` laid over it. Maps merge key by key, unless their `type`s differ, and a key
    /// `name+` appends to the list `name`. A map laid over a list of maps overrides the items that its keys pick by
    /// `name`, `type` or index. Anything else replaces.
    AssetNode overriddenBy(const AssetNode& overrides) const;

    const std::string& file() const;
    int line() const;
    /// For example `Settings.parts[2].damage`.
    std::string path() const;
    /// `file:line: path`.
    std::string location() const;

    /// Throws an `AssetException` that names this value's file, line and field.
    [[noreturn]] void fail(std::string_view problem) const;
    /// Fails with "expected `what`, found ...".
    [[noreturn]] void failExpected(std::string_view what) const;

private:
    struct Data;
    explicit AssetNode(Data data);

    std::shared_ptr<const Data> data_;
};

struct AssetEntry {
    /// Always a scalar.
    AssetNode key;
    AssetNode value;

    const std::string& name() const { return key.scalar(); }
};

} // namespace qel::lib
