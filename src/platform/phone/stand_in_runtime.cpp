#include "platform/phone/stand_in_runtime.h"

#include <algorithm>
#include <cstdlib>

namespace phone {
namespace {

std::string dotted(std::string_view name) {
    std::string result(name);
    std::ranges::replace(result, '/', '.');
    return result;
}

/// Nothing on the Java side could catch what a callback throws.
void runGuarded(const std::function<void()>& action) {
    try {
        action();
    } catch (...) {
        logLine(LogSeverity::Error, "Exception in a callback from Java: " + exceptionText(std::current_exception()));
    }
}

} // namespace

StandInRuntime::StandInRuntime() {
    defineClasses();
    std::atexit([] { instance().joinThreads(); });
}

StandInRuntime& StandInRuntime::instance() {
    static auto& runtime = *new StandInRuntime;
    return runtime;
}

StandInRuntime::Instance& StandInRuntime::instanceOf(const JavaObject& object) {
    return static_cast<Instance&>(*object.reference());
}

JavaObject StandInRuntime::make(std::string className, std::map<std::string, JValue, std::less<>> fields, JArgs items) {
    auto instance = std::make_shared<Instance>();
    instance->className = std::move(className);
    instance->fields = std::move(fields);
    instance->items = std::move(items);
    return JavaObject(std::move(instance));
}

void StandInRuntime::define(const std::string& className, const std::string& member, Member implementation) {
    const std::scoped_lock lock(tableMutex_);
    classes_[className].members[member] = std::move(implementation);
}

void StandInRuntime::defineBase(const std::string& className, const std::string& baseName) {
    const std::scoped_lock lock(tableMutex_);
    classes_[className].baseName = baseName;
}

void StandInRuntime::runOnUiThread(std::function<void()> action) {
    const std::scoped_lock lock(threadsMutex_);
    uiQueue_.push_back(std::move(action));
    if (!std::exchange(uiRunning_, true)) threads_.emplace_back([this] { serveUiQueue(); });
    uiWake_.notify_one();
}

void StandInRuntime::serveUiQueue() {
    for (std::unique_lock lock(threadsMutex_);; lock.lock()) {
        uiWake_.wait(lock, [this] { return joining_ || !uiQueue_.empty(); });
        if (uiQueue_.empty()) {
            uiRunning_ = false;
            return;
        }
        const auto action = std::move(uiQueue_.front());
        uiQueue_.pop_front();
        lock.unlock();
        runGuarded(action);
    }
}

void StandInRuntime::startThread(std::function<void()> action) {
    const std::scoped_lock lock(threadsMutex_);
    threads_.emplace_back(runGuarded, std::move(action));
}

void StandInRuntime::joinThreads() {
    std::unique_lock lock(threadsMutex_);
    joining_ = true;
    uiWake_.notify_one();
    while (!threads_.empty()) {
        auto running = std::exchange(threads_, {});
        lock.unlock();
        for (std::thread& thread : running) thread.join();
        lock.lock();
    }
    joining_ = false;
}

void StandInRuntime::reset() {
    joinThreads();
    const std::scoped_lock lock(tableMutex_);
    device = {};
    recording_ = false;
    record_.clear();
    classes_.clear();
    defineClasses();
}

void StandInRuntime::startRecording() {
    const std::scoped_lock lock(tableMutex_);
    recording_ = true;
}

std::vector<std::string> StandInRuntime::takeRecord() {
    const std::scoped_lock lock(tableMutex_);
    return std::exchange(record_, {});
}

JavaObject StandInRuntime::findClass(std::string_view name) {
    const std::scoped_lock lock(tableMutex_);
    if (!classes_.contains(dotted(name))) fail<JavaException>("java.lang.ClassNotFoundException: {0}", dotted(name));
    return make(dotted(name));
}

JavaObject StandInRuntime::construct(std::string_view className, const JArgs& args) {
    JavaObject object = findClass(className);
    invoke(object, "<init>", args);
    return object;
}

JValue StandInRuntime::call(const JavaObject& object, std::string_view method, const JArgs& args) {
    if (const ProxyFunction& proxy = instanceOf(object).proxy) return proxy(std::string(method), args);
    return invoke(object, method, args);
}

JValue StandInRuntime::callStatic(const JavaObject& classOrObject, std::string_view method, const JArgs& args) {
    return invoke(classOrObject, method, args);
}

JValue StandInRuntime::field(const JavaObject& object, std::string_view name) {
    const std::scoped_lock lock(tableMutex_);
    const Instance& instance = instanceOf(object);
    const auto found = instance.fields.find(name);
    if (found == instance.fields.end())
        fail<JavaException>("java.lang.NoSuchFieldError: {0}.{1}", instance.className, name);
    return found->second;
}

JValue StandInRuntime::staticField(const JavaObject& classOrObject, std::string_view name) {
    return invoke(classOrObject, name, {});
}

JavaObject StandInRuntime::makeProxy(std::string_view interfaceName, ProxyFunction invoke) {
    JavaObject object = make(dotted(interfaceName));
    instanceOf(object).proxy = std::move(invoke);
    return object;
}

JValue StandInRuntime::invoke(const JavaObject& self, std::string_view member, const JArgs& args) {
    std::unique_lock lock(tableMutex_);
    const std::string& className = instanceOf(self).className;
    if (recording_) {
        const std::string list = JValue(args).ToString();
        record_.push_back(format("{0}.{1}({2})", className, member, list.substr(1, list.size() - 2)));
    }
    for (auto at = classes_.try_emplace(className).first; at != classes_.end();
         at = classes_.find(at->second.baseName)) {
        const auto found = at->second.members.find(member);
        if (found == at->second.members.end()) continue;
        const Member implementation = found->second;
        if (member == "sleep") lock.unlock(); // other threads go on meanwhile
        const JValue result = implementation({self, args});
        // The caller may dispose its handle without ending the one that the runtime keeps.
        const auto* object = std::get_if<JavaObject>(&result.variant());
        return object ? JValue(object->duplicate()) : result;
    }
    fail<JavaException>("java.lang.NoSuchMethodError: {0}.{1}", className, member);
}

} // namespace phone
