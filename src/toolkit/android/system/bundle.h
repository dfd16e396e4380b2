#pragma once

#include "toolkit/android/binding.h"

namespace vrk::android {

struct BaseBundle : Binding {
    using Binding::Binding;

    void putBoolean(std::string_view key, bool value) const { java().call("putBoolean", key, value); }
    void putBooleanArray(std::string_view key, const std::vector<bool>& values) const {
        java().call("putBooleanArray", key, values);
    }
    void putDouble(std::string_view key, double value) const { java().call("putDouble", key, value); }
    void putDoubleArray(std::string_view key, const std::vector<double>& values) const {
        java().call("putDoubleArray", key, values);
    }
    void putInt(std::string_view key, std::int32_t value) const { java().call("putInt", key, value); }
    void putIntArray(std::string_view key, const std::vector<std::int32_t>& values) const {
        java().call("putIntArray", key, values);
    }
    void putLong(std::string_view key, std::int64_t value) const { java().call("putLong", key, value); }
    void putLongArray(std::string_view key, const std::vector<std::int64_t>& values) const {
        java().call("putLongArray", key, values);
    }
    void putString(std::string_view key, std::string_view value) const { java().call("putString", key, value); }
    void putStringArray(std::string_view key, const std::vector<std::string>& values) const {
        java().call("putStringArray", key, values);
    }

    void remove(std::string_view key) const { java().call("remove", key); }
    std::int32_t size() const { return java().call<std::int32_t>("size"); }
    bool isEmpty() const { return java().call<bool>("isEmpty"); }
};

struct Bundle : BaseBundle {
    static constexpr std::string_view JAVA_CLASS = "android.os.Bundle";

    Bundle() : BaseBundle(Droid::jo(JAVA_CLASS)) {}

    void putByte(std::string_view key, std::int8_t value) const { java().call("putByte", key, value); }
    void putByteArray(std::string_view key, const std::vector<std::int8_t>& values) const {
        java().call("putByteArray", key, values);
    }
    void putChar(std::string_view key, char16_t value) const { java().call("putChar", key, value); }
    void putCharArray(std::string_view key, const std::vector<char16_t>& values) const {
        java().call("putCharArray", key, values);
    }
    void putFloat(std::string_view key, float value) const { java().call("putFloat", key, value); }
    void putFloatArray(std::string_view key, const std::vector<float>& values) const {
        java().call("putFloatArray", key, values);
    }
    void putShort(std::string_view key, std::int16_t value) const { java().call("putShort", key, value); }
    void putShortArray(std::string_view key, const std::vector<std::int16_t>& values) const {
        java().call("putShortArray", key, values);
    }
};

} // namespace vrk::android
