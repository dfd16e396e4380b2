#pragma once

#include <vector>

#include "reactive/log/backtrace.h"

namespace vrk {

/// One call, as far as it is known; what is not stays empty or 0.
struct StackFrame {
    struct Parameter {
        std::string type;
        std::string name;
    };

    std::string declaringType;
    std::string method;
    std::vector<std::string> genericArguments;
    std::vector<Parameter> parameters;
    std::string file;
    std::int32_t line = 0;
};

namespace StackFrameExts {

BacktraceElem toBacktraceElem(const StackFrame& frame);
std::string declaringClassString(const StackFrame& frame);
/// `name[A,B](Type parameter, ...)`.
std::string methodString(const StackFrame& frame);
std::string fileAndLine(const StackFrame& frame);

} // namespace StackFrameExts
} // namespace vrk
