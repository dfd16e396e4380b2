#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>

namespace qel::lib {

/// The general error, and the base of every other. Misuse throws one; an expected failure is a value.
class Exception : public std::exception {
public:
    static constexpr int maxFrames = 32;

    explicit Exception(std::string message, std::exception_ptr inner = nullptr);

    const char* what() const noexcept override { return message_.c_str(); }
    const std::string& message() const { return message_; }
    /// The error that led to this one, or null.
    const std::exception_ptr& inner() const { return inner_; }
    std::string typeName() const;

    /// The return addresses at construction, innermost first; there are `frameCount()` of them.
    void* const* frames() const { return frames_; }
    int frameCount() const { return frameCount_; }

    /// "type: message", followed by the inner errors.
    virtual std::string ToString() const;

private:
    std::string message_;
    std::exception_ptr inner_;
    void* frames_[maxFrames]{};
    int frameCount_ = 0;
};

class ArgumentException : public Exception {
public:
    explicit ArgumentException(std::string message, std::string paramName = {});

    const std::string& paramName() const { return paramName_; }
    std::string ToString() const override;

private:
    std::string paramName_;
};

class ArgumentNullException : public ArgumentException {
public:
    explicit ArgumentNullException(std::string paramName);
};

class ArgumentOutOfRangeException : public ArgumentException {
public:
    explicit ArgumentOutOfRangeException(std::string message, std::string paramName = {}, std::string actualValue = {});

    /// The refused value as text; empty when the thrower did not give it.
    const std::string& actualValue() const { return actualValue_; }
    std::string ToString() const override;

private:
    std::string actualValue_;
};

class IllegalStateException : public Exception {
public:
    using Exception::Exception;
    IllegalStateException() : Exception("How did I get here?") {}
};

/// Refused by its kind, as a write to a read-only view is: the operation's name says enough, so it needs no message.
class NotSupportedException : public Exception {
public:
    using Exception::Exception;
    NotSupportedException() : Exception("The operation is not supported.") {}
};

/// Declares an error that adds nothing to its base but a name to catch it by.
#define QEL_EXCEPTION(Name)                     \
    class Name : public ::qel::lib::Exception { \
    public:                                     \
        using Exception::Exception;             \
    }

QEL_EXCEPTION(FormatException);
QEL_EXCEPTION(IndexOutOfRangeException);
QEL_EXCEPTION(InvalidCastException);
QEL_EXCEPTION(InvalidOperationException);
QEL_EXCEPTION(KeyNotFoundException);
QEL_EXCEPTION(NullReferenceException);
QEL_EXCEPTION(OverflowException);

/// "type: message" of whatever was thrown; empty for null.
std::string exceptionText(const std::exception_ptr& error);
/// The message alone of whatever was thrown; empty for null.
std::string exceptionMessage(const std::exception_ptr& error);

[[noreturn, gnu::cold]] void throwException(const char* message);
[[noreturn, gnu::cold]] void throwUnreachable();
/// Throws `NotSupportedException` without a message of its own.
[[noreturn, gnu::cold]] void throwNotSupported();
[[noreturn, gnu::cold]] void throwIndexOutOfRange(std::int64_t index, std::size_t size);

/// `index`, if it lies in [0, size); else throws `IndexOutOfRangeException`.
constexpr std::size_t checkIndex(std::int64_t index, std::size_t size) {
    if (static_cast<std::uint64_t>(index) >= size) throwIndexOutOfRange(index, size);
    return static_cast<std::size_t>(index);
}

} // namespace qel::lib
