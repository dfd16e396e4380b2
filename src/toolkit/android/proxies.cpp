#include "toolkit/android/proxies.h"

#include "reactive/threads/on_main_thread.h"

namespace vrk::android {
namespace {

JavaObject makeProxy(std::string_view interfaceName, JavaProxy::Methods methods) {
    // Weak, or the proxy would own itself.
    const auto self = std::make_shared<std::weak_ptr<phone::JavaReference>>();
    const std::string name(interfaceName);
    methods.try_emplace("toString", [name](const JArgs&) { return "JavaProxy(" + name + ')'; });
    methods.try_emplace("hashCode", [self](const JArgs&) { return hashOf(self); });
    methods.try_emplace("equals", [self](const JArgs& args) {
        const auto* other = std::get_if<JavaObject>(&args.at(0).variant());
        return other && other->reference() == self->lock();
    });
    JavaObject proxy = phone::runtime().makeProxy(name, [name, methods](const std::string& method, const JArgs& args) {
        const auto found = methods.find(method);
        if (found == methods.end()) fail<JavaException>("java.lang.NoSuchMethodError: {0}.{1}", name, method);
        return found->second(args);
    });
    *self = proxy.reference();
    return proxy;
}

JavaProxy::Methods onMain(const JavaListenerProxy::Listeners& listeners) {
    JavaProxy::Methods methods;
    for (const auto& entry : listeners) {
        methods[entry.first] = [listener = entry.second](const JArgs& args) {
            OnMainThread::run([listener, args] { listener(args); });
            return JValue();
        };
    }
    return methods;
}

} // namespace

JavaProxy::JavaProxy(std::string_view interfaceName, Methods methods)
    : Binding(makeProxy(interfaceName, std::move(methods))) {}

JavaListenerProxy::JavaListenerProxy(std::string_view interfaceName, const Listeners& invokeOnMain)
    : JavaProxy(interfaceName, onMain(invokeOnMain)) {}

Runnable::Runnable(std::function<void()> runnable)
    : JavaProxy("java/lang/Runnable", {{"run", [runnable](const JArgs&) {
                                            runnable();
                                            return JValue();
                                        }}}) {}

} // namespace vrk::android
