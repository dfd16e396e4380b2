/*
 * Damages a valid sample thousands of times and feeds each copy to a reader: the binary
 * serializers, gzip, JSON with its config parsers, and YAML asset files. Each test hands `mutate`
 * its sample and a callback that reads the bytes, checks what came out and returns whether they
 * were accepted. An exception the callback does not catch fails the test, so a reader may refuse
 * only in its own way.
 */
#include <random>

#include <gtest/gtest.h>

#include "core/binary/collection_rws.h"
#include "core/binary/gzip.h"
#include "core/data/duration.h"
#include "core/data/range.h"
#include "core/data/url.h"
#include "core/fields/asset_files.h"
#include "core/fields/codecs.h"
#include "core/json/collection_parsers.h"
#include "core/json/json.h"
#include "core/text/utf8.h"
#include "core/time/date_time.h"
#include "core/values/decimal.h"
#include "core/values/guid.h"

// Damaged copies of valid samples must end in a value or a proper error. Worth most under the sanitizers.
namespace qel::lib {
namespace {

constexpr int rounds = 4000;

// Makes one to three edits, each on what the one before it left, and stops early once nothing
// remains.
Bytes mutated(Bytes bytes, std::mt19937& random) {
    for (auto edits = 1 + random() % 3; edits > 0 && !bytes.empty(); --edits) {
        const auto at = bytes.begin() + random() % bytes.size();
        // The range is 0 to 11 bytes long and never passes the end: with 3 bytes left the modulus
        // is 4, so the length is 0 to 3. An empty range makes some edits change nothing.
        const auto end = at + random() % std::min<std::size_t>(bytes.end() - at + 1, 12);
        // Copied before the edit, because `insert` may not take its source from the vector it
        // changes.
        const Bytes piece(at, end);
        switch (random() % 6) {
            case 0: *at = static_cast<std::uint8_t>(random()); break;
            case 1: *at = bytes[random() % bytes.size()]; break;
            // Suits length fields: four 0xFF bytes read as a signed count give -1, four 0x7F bytes
            // a huge positive one.
            case 2: std::fill(at, end, random() % 2 ? 0xFF : 0x7F); break;
            case 3: bytes.erase(at, end); break;
            case 4: bytes.insert(bytes.begin() + random() % bytes.size(), piece.begin(), piece.end()); break;
            default: bytes.erase(end, bytes.end()); break;
        }
    }
    // A copy of exactly this size lets the sanitizer see a read past the end.
    return {bytes.begin(), bytes.end()};
}

/// `accepts` tells whether the input read well.
void mutate(const Bytes& sample, const std::function<bool(const Bytes&)>& accepts) {
    // If the undamaged sample were refused, the refusals counted below would prove nothing.
    ASSERT_TRUE(accepts(sample));
    // A fixed seed gives the same damage in each run, so a failure can be repeated.
    std::mt19937 random(20260101);
    int accepted = 0;
    for (int i = 0; i < rounds; ++i) accepted += accepts(mutated(sample, random));
    // Both outcomes must occur: no accepted copy would mean the damage hides the deeper code, and
    // no refused one that it goes unnoticed.
    EXPECT_GT(accepted, 0);
    EXPECT_LT(accepted, rounds);
}

// The view borrows the bytes and is valid only as long as they are.
std::string_view textOf(const Bytes& bytes) { return {reinterpret_cast<const char*>(bytes.data()), bytes.size()}; }

TEST(Mutation, Serializers) {
    using namespace SerializedRW;
    const auto rw = kv(dictionary(str(), array(opt(either(byteArray(), guid())))),
                       kv(kv(dateTime(), dateTimeMillisTimestamp()), kv(uri(), immutableHashSet(flt()))));
    decltype(rw)::Value sample;
    sample.Key.add("é", {some(Either<Bytes, Guid>(Bytes{1, 2})), None, some(Either<Bytes, Guid>(Guid()))});
    sample.Key.add("b", {});
    const auto time = DateTime::fromBinary(0x489F7FF5F7B5A710);
    sample.Value = {{time, time}, {Uri("https://u@[::1]:8/p?q#f"), {1.f, 2.f}}};
    mutate(rw.toBytes(sample), [&](const Bytes& bytes) {
        const auto result = rw.deserialize(bytes);
        EXPECT_LE(result.unsafeGetRight().bytesRead, std::ssize(bytes));
        return result.isRight();
    });
}

TEST(Mutation, GZip) {
    mutate(GZip::compress(utf8::encode("a text, a text, and the same text once more")), [](const Bytes& bytes) {
        try {
            return !GZip::decompress(bytes).empty();
        } catch (const InvalidDataException&) {
            return false;
        }
    });
}

TEST(Mutation, Json) {
    const auto parser = Config::configParser().flatMapTry([](const Config& c) {
        c.get("m", Config::dictParser(Config::stringParser(), Config::listParser(Config::opt(Config::floatParser()))));
        c.get("o.d", Config::decimalParser());
        c.get("o.t", Config::dateTimeParser());
        c.get("o.f", Config::doubleFromStringParser());
        return c.get("r", URange::parser());
    });
    // The escaped surrogate pair, the exponents, the time offset and the comma inside the number
    // text give the edits delicate places to hit.
    const auto sample = R"({"m":{"\ud83d\ude00é\n":[1,-2.5e-3,null]},"loginToken":"x","r":[1,2],"b":[true,false],
        "o":{"d":"-12.50e1","t":"2020-03-04T05:06:07.25+02:00","f":"1,5.5e3"}})";
    mutate(utf8::encode(sample), [&](const Bytes& bytes) {
        const auto config = Config::parseJson(textOf(bytes));
        // A parse error counts as a refusal when it has a text to show.
        if (config.isLeft()) return config.unsafeGetLeft().ToString().empty();
        const auto written = Json::Serialize(config.unsafeGetRight().root());
        // Compared with the first output rather than the input, since spacing and escapes need not
        // survive a round trip.
        EXPECT_EQ(Json::Serialize(Json::Deserialize(written)), written);
        return config.unsafeGetRight().eitherAs(parser).isRight();
    });
}

struct Branch {
    std::string name;
    Option<Duration> wait;
    FRange size;
    std::map<int, bool> flags;
    std::vector<Branch> children;
    QEL_FIELDS(name, wait, size, flags, children)
};

TEST(Mutation, AssetFiles) {
    const auto sample = R"(extends: base
size: &s [1, 2.5]
flags: {0x1: true}
children:
  a: {wait: 1.5s, size: *s, <<: {name: "b"}}
children+: [{extends: ./base}]
)";
    mutate(utf8::encode(sample), [](const Bytes& bytes) {
        AssetFiles files;
        // The base stays whole; only `file` receives the damaged bytes.
        files.add("base", "children: [{name: a}]");
        files.add("file", std::string(textOf(bytes)));
        try {
            readAsset<Branch>(files.load("file"));
            return true;
        } catch (const AssetException& error) {
            // The sample reaches `base` through both `extends` entries, so an error may rightly
            // name either file.
            EXPECT_TRUE(error.message().starts_with("file.yaml:") || error.message().starts_with("base.yaml:"))
                << error.message();
            return false;
        }
    });
}

} // namespace
} // namespace qel::lib
