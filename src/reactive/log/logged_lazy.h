#pragma once

#include "core/functional/lazy.h"
#include "reactive/log/log.h"

namespace qel::lib::F {

/// A lazy value that logs its name when it is first read; without `log`, to the default logger of that moment.
template <class Create>
auto loggedLazy(std::string name, Create func, vrk::ILog* log = nullptr, vrk::LogLevel level = vrk::LogLevel::DEBUG) {
    return Lazy::a([name = std::move(name), func = std::move(func), log, level]() mutable {
        vrk::ILog& target = log ? *log : vrk::Log::d();
        if (target.willLog(level)) target.log(level, format("Initializing lazy value: {0}", name));
        return func();
    });
}

} // namespace qel::lib::F
