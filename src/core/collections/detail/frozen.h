#pragma once

#include <memory>

#include "core/collections/range.h"
#include "core/equality.h"

namespace qel::lib::detail {

/// A shared container that nobody changes. Two handles are equal only when they share it; all empty ones do.
template <class Self, class Container>
class Frozen {
public:
    std::size_t size() const { return items().size(); }
    bool empty() const { return !items_; }
    auto begin() const { return items().begin(); }
    auto end() const { return items().end(); }

    const Container& items() const {
        static const Container* const none = new Container;
        return items_ ? *items_ : *none;
    }

    /// A copy to change; the constructor turns it back.
    Container toBuilder() const { return items(); }

    friend bool operator==(const Self& a, const Self& b) { return a.items_ == b.items_; }
    std::int32_t GetHashCode() const { return hashOf(items_); }

protected:
    Frozen() = default;
    explicit Frozen(Container items) {
        if (!items.empty()) items_ = std::make_shared<const Container>(std::move(items));
    }

    template <class Edit>
    Self changed(Edit&& edit) const {
        Container copy = items();
        edit(copy);
        return Self(std::move(copy));
    }

    const Self& self() const { return static_cast<const Self&>(*this); }

private:
    std::shared_ptr<const Container> items_;
};

} // namespace qel::lib::detail
