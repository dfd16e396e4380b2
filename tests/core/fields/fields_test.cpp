/*
 * Checks how YAML assets become typed structs and what can be done with them afterwards. A text is
 * added to an AssetFiles, loaded as a node with whatever it extends, and read into a Weapon
 * through the field lists declared here; copying, walking and validating go through the same
 * lists. The fixture registers the Effect subtypes before any read, and its Ids travel in the
 * FieldContext so that a Link can resolve or shift its id. One sample document serves most tests,
 * so a change to it must be carried into their expected values.
 */
#include <map>

#include <gmock/gmock.h>

#include "core/data/range.h"
#include "core/fields/asset_files.h"
#include "core/fields/codecs.h"
#include "core/fields/validation.h"
#include "core/text/format.h"

namespace qel::lib {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;

// The values are separate bits because a list of names is combined into one value: [Water, Air]
// reads as 2 | 4 = 6.
enum class Layer { Ground = 1, Water = 2, Air = 4 };
QEL_ENUM_NAMES(Layer, Ground, Water, Air)

struct Point {
    // The default of y is not zero, so a y that was left out (still 7) can be told from one that
    // was reset.
    float x = 0, y = 7;
    QEL_FIELDS(x, y)
};

struct Tenths {
    int raw = 0;
    // Takes exactly three characters with a dot in the middle: "2.5" gives 2 * 10 + 5 = 25. "fast"
    // has four and throws, and the reader puts file, line and field in front of that message.
    static Tenths fromFieldText(std::string_view text) {
        if (text.size() != 3 || text[1] != '.') fail<FormatException>("'{0}' is no tenth", text);
        return {(text[0] - '0') * 10 + text[2] - '0'};
    }
};

struct Ids {
    std::map<std::string, int> byName;
    int cloneOffset = 0;
};

struct Link {
    int id = 0;
    // Looks the name up in the Ids of the context. An unknown name is reported through the node
    // before at() is reached, so the message carries the position, as in "w.yaml:1:
    // effects[0].target: dangling".
    void readField(const AssetNode& node, const FieldContext& context) {
        const auto& names = context.get<const Ids>().byName;
        if (!names.contains(node.scalar())) node.fail("dangling");
        id = names.at(node.scalar());
    }
    // A copy gets a shifted id while the source keeps its own: with the fixture's offset, 5
    // becomes 105.
    void copyField(const Link& from, const FieldContext& context) { id = from.id + context.get<Ids>().cloneOffset; }
};

struct Effect {
    virtual ~Effect() = default;
    int delay = 1;
    QEL_FIELDS(delay)
};

// The target is required, so the bare name Burn in a list fails, while the bare name Stun is
// enough for an effect without required fields. Effects under then are owned and may nest further.
struct Burn : Effect {
    Link target;
    std::vector<std::unique_ptr<Effect>> then;
    QEL_DERIVED_FIELDS(Effect, required(target), then)
};

struct Stun : Effect {};

// Holds one field of each shape the reader handles. The document's keys for default_ and tag_ are
// "default" and "Tag". The field cached is kept out of the list, so neither reading nor copying
// touches it.
struct Weapon {
    std::string name = "unnamed";
    std::uint8_t clip = 30;
    bool default_ = false;
    Layer hits = Layer::Ground;
    Tenths rate;
    Option<Point> muzzle;
    std::array<int, 3> levels{1, 2, 3};
    std::map<Layer, Point> offsets;
    std::vector<std::shared_ptr<const Effect>> effects;
    std::string tag_;
    int cached = 0;
    QEL_FIELDS(uniqueValue(nonEmpty(name), "weapon, name"), clip, default_, hits, rate, muzzle, levels, offsets,
               effects, kestrumTag(storedAs(tag_, "Tag")))
};

class FieldsTest : public testing::Test {
protected:
    // A fixture is built anew for each test, so the same pairs are registered repeatedly and that
    // must stay allowed.
    FieldsTest() {
        registerType<Effect, Burn>("Burn");
        registerType<Effect, Stun>("Stun");
    }
    // The text always goes in under the name w, which is why messages start with w.yaml. Loaded
    // files are kept, so loading a different text needs forgetLoaded() or a new AssetFiles first.
    Weapon load(std::string yaml) {
        files.add("w", std::move(yaml));
        return readAsset<Weapon>(files.load("w"), FieldContext::of(ids));
    }

