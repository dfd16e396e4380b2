#include "toolkit/android/binding.h"

#include "core/text/utf8.h"
#include "platform/engine/system/application.h"

namespace vrk::android {

bool onAndroid() { return kestrum::Application::platform() == RuntimePlatform::Android; }

bool Binding::Equals(const Binding& other) const {
    if (java_ == other.java_) return true;
    return java_ && other.java_ && java_.call<bool>("equals", other);
}

JavaObject Droid::ToArrayJava(const std::vector<JavaObject>& objects, std::string_view elementClass) {
    const JavaObject reflection = jc("java.lang.reflect.Array");
    const auto count = static_cast<std::int32_t>(objects.size());
    JavaObject array = csjo(reflection, "newInstance", jc(elementClass), count);
    for (std::int32_t i = 0; i < count; ++i) reflection.callStatic("set", array, i, objects[i]);
    return array;
}

Option<std::string> AndroidExts::asString(const JavaObject& object) {
    // The bridge hands most texts over already converted.
    const auto text = object.call<JValue>("toString");
    if (const auto* converted = std::get_if<std::string>(&text.variant())) return some(*converted);
    return asBytes(text.as<JavaObject>().call<JValue>("getBytes", "UTF8")).map([](const Bytes& bytes) {
        return utf8::decode(bytes);
    });
}

Option<Bytes> AndroidExts::asBytes(const JValue& byteArray) {
    if (byteArray.isNull()) return None;
    const auto bytes = byteArray.as<std::vector<std::int8_t>>();
    return some(Bytes(bytes.begin(), bytes.end()));
}

} // namespace vrk::android
