#pragma once

#include "core/data/duration.h"
#include "toolkit/android/proxies.h"

namespace vrk::android {

struct Charset : Binding {
    using Binding::Binding;

    static Charset forName(std::string_view name) {
        return Charset(Droid::csjo(Droid::jc("java.nio.charset.Charset"), "forName", name));
    }
    static const Charset& UTF_8() {
        static const auto& charset = *new Charset(forName("UTF-8"));
        return charset;
    }
};

struct Integer : Binding {
    explicit Integer(std::int32_t value) : Binding(Droid::csjo(Droid::jc("java.lang.Integer"), "valueOf", value)) {}
};

struct Enum : Binding {
    using Binding::Binding;
};

struct JThread : Binding {
    static constexpr std::string_view JAVA_CLASS_NAME = "java.lang.Thread";

    explicit JThread(std::function<void()> action) : Binding(Droid::jo(JAVA_CLASS_NAME, Runnable(std::move(action)))) {}

    void start() const { java().call("start"); }
    void stop() const { java().call("stop"); }
    static void sleep(std::int64_t millis) { Droid::jc(JAVA_CLASS_NAME).callStatic("sleep", millis); }
    static void sleep(Duration duration) { sleep(std::int64_t{duration.millis()}); }
};

namespace lang {

struct String : Binding {
    explicit String(std::string_view text)
        : Binding(Droid::jo("java.lang.String", std::vector<std::int8_t>(text.begin(), text.end()), Charset::UTF_8())) {
    }
};

struct Boolean : Binding {
    explicit Boolean(bool value) : Binding(Droid::csjo(Droid::jc("java.lang.Boolean"), "valueOf", value)) {}
};

struct System : Binding {
    using Binding::Binding;

    static auto with(auto&& use) { return use(System(Droid::jc("java.lang.System"))); }
    Option<std::string> getProperty(std::string_view key) const {
        return java().callStatic<Option<std::string>>("getProperty", key);
    }
};

} // namespace lang

namespace io {

struct File : Binding {
    using Binding::Binding;

    std::string getPath() const { return java().call<std::string>("getPath"); }
};

} // namespace io
} // namespace vrk::android