    AssetFiles files;
    Ids ids{{{"door", 5}}, 100};
};

// The anchor tip is merged into Water, whose own y then wins, giving (-1.5, 2). Air lists its
// values in field order, and levels gives one of three, leaving 2 and 3 as they were.
constexpr auto sample = R"(
name: Torch
default: true
hits: [Water, Air]
rate: 2.5
muzzle: &tip {x: -1.5}
levels: [9]
offsets: {Air: [3, 4], Water: {<<: *tip, y: 2}}
effects:
  - Stun
  - type: Burn
    target: door
    then: [{type: Burn, target: door, delay: 0x10}]
Tag: Player
)";

// Reaches effects[1].then[0]. Both at() and the casts to references throw on a wrong shape, so a
// test fails with an exception instead of following a null pointer.
const Burn& innerBurn(const Weapon& weapon) {
    return dynamic_cast<const Burn&>(*dynamic_cast<const Burn&>(*weapon.effects.at(1)).then.at(0));
}

TEST_F(FieldsTest, ReadsEveryShapeAndKeepsDefaults) {
    const auto weapon = load(sample);
    EXPECT_EQ(weapon.name, "Torch");
    EXPECT_EQ(weapon.clip, 30);
    EXPECT_TRUE(weapon.default_);
    EXPECT_EQ(static_cast<int>(weapon.hits), 6);
    EXPECT_EQ(weapon.rate.raw, 25);
    EXPECT_EQ(weapon.muzzle.get().y, 7);
    EXPECT_THAT(weapon.levels, ElementsAre(9, 2, 3));
    EXPECT_EQ(weapon.offsets.at(Layer::Air).y, 4);
    EXPECT_EQ(weapon.offsets.at(Layer::Water).x, -1.5f);
    EXPECT_NE(dynamic_cast<const Stun*>(weapon.effects.at(0).get()), nullptr);
    EXPECT_EQ(innerBurn(weapon).delay, 16);
    EXPECT_EQ(innerBurn(weapon).target.id, 5);
    EXPECT_EQ(weapon.tag_, "Player");
}

TEST_F(FieldsTest, CopiesDeeplyAndRemapsReferences) {
    auto weapon = load(sample);
    // Set on the source so that the copy's 0 proves that unlisted fields stay behind.
    weapon.cached = 1;
    Weapon copy;
    copyFields(weapon, copy, FieldContext::of(ids));
    EXPECT_EQ(innerBurn(copy).target.id, 105);
    EXPECT_EQ(innerBurn(weapon).target.id, 5);
    EXPECT_EQ(copy.muzzle.get().x, -1.5f);
    EXPECT_EQ(copy.offsets.at(Layer::Air).x, 3);
    EXPECT_EQ(copy.levels[0], 9);
    EXPECT_EQ(copy.cached, 0);
}

TEST_F(FieldsTest, WalksAndValidates) {
    auto weapon = load(sample);
    std::map<std::string, std::string> texts;
    // Paths join field names, list indexes and map keys, with enum keys given by name, as in
    // offsets.Air.y.
    FieldRef::to(weapon).walk([&](const std::string& path, const Field& field) { texts[path] = field.value.text(); });
    EXPECT_EQ(texts["effects[1].then[0].delay"], "16");
    EXPECT_EQ(texts["offsets.Air.y"], "4");

    Weapon nameless{.name = ""};
    // One validator serves all three checks because it remembers names between them: b is the same
    // weapon as a and clashes with it. Problems pile up in the order of the checks.
    FieldValidator validator([](std::string_view tag) { return tag == "Player"; });
    validator.check(FieldRef::to(weapon), "a");
    validator.check(FieldRef::to(weapon), "b");
    validator.check(FieldRef::to(nameless), "c");
    EXPECT_THAT(validator.problems(), ElementsAre("b: name: has the same weapon, name as a: name",
                                                  "c: name: must not be empty", "c: Tag: there is no tag ''"));
    // This rule concerns the whole range, so the problem names no field after "d".
    Range inverted(5, 3);
    FieldValidator ranges;
    ranges.check(FieldRef::to(inverted), "d");
    EXPECT_THAT(ranges.problems(), ElementsAre("d: Expected from (5) to be <= to (3)"));
}

