#include "sim/state/fields/field_traits.h"
#include "sim/state/frame.h"

// A field that is missing from its record's list would be lost in snapshots, and hidden padding would reach the
// checksum. Neither compiles.
namespace detrix {
namespace {

template <class Record>
constexpr size_t ownPadding() {
    // An entity also inherits the padding of its fields record.
    if constexpr (requires {
                      { &Record::padding } -> std::same_as<Padding<sizeof(Record::padding)> Record::*>;
                  }) {
        return sizeof(Record::padding);
    } else {
        return 0;
    }
}

template <class Value>
void checkLayout(const Value& value) {
    static_assert(std::has_unique_object_representations_v<Value>, "hidden padding: declare it as a `Padding`");
    if constexpr (ArrayField<Value>) {
        checkLayout(*value.begin());
    } else if constexpr (isFlatOption<Value>) {
        value.visitStorage([](uint8_t, const auto& held) { checkLayout(held); });
    } else if constexpr (!PlainField<Value> && !PaddingField<Value>) {
        FieldsOf<Value>::visit(value, [](const auto&... fields) {
            static_assert(OverlayField<Value> || (sizeof(fields) + ...) + ownPadding<Value>() == sizeof(Value),
                          "a field is missing from the record's list");
            (checkLayout(fields), ...);
        });
    }
}

[[maybe_unused]] void checkFrameLayout(const FrameState& state) {
    static_assert(std::is_trivially_copyable_v<FrameState>);
    checkLayout(state.globals);
    checkLayout(state.entities);
}

} // namespace
} // namespace detrix
