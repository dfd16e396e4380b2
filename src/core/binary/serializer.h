#pragma once

#include <functional>
#include <string>
#include <utility>

#include "core/binary/bytes.h"
#include "core/collections/rope.h"
#include "core/functional/shared_function.h"
#include "core/values/either.h"

namespace qel::lib::inline serialization {

using ByteRope = Rope<std::uint8_t>;

template <class A>
struct DeserializeInfo;

/// An error text, or the value with the number of bytes that it took.
template <class A>
using ReadResult = Either<std::string, DeserializeInfo<A>>;

namespace rws {

// The texts for the exception that is being handled.
std::string caughtInGuard(const std::type_info& type, int startIndex);
std::string caughtInFlatMapTry(const std::type_info& from, const std::type_info& to);

} // namespace rws

template <class A>
struct DeserializeInfo {
    A value{};
    int bytesRead = 0;

    template <class F>
    DeserializeInfo<HeldResult<F, A>> map(F&& mapper) const {
        return {mapper(value), bytesRead};
    }

    /// What `mapper` throws becomes the error text.
    template <class F, class B = HeldResult<F, A>>
    ReadResult<B> flatMapTry(F&& mapper) const {
        try {
            return ReadResult<B>::Right(map(mapper));
        } catch (...) {
            return ReadResult<B>::Left(rws::caughtInFlatMapTry(typeid(A), typeid(B)));
        }
    }
};

template <class A>
ReadResult<A> readSuccess(A value, int bytesRead) {
    return ReadResult<A>::Right({std::move(value), bytesRead});
}

template <class A>
using Serialize = SharedFunction<ByteRope(const A&)>;
template <class A>
using Deserialize = SharedFunction<ReadResult<A>(ByteSpan, int)>;

template <class A>
class ISerializer {
public:
    ISerializer() = default;
    explicit ISerializer(Serialize<A> serialize) : serialize_(std::move(serialize)) {}

    ByteRope serialize(const A& a) const { return serialize_(a); }
    Bytes toBytes(const A& a) const { return serialize(a).toArray(); }

private:
    Serialize<A> serialize_;
};

template <class A>
class IDeserializer {
public:
    IDeserializer() = default;
    explicit IDeserializer(Deserialize<A> deserialize) : deserialize_(std::move(deserialize)) {}

    /// Reads the value that begins at `startIndex`; the input may go on after it.
    ReadResult<A> deserialize(ByteSpan serialized, int startIndex = 0) const {
        return deserialize_(serialized, startIndex);
    }

private:
    Deserialize<A> deserialize_;
};

/// Writes and reads values of `A`. Immutable, cheap to copy, safe on any thread; core/binary/serialized_rw.h has the
/// primitives and the other combinators.
template <class A>
class ISerializedRW : public IDeserializer<A>, public ISerializer<A> {
public:
    using Value = A;

    ISerializedRW() = default;
    ISerializedRW(ISerializer<A> serializer, IDeserializer<A> deserializer)
        : IDeserializer<A>(std::move(deserializer)), ISerializer<A>(std::move(serializer)) {}
    ISerializedRW(Serialize<A> serialize, Deserialize<A> deserialize)
        : IDeserializer<A>(std::move(deserialize)), ISerializer<A>(std::move(serialize)) {}

    /// Another type in the same bytes. `read` returns an `Either` whose Left refuses the value; `write` may be a
    /// pointer to a member.
    template <class Read, class Write, class B = typename HeldResult<Read, A>::RightType>
    ISerializedRW<B> map(Read read, Write write) const {
        const auto serialize = [rw = *this, write](const B& b) { return rw.serialize(std::invoke(write, b)); };
        return {serialize, [rw = *this, read](ByteSpan bytes, int startIndex) {
                    auto inner = rw.deserialize(bytes, startIndex);
                    if (inner.isLeft()) return ReadResult<B>::Left(inner.unsafeGetLeft());
                    auto info = takeRight(inner);
                    auto mapped = read(std::move(info.value));
                    if (mapped.isRight()) return readSuccess<B>(takeRight(mapped), info.bytesRead);
                    return ReadResult<B>::Left("mapped deserializer failed in mapper: " + mapped.unsafeGetLeft());
                }};
    }

    template <class Read, class Write, class B = HeldResult<Read, A>>
    ISerializedRW<B> mapNoFail(Read read, Write write) const {
        return map([read](A a) { return Either<std::string, B>::Right(read(std::move(a))); }, std::move(write));
    }

    /// Rewrites the text of every failed read.
    template <class F>
    ISerializedRW mapError(F mapper) const {
        return {*this, IDeserializer<A>([rw = *this, mapper](ByteSpan bytes, int startIndex) {
                    return rw.deserialize(bytes, startIndex).mapLeft(mapper);
                })};
    }
};

namespace rws {

/// A serializer whose `tryDeserialize(bytes, startIndex)` returns a `DeserializeInfo` or throws.
template <class A, class TryDeserialize>
ISerializedRW<A> BaseRW(Serialize<A> serialize, TryDeserialize tryDeserialize) {
    return {std::move(serialize), [tryDeserialize](ByteSpan bytes, int startIndex) {
                try {
                    return ReadResult<A>::Right(tryDeserialize(bytes, startIndex));
                } catch (...) {
                    return ReadResult<A>::Left(caughtInGuard(typeid(A), startIndex));
                }
            }};
}

} // namespace rws
} // namespace qel::lib::inline serialization
