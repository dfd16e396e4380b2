#pragma once

#include <concepts>
#include <cstring>
#include <new>

#include "sim/state/fields/field_list.h"

/// Names the views of an `Overlay` and gives the seed of its hash.
#define DETRIX_VIEWS(seed, ...)               \
    using Overlay::Overlay;                   \
    static constexpr int32_t hashSeed = seed; \
    static constexpr const char* fieldNames = #__VA_ARGS__;

namespace detrix {

template <class View, class... Views>
concept OneOfViews = (std::same_as<View, Views> || ...);

/// Several records over the same bytes, of which a tag elsewhere picks one. Bytes beyond that one stay zero.
template <class... Views>
class Overlay {
public:
    Overlay() = default;
    template <OneOfViews<Views...> View>
    Overlay(const View& view) {
        std::memcpy(bytes_, &view, sizeof view);
    }

    /// A copy of the bytes as `View`, whichever view was stored.
    template <OneOfViews<Views...> View>
    View get() const {
        View view;
        std::memcpy(static_cast<void*>(&view), bytes_, sizeof view);
        return view;
    }

    /// The view in use, in place.
    template <OneOfViews<Views...> View>
    View& as() {
        return *std::launder(reinterpret_cast<View*>(bytes_));
    }
    template <OneOfViews<Views...> View>
    const View& as() const {
        return *std::launder(reinterpret_cast<const View*>(bytes_));
    }

    /// Hands a copy of every view to `visit`.
    template <class Visitor>
    decltype(auto) visitFields(Visitor&& visit) const {
        return visit(static_cast<const Views&>(get<Views>())...);
    }

    /// Lets `edit` change the bytes as `View` and leaves those beyond it alone.
    template <OneOfViews<Views...> View, class Edit>
    void edit(Edit&& edit) {
        View view = get<View>();
        edit(view);
        std::memcpy(bytes_, &view, sizeof view);
    }

    bool operator==(const Overlay&) const = default;

private:
    static constexpr size_t largest(std::initializer_list<size_t> values) {
        size_t result = 0;
        for (const size_t value : values) result = value > result ? value : result;
        return result;
    }

    static constexpr size_t alignment = largest({alignof(Views)...});
    static constexpr size_t size = (largest({sizeof(Views)...}) + alignment - 1) / alignment * alignment;

    alignas(alignment) std::byte bytes_[size] = {};
};

} // namespace detrix
