/*
 * Implements the handle and value types of the Java bridge: disposal shared between copies of a
 * handle, and values written as text by visiting the variant. `runtime()` supplies the process's
 * single entry point, through which the handle's call and field templates go.
 */
#include "platform/phone/java.h"

#include "platform/phone/stand_in_runtime.h"

namespace phone {
namespace {

// Each type gets its own spelling, so widths stay visible: 5 prints as `5` from 32 bits, `5L` from
// 64 and `(short)5` from 16. Arrays recurse through `ToString()`.
template <class T>
std::string literal(const T& value) {
    if constexpr (std::is_null_pointer_v<T>) return "null";
    if constexpr (std::is_same_v<T, bool>) return value ? "true" : "false";
    if constexpr (std::is_same_v<T, std::int8_t>) return format("(byte){0}", value);
    if constexpr (std::is_same_v<T, char16_t>) return format("(char){0}", value);
    if constexpr (std::is_same_v<T, std::int16_t>) return format("(short){0}", value);
    if constexpr (std::is_same_v<T, std::int64_t>) return format("{0}L", value);
    if constexpr (std::is_same_v<T, float>) return format("{0}f", value);
    if constexpr (std::is_same_v<T, double>) return format("{0}d", value);
    if constexpr (std::is_same_v<T, std::string>) return '"' + value + '"';
    if constexpr (std::is_same_v<T, JavaObject>) return "object";
    if constexpr (std::is_same_v<T, JArgs>) {
        std::string elements;
        for (const JValue& element : value) elements += (elements.empty() ? "" : ", ") + element.ToString();
        return '[' + elements + ']';
    }
    return toText(value);
}

} // namespace

// Wraps the reference in a new slot. Copies share that slot, whereas a second handle built from
// the same reference is disposed separately.
JavaObject::JavaObject(std::shared_ptr<JavaReference> reference)
    : slot_(std::make_shared<std::shared_ptr<JavaReference>>(std::move(reference))) {}

std::shared_ptr<JavaReference> JavaObject::reference() const {
    if (!*this) fail<NullReferenceException>("The Java object is null or has been disposed.");
    return *slot_;
}

// Empties the shared slot, not this pointer, so every copy turns null. Repeating it, or calling it
// on a null handle, does nothing.
void JavaObject::Dispose() const {
    if (slot_) slot_->reset();
}

std::string JValue::ToString() const {
    return std::visit([](const auto& held) { return literal(held); }, value_);
}

IJavaRuntime& runtime() { return StandInRuntime::instance(); }

} // namespace phone