TEST_F(FieldsTest, ExtendsMergesMapsAndPatchesOrAppendsToLists) {
    files.add("base/torch", sample);
    files.add("base/far", "{x: 8, y: 9}");
    files.add("base/big", "extends: ./torch\nclip: 99\neffects+: [Stun]");
    // Three texts are layered here: torch, then big with clip 99 and an appended Stun, then this
    // one. The list patch finds its elements by type name (Burn) or by index (0), so the list
    // keeps its three effects. Air takes (8, 9) from base/far and then its own y, giving (8, 0).
    const auto weapon = load(R"(
extends: base/big.yaml
muzzle: {y: 1}
offsets: {Air: {extends: base/far, y: 0}}
effects: {Burn: {then: {0: {delay: 3}}}}
)");
    EXPECT_EQ(weapon.name, "Torch");
    EXPECT_EQ(weapon.clip, 99);
    EXPECT_EQ(weapon.muzzle.get().x, -1.5f);
    EXPECT_EQ(weapon.muzzle.get().y, 1);
    EXPECT_EQ(weapon.offsets.at(Layer::Air).x, 8);
    EXPECT_EQ(weapon.offsets.at(Layer::Air).y, 0);
    EXPECT_EQ(weapon.effects.size(), 3u);
    EXPECT_EQ(innerBurn(weapon).delay, 3);
    EXPECT_THAT(files.list("base"), ElementsAre("base/big.yaml", "base/far.yaml", "base/torch.yaml"));
}

TEST_F(FieldsTest, ForgottenFilesAreReadAgainWithWhatTheyExtend) {
    files.add("base/torch", sample);
    files.add("base/big", "extends: ./torch\nclip: 99");
    EXPECT_EQ(load("extends: base/big").clip, 99);
    // Loaded files are kept: a new text shows only once they are forgotten.
    files.add("base/big", "extends: ./torch\nclip: 7");
    EXPECT_EQ(load("extends: base/big").clip, 99);
    files.forgetLoaded();
    const auto weapon = load("extends: base/big");
    EXPECT_EQ(weapon.clip, 7);
    EXPECT_EQ(weapon.name, "Torch");
}

TEST_F(FieldsTest, ErrorsNameFileLineAndField) {
    // An error names the file that holds the faulty text, not the one being loaded: a bad value
    // reached through extends is reported in bad.yaml. The cycle message lists the whole chain
    // back to its start.
    const std::pair<std::string, std::string> cases[] = {
        {"name: a\nmuzzle:\n  z: 1", "w.yaml:3: muzzle.z: unknown field; known are x, y"},
        {"\nclip: 256", "w.yaml:2: clip: expected a whole number from 0 to 255, found '256'"},
        {"hits: Lava", "w.yaml:1: hits: expected one of Ground, Water, Air, found 'Lava'"},
        {"rate: fast", "w.yaml:1: rate: 'fast' is no tenth"},
        {"levels: [1, 2, 3, 4]", "w.yaml:1: levels: expected at most 3 values"},
        {"effects:\n - Stun\n - type: Nap", "w.yaml:3: effects[1].type: 'Nap' is no registered type"},
        {"effects: [Burn]", "w.yaml:1: effects[0]: the field 'target' is missing"},
        {"effects: [{type: Burn, target: wall}]", "w.yaml:1: effects[0].target: dangling"},
        {"clip: 1\nclip: 2", "w.yaml:2: clip: given twice"},
        {"name: a\nlevels: [1, }", "w.yaml:2: levels: did not find"},
        {"name: a\nclip: \xff", "w.yaml:2: invalid"},
        {"levels: " + std::string(1000, '['), "nested too deeply"},
        {"extends: ../outside", "w.yaml:1: extends: no such file"},
        {"extends: bad", "bad.yaml:2: clip: expected"},
        {"extends: loop", "loop.yaml:1: muzzle.extends: a cycle: w.yaml -> loop.yaml -> w.yaml"},
    };
    for (const auto& [yaml, message] : cases) {
        // Starts from empty files for each case, since the w of the case before would otherwise be
        // kept.
        files = AssetFiles();
        files.add("bad", "\nclip: x");
        files.add("loop", "muzzle: {extends: w}");
        EXPECT_THAT([&] { load(yaml); }, testing::ThrowsMessage<AssetException>(HasSubstr(message))) << yaml;
    }
}

} // namespace
} // namespace qel::lib
