/*
 * Checks the types that components use to refer to things: optional and either-or values, node
 * templates, node states, random generators and assets that point to other assets. The fixture
 * turns a text of fields into a live component on a new node with two children, P and Q, which the
 * text can name. The tests then compare what the component holds with the text, and look at what
 * happens once a node behind a reference is destroyed.
 */
#include "platform/engine/content/registration.h"
#include "platform/engine/render/assets/sprite.h"
#include "toolkit/components/rng_option.h"
#include "toolkit/loading/resource_loader.h"
#include "toolkit/references/scene_node_state.h"
#include "toolkit/references/tag_template.h"
#include "toolkit/support/toolkit_test.h"

namespace vrk {
namespace {

using testing::ElementsAre;

struct Referrer : SceneComponent {
    KestrumOptionInt count;
    KestrumOptionSceneNode target;
    KestrumEither<Handle<SceneNode>, Vector2> place;
    SceneNodeTemplate row;
    SceneNodeStates states;
    RngOption random;
    QEL_FIELDS(count, target, place, row, states, random)
};

class References : public ToolkitTest {
protected:
    // Spawns a new node on each call, so the results of two calls are independent. The type is
    // registered first because the spawned text refers to it by name.
    Referrer& read(const std::string& fields) {
        registerObjectTypes<Referrer>();
        return *spawn("{Referrer: {" + fields + "}, children: {P: , Q: }}")->getComponent<Referrer>();
    }
};

TEST_F(References, AnOptionReadsEachOfItsForms) {
    // Empty and null both give None, while a plain 0 is a real value. In the long form both
    // spellings of the flag are accepted, and a false flag wins over the value beside it: 5 is
    // read as None.
    const std::pair<const char*, Option<int>> cases[] = {
        {"", None},
        {"count: ~", None},
        {"count: 0", some(0)},
        {"count: {_isSome: true, _value: 3}", some(3)},
        {"count: {isSome: true, _value: 4}", some(4)},
        {"count: {_isSome: false, _value: 5}", None},
    };
    for (const auto& [fields, expected] : cases) EXPECT_EQ(read(fields).count.value(), expected) << fields;
}

TEST_F(References, ValidationSkipsAnEmptyValueAndTheSideNotChosen) {
    using Fields = std::vector<std::string>;
    EXPECT_EQ(KestrumOptionInt().blacklistedFields(), Fields{"_value"});
    EXPECT_EQ(KestrumOptionInt(some(0)).blacklistedFields(), Fields());
    // A Some that holds a null handle is treated as empty, so its value is skipped too. It also
    // logs an error, which is taken on the next line.
    EXPECT_EQ(KestrumOptionSceneNode(some(Handle<SceneNode>())).blacklistedFields(), Fields{"_value"});
    EXPECT_THAT(takeErrors(), ElementsAre(testing::HasSubstr("was marked as Some, but referencing value was null!")));
    // An either made without a value is on its right side, so the left field "a" is the one to
    // skip.
    EXPECT_EQ((KestrumEither<int, float>().blacklistedFields()), Fields{"a"});
    EXPECT_EQ((KestrumEither<int, float>(Either<int, float>::Left(3)).blacklistedFields()), Fields{"b"});

    // With the flag off, the 5 from the text is still held. inspectValue() answers false and
    // resets it to 0, so no hidden value stays behind.
    auto& hidden = read("count: {_isSome: false, _value: 5}").count;
    EXPECT_EQ(hidden.unsafeGet(), 5);
    EXPECT_FALSE(hidden.inspectValue());
    EXPECT_EQ(hidden.unsafeGet(), 0);
}

TEST_F(References, AnOptionalNodeFollowsTheCloneAndOutlastsDestruction) {
    const auto& referrer = read("target: P, place: {_isA: true, a: Q}");
    EXPECT_EQ(referrer.target.value(), some(referrer.node().find("P")));
    EXPECT_EQ(referrer.place.value().leftValue(), some(referrer.node().find("Q")));
    // The handle is dead from here on, yet the option still says Some: being present was settled
    // before the node went away.
    destroyImmediate(referrer.target.unsafeGet());
    EXPECT_TRUE(referrer.target.isSome());
    EXPECT_TRUE(read("").place.isB());
}

TEST_F(References, AFlagWithoutAReferenceIsNoneAndAnError) {
    const KestrumOptionSceneNode option(some(Handle<SceneNode>()));
    EXPECT_TRUE(option.isNone());
    // Exactly one error is expected for making the option and asking it together.
    EXPECT_THAT(takeErrors(),
                ElementsAre(testing::HasSubstr(
                    "KestrumOption of KestrumOptionSceneNode was marked as Some, but referencing value was null!")));
}

TEST_F(References, ATemplateIsClonedOnceWhenFirstRead) {
    const auto& referrer = read("row: {tag: Row}");
    // Nothing is cloned yet: the node still has just P and Q. The first strict() adds the clone as
    // a third child and the second reuses it, so the count is 3 and not 4.
    const auto tag = referrer.row.lazyMap(referrer.transform(), [](Handle<SceneNode> row) { return row->tag(); });
    EXPECT_EQ(referrer.node().childCount(), 2);
    EXPECT_EQ(tag->strict() + tag->strict(), "RowRow");
    EXPECT_EQ(referrer.node().childCount(), 3);
    // Another wrapper around the same template node is equal and has the same hash. Once that node
    // is destroyed, the wrapper tests false and its hash is 0.
    const auto again = TagTemplate<>::a(referrer.row.template_());
    EXPECT_EQ(again, referrer.row);
    EXPECT_EQ(hashOf(again), hashOf(referrer.row));
    destroyImmediate(referrer.row.template_());
    EXPECT_FALSE(again);
    EXPECT_EQ(hashOf(again), 0);
}

TEST_F(References, AResourceReferenceGivesItsSprite) {
    Resources::addFile("art/dot.svg", R"(<svg xmlns="http://www.w3.org/2000/svg" width="4" height="4"/>)");
    // This asset holds no picture of its own; it names art/dot, which loading the reference has to
    // follow.
    Resources::addFile("refs/dot", "{type: SpriteResourceReference, _reference: art/dot}");
    const auto loaded = ResourceReference<Sprite>::load(PathStr("refs/dot"));
    EXPECT_EQ(loaded.rightValue(), some(Resources::require<Sprite>("art/dot")));
    const auto pointer = ResourceLoader::load<ResourceReference<Sprite>>(PathStr("refs/dot")).rightOrThrow();
    ResourceReference<Sprite>::getReferenceFromResource(pointer);
    // The pointing asset is checked after a step has run, not right after it was followed.
    step();
    EXPECT_FALSE(pointer) << "the pointing asset is let go once followed";
    const ErrorMsg missing = ResourceLoader::load<Sprite>(PathStr("refs/none")).leftOrThrow();
    EXPECT_THAT(missing.s, testing::MatchesRegex("Resource of type .*Sprite not found at: refs/none"));
    EXPECT_TRUE(missing.reportToErrorTracking);
}

TEST_F(References, StatesApplyEitherWay) {
    // Each pair is a node and whether it is on in the normal state. apply(false) turns both round:
    // P goes off and Q goes on.
    const auto& referrer = read("states: [[P, true], [Q, false]]");
    for (const bool normal : {false, true}) {
        referrer.states.apply(normal);
        EXPECT_EQ(referrer.node().find("P")->activeSelf(), normal);
        EXPECT_EQ(referrer.node().find("Q")->activeSelf(), !normal);
    }
}

TEST_F(References, AGeneratorIsSeededOrDrawnOnce) {
    EXPECT_EQ(read("random: {randomSeed: 42}").random.rng(), Rng(Rng::Seed(42)));
    // Without a seed, the first rng() draws a generator and later calls return an equal one. A
    // separate option draws its own, hence the inequality.
    const RngOption unseeded;
    const Rng first = unseeded.rng();
    EXPECT_EQ(unseeded.rng(), first);
    EXPECT_NE(RngOption().rng(), first);
}

} // namespace
} // namespace vrk
