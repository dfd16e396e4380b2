/*
 * Builds exceptions, renders them as text and offers plain functions that throw the common ones.
 * Each `ToString` extends the text of its base class, and an inner exception is rendered through
 * `exceptionText`, which rethrows the stored pointer to find out what it holds.
 */
#include "core/errors.h"

#include <execinfo.h>

#include "core/text/format.h"

namespace qel::lib {

Exception::Exception(std::string message, std::exception_ptr inner)
    : message_(std::move(message)), inner_(std::move(inner)) {
    // Records the stack where the exception is constructed, which need not be where it is thrown.
    // At most `maxFrames` addresses are kept.
    frameCount_ = backtrace(frames_, maxFrames);
}

// `typeid` on the object itself is meant to name the derived class, so subclasses need no name of
// their own.
std::string Exception::typeName() const { return lib::typeName(typeid(*this)); }

std::string Exception::ToString() const {
    std::string text = typeName() + ": " + message_;
    if (inner_) text += " ---> " + exceptionText(inner_);
    return text;
}

ArgumentException::ArgumentException(std::string message, std::string paramName)
    : Exception(std::move(message)), paramName_(std::move(paramName)) {}

std::string ArgumentException::ToString() const {
    // An empty name means none was given, and the extra line is left out.
    return Exception::ToString() + (paramName_.empty() ? "" : "\nParameter name: " + paramName_);
}

ArgumentNullException::ArgumentNullException(std::string paramName)
    : ArgumentException("Value cannot be null.", std::move(paramName)) {}

ArgumentOutOfRangeException::ArgumentOutOfRangeException(std::string message, std::string paramName,
                                                         std::string actualValue)
    : ArgumentException(std::move(message), std::move(paramName)), actualValue_(std::move(actualValue)) {}

std::string ArgumentOutOfRangeException::ToString() const {
    return ArgumentException::ToString() + (actualValue_.empty() ? "" : "\nActual value: " + actualValue_);
}

std::string exceptionText(const std::exception_ptr& error) {
    // Rethrowing a null pointer is undefined behaviour, so null gives an empty text.
    if (!error) return {};
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& thrown) {
        return toText(thrown);
    } catch (...) {
        // A thrown value that is not a `std::exception`, such as an int, has no text of its own
        // and gets the fixed message of `exceptionMessage`.
        return exceptionMessage(error);
    }
}

std::string exceptionMessage(const std::exception_ptr& error) {
    if (!error) return {};
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& thrown) {
        // The message alone, without the type name or inner exceptions that `Exception::ToString`
        // adds. It is copied into the returned string before the caught exception can go away.
        return thrown.what();
    } catch (...) {
        return "Unknown exception";
    }
}

void throwException(const char* message) { throw Exception(message); }

void throwUnreachable() { throwException("Unreachable code"); }

void throwNotSupported() { throw NotSupportedException(); }

// The index is signed, so a negative one is shown as it was passed: -1 with 3 elements gives
// "Index -1 is outside the 3 elements."
void throwIndexOutOfRange(std::int64_t index, std::size_t size) {
    fail<IndexOutOfRangeException>("Index {0} is outside the {1} elements.", index, size);
}

} // namespace qel::lib
