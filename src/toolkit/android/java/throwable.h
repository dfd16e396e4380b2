#pragma once

#include "reactive/log/log_entry.h"
#include "toolkit/android/binding.h"

namespace vrk::android {

struct Writer : Binding {
    using Binding::Binding;
};

struct StringWriter : Writer {
    using Writer::Writer;
    StringWriter() : Writer(Droid::jo("java.io.StringWriter")) {}
};

struct PrintWriter : Writer {
    using Writer::Writer;
    explicit PrintWriter(const Writer& writer) : Writer(Droid::jo("java.io.PrintWriter", writer)) {}
};

struct StackTraceElement : Binding {
    using Binding::Binding;
    StackTraceElement(std::string_view declaringClass, std::string_view methodName, const Option<std::string>& fileName,
                      std::int32_t lineNumber)
        : Binding(Droid::jo("java.lang.StackTraceElement", declaringClass, methodName, fileName, lineNumber)) {}
};

struct Throwable : Binding {
    using Binding::Binding;
    explicit Throwable(std::string_view message) : Binding(Droid::jo("java.lang.Throwable", message)) {}

    std::string message() const { return java().call<std::string>("getMessage"); }
    /// Innermost first.
    std::vector<StackTraceElement> getStackTrace() const;
    void printStackTrace(const PrintWriter& writer) const { java().call("printStackTrace", writer); }
    std::string stacktraceString() const;
};

namespace StackTraceElementExts {

StackTraceElement asAndroid(const BacktraceElem& element);
/// With `$` for whatever cannot stand in the name of a Java class.
std::string methodAsAndroid(std::string_view method);

} // namespace StackTraceElementExts
} // namespace vrk::android
