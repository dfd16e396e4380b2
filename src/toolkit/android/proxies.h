#pragma once

#include <map>

#include "toolkit/android/binding.h"

namespace vrk::android {

/// A Java object whose methods are ours. Java calls them on any of its threads.
class JavaProxy : public Binding {
public:
    using Methods = std::map<std::string, std::function<JValue(const JArgs&)>>;

    /// "toString", "hashCode" and "equals" are supplied, by identity.
    JavaProxy(std::string_view interfaceName, Methods methods);
};

/// Hands every call to the main thread without waiting, so Java gets no result.
class JavaListenerProxy : public JavaProxy {
public:
    using Listeners = std::map<std::string, std::function<void(const JArgs&)>>;

    JavaListenerProxy(std::string_view interfaceName, const Listeners& invokeOnMain);
};

class Runnable : public JavaProxy {
public:
    explicit Runnable(std::function<void()> runnable);
};

template <class A>
class Act1 : public JavaProxy {
public:
    explicit Act1(std::function<void(A)> act)
        : JavaProxy("com.quillmoor.vrklib.fns.Act1", {{"run", [act](const JArgs& args) {
                                                           act(args.at(0).as<A>());
                                                           return JValue();
                                                       }}}) {}
};

template <class A>
class Fn1 : public JavaProxy {
public:
    explicit Fn1(std::function<A()> f)
        : JavaProxy("com.quillmoor.vrklib.fns.Fn1", {{"run", [f](const JArgs&) { return JValue(f()); }}}) {}
};

} // namespace vrk::android
