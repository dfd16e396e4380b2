/*
 * Keeps a process-wide map of declared configuration classes and the one comparer registry built
 * for the current platform. The registry calls back into `makeCustomConfiguration` during its
 * set-up, and that looks the custom class up by name. A declaration made after the set-up
 * therefore has no effect on the registry.
 */
#include "core/comparers/finder.h"

#include <map>

#include "core/log_hook.h"
#include "core/text/format.h"

namespace qel::lib {
namespace {

constexpr std::string_view moduleName = "vrklib-core, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null";

std::map<std::string, ConfigurationClass>& declaredClasses() {
    // Created at first call and never deleted, so it works for declarations made during static
    // initialization and stays valid during static destruction.
    static auto* const classes = new std::map<std::string, ConfigurationClass>;
    return *classes;
}

std::unique_ptr<Configuration> makeCustomConfiguration(ComparerRegistry& registry) {
    const std::string bareName(Finder::customConfigurationClassName);
    // The first name found decides: if its class cannot be instantiated, the result is null and
    // the bare name is not tried.
    for (const auto& name : {format("{0}, {1}", bareName, moduleName), bareName}) {
        const auto found = declaredClasses().find(name);
        if (found != declaredClasses().end()) return found->second.instantiate(registry);
    }
    return nullptr;
}

} // namespace

std::unique_ptr<Configuration> ConfigurationClass::instantiate(ComparerRegistry& registry) const {
    if (construct) return construct(registry);
    const char* reason = inheritsConfiguration ? "it has no constructor that takes just the registry"
                                               : "it does not inherit from Tarnel.Compare.Configuration";
    logLine(LogSeverity::Error, format("A {0} class exists in your project, but will not be used because {1}.",
                                       Finder::customConfigurationClassName, reason));
    return nullptr;
}

// A second declaration under the same name replaces the first.
void Finder::declareClass(std::string name, ConfigurationClass type) {
    declaredClasses().insert_or_assign(std::move(name), std::move(type));
}

ComparerRegistry& Finder::registry() {
    static auto* const instance = new ComparerRegistry(Runtime::current(), &makeCustomConfiguration);
    return *instance;
}

} // namespace qel::lib
