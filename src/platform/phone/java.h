#pragma once

#include <functional>
#include <memory>
#include <variant>
#include <vector>

#include "core/base.h"

/// The bridge to the classes of the phone's application runtime. Any thread may use it.
namespace phone {

using namespace qel::lib;

/// An exception of the Java side. Its message is "<class>: <text>".
QEL_EXCEPTION(JavaException);

class JValue;
using JArgs = std::vector<JValue>;

/// What a runtime keeps behind a handle.
struct JavaReference {
    virtual ~JavaReference() = default;
};

/// A handle of a Java object or class, or null. Copies are one handle: disposing any disposes all.
class JavaObject {
public:
    JavaObject() = default;
    explicit JavaObject(std::shared_ptr<JavaReference> reference);

    explicit operator bool() const { return slot_ && *slot_; }
    /// Throws `NullReferenceException` when null or disposed.
    std::shared_ptr<JavaReference> reference() const;
    /// Another handle of the same object, which is disposed by itself.
    JavaObject duplicate() const { return *this ? JavaObject(reference()) : JavaObject(); }
    void Dispose() const;

    template <class Result = void>
    Result call(std::string_view method, const auto&... args) const;
    /// On the class that this handle names, or on the class of its object.
    template <class Result = void>
    Result callStatic(std::string_view method, const auto&... args) const;
    template <class Result>
    Result get(std::string_view field) const;
    template <class Result>
    Result getStatic(std::string_view field) const;

    bool operator==(const JavaObject&) const = default;

private:
    std::shared_ptr<std::shared_ptr<JavaReference>> slot_;
};

/// An argument or a result. The widths of numbers stay apart, since overloads are chosen by them.
class JValue {
public:
    using Variant = std::variant<std::nullptr_t, bool, std::int8_t, char16_t, std::int16_t, std::int32_t, std::int64_t,
                                 float, double, std::string, JavaObject, JArgs>;

    JValue() = default;
    /// From a value of one of the kinds, an option or vector of such, or anything that converts to a `JavaObject`.
    template <class T>
    requires(!std::is_same_v<T, JValue>) JValue(const T& value) {
        if constexpr (isOption<T>) {
            if (value) *this = JValue(value.get());
        } else if constexpr (TextLike<T>) {
            value_ = std::string(value);
        } else if constexpr (std::is_enum_v<T>) {
            value_ = static_cast<std::int32_t>(value);
        } else if constexpr (std::is_convertible_v<T, JavaObject>) {
            if (const JavaObject object = value) value_ = object;
        } else if constexpr (requires { value.begin(); }) {
            value_ = JArgs(value.begin(), value.end());
        } else {
            value_.emplace<T>(value);
        }
    }

    bool isNull() const { return value_.index() == 0; }
    const Variant& variant() const { return value_; }

    /// Null reads as an empty option, handle or vector. Any other mismatch throws `InvalidCastException`.
    template <class T>
    T as() const {
        if constexpr (std::is_same_v<T, JValue>) {
            return *this;
        } else if constexpr (isOption<T>) {
            return isNull() ? T() : T(as<typename T::Value>());
        } else if constexpr (requires(T list) { list.push_back(list.front()); } && !TextLike<T>) {
            T list;
            if (isNull()) return list;
            for (const JValue& element : exactly<JArgs>()) list.push_back(element.as<typename T::value_type>());
            return list;
        } else if constexpr (std::is_same_v<T, JavaObject>) {
            return isNull() ? JavaObject() : exactly<JavaObject>();
        } else if constexpr (!std::is_void_v<T>) {
            return exactly<T>();
        }
    }

    /// As Java source would write it: `5L`, `"text"`, `[1, 2]`; an object is `object`.
    std::string ToString() const;

private:
    template <class T>
    const T& exactly() const {
        const T* held = std::get_if<T>(&value_);
        if (!held) fail<InvalidCastException>("The Java value {0} is no {1}.", *this, typeid(T));
        return *held;
    }

    Variant value_;
};

using ProxyFunction = std::function<JValue(const std::string& method, const JArgs& args)>;

/// Class names may be dotted or slashed. An unknown class or member throws `JavaException`.
class IJavaRuntime {
public:
    virtual ~IJavaRuntime() = default;

    virtual JavaObject findClass(std::string_view name) = 0;
    virtual JavaObject construct(std::string_view className, const JArgs& args) = 0;
    virtual JValue call(const JavaObject& object, std::string_view method, const JArgs& args) = 0;
    virtual JValue callStatic(const JavaObject& classOrObject, std::string_view method, const JArgs& args) = 0;
    virtual JValue field(const JavaObject& object, std::string_view name) = 0;
    virtual JValue staticField(const JavaObject& classOrObject, std::string_view name) = 0;
    /// An object of that interface whose every call reaches `invoke`, on the calling Java thread.
    virtual JavaObject makeProxy(std::string_view interfaceName, ProxyFunction invoke) = 0;
};

/// The engine's own class; its static field "currentActivity" is the running activity.
inline constexpr std::string_view playerClassName = "com.kestrum.player.KestrumPlayer";

/// The runtime of this process. With no phone under the program it is the `StandInRuntime`.
IJavaRuntime& runtime();

template <class Result>
Result JavaObject::call(std::string_view method, const auto&... args) const {
    return runtime().call(*this, method, {JValue(args)...}).template as<Result>();
}

template <class Result>
Result JavaObject::callStatic(std::string_view method, const auto&... args) const {
    return runtime().callStatic(*this, method, {JValue(args)...}).template as<Result>();
}

template <class Result>
Result JavaObject::get(std::string_view field) const {
    return runtime().field(*this, field).as<Result>();
}

template <class Result>
Result JavaObject::getStatic(std::string_view field) const {
    return runtime().staticField(*this, field).as<Result>();
}

} // namespace phone
