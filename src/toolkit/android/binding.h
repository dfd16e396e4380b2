#pragma once

#include "core/binary/bytes.h"
#include "platform/phone/java.h"
#include "toolkit/base.h"

/// Typed wrappers of the phone's Java classes. They take no locks, and a Java exception passes on unless said
/// otherwise.
namespace vrk::android {

using phone::JArgs;
using phone::JavaException;
using phone::JavaObject;
using phone::JValue;

bool onAndroid();

/// The base of every wrapper: text, hash and equality are those of its Java object.
class Binding {
public:
    Binding() = default;
    explicit Binding(JavaObject object) : java_(std::move(object)) {}

    const JavaObject& java() const { return java_; }
    operator JavaObject() const { return java_; }
    void Dispose() const { java_.Dispose(); }

    bool Equals(const Binding& other) const;
    bool operator==(const Binding& other) const { return Equals(other); }
    std::int32_t GetHashCode() const { return java_.call<std::int32_t>("hashCode"); }
    std::string ToString() const { return java_.call<std::string>("toString"); }

private:
    JavaObject java_;
};

namespace Droid {

JavaObject jo(std::string_view className, const auto&... args) {
    return phone::runtime().construct(className, {JValue(args)...});
}
inline JavaObject jc(std::string_view className) { return phone::runtime().findClass(className); }
JavaObject intent(const auto&... args) { return jo("android.content.Intent", args...); }

/// These give a null handle for a Java null.
JavaObject cjo(const JavaObject& object, std::string_view method, const auto&... args) {
    return object.call<JavaObject>(method, args...);
}
JavaObject csjo(const JavaObject& object, std::string_view method, const auto&... args) {
    return object.callStatic<JavaObject>(method, args...);
}
inline JavaObject gsjo(const JavaObject& object, std::string_view field) { return object.getStatic<JavaObject>(field); }

JavaObject ToArrayJava(const std::vector<JavaObject>& objects, std::string_view elementClass);

} // namespace Droid

/// `object` in its wrapper, or none for a Java null.
template <class Wrapper>
Option<Wrapper> wrapIfPresent(const JavaObject& object) {
    return object ? some(Wrapper(object)) : None;
}

template <class Wrapper>
std::vector<Wrapper> wrapEach(const std::vector<JavaObject>& objects) {
    return std::vector<Wrapper>(objects.begin(), objects.end());
}

/// Turns the constants of a Java enumeration into values of `A`. Off Android `create` is given a null handle.
template <class A>
class EnumBuilder {
public:
    using Create = std::function<A(const JavaObject&)>;

    EnumBuilder(JavaObject enumClass, Create create) : class_(std::move(enumClass)), create_(std::move(create)) {}
    EnumBuilder(std::string_view className, Create create)
        : EnumBuilder(onAndroid() ? Droid::jc(className) : JavaObject(), std::move(create)) {}

    A a(std::string_view constant) const { return create_(onAndroid() ? Droid::gsjo(class_, constant) : JavaObject()); }

private:
    JavaObject class_;
    Create create_;
};

namespace AndroidExts {

/// The object's text, by way of its UTF-8 bytes.
Option<std::string> asString(const JavaObject& object);
Option<Bytes> asBytes(const JValue& byteArray);

} // namespace AndroidExts
} // namespace vrk::android
