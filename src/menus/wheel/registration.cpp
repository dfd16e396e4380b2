/*
 * Registers the wheel's scene types and a menus preview sample that runs the screen without a
 * server. The sample builds a player state, a key count and eight rewards from fixed data, wires
 * the counters found in the scene to the screen, and constructs the screen's logic around them.
 * Depending on the variant it then leaves the wheel idle or starts a spin, with the timings cut to
 * zero when the result should show at once.
 */
#include "menus/wheel/registration.h"

#include "core/json/config.h"
#include "menus/framework/menus_preview.h"
#include "menus/framework/screen_events.h"
#include "menus/wheel/spin_wheel_screen.h"
#include "platform/engine/content/registration.h"
#include "progression/data/database/kestrum_db.h"
#include "toolkit/async/async.h"

namespace menus {
namespace {

/// The eight rewards of the local server's wheel, and a player with 7 spin keys of 3 a spin.
Same8<WofReward> sampleRewards() {
    using T = WofRewardType;
    return {{T::SoftCurrency, 150}, {T::ResearchToken, 2}, {T::Doubler, 1},   {T::SkinToken, 3},
            {T::SoftCurrency, 400}, {T::ResearchToken, 5}, {T::SkinToken, 8}, {T::SoftCurrency, 1000}};
}

// Both corners of the end area are the same node, so the area has no extent and the tokens land on
// the counter itself.
game::TokenParticle landingOn(Handle<SceneNode> counter) {
    game::TokenParticle particle;
    particle.endPosition = Handle<RectTransform>(RectTransform::of(*counter));
    particle.endPositionAreaOtherCorner = particle.endPosition;
    return particle;
}

/// Variants: "nospins", "spinning" (the highlight under way), "result" (the overlay with the won reward); idle with two
/// spins by default.
void spinWheelSample(Handle<SceneNode> root, const std::string& variant, MenusPreview& preview) {
    KestrumDB::Init();
    // The text goes through format, so doubled braces stand for single ones and {0} takes the guid
    // of the configuration's first character, which ties the sample player to a character that
    // exists.
    const auto json = format(R"({{"state": {{
        "user": {{"nickname": "Kestrel", "softCurrency": 1200, "hardCurrency": 40, "availableAdSpins": 1,
                 "skinTokens": 5, "researchTokens": 12, "character": "{0}",
                 "chestKeys": {{"poolKeys": 0, "spinKeys": 7, "lastChestKeysChange": 0}}, "nextOffersRefresh": 0,
                 "dailyQuestRefresh": 0, "doublers": 2,
                 "dailyQuests": {{"e": [null, 0, 0], "m": [null, 0, 0], "h": [null, 0, 0]}}, "tutorialsPassed": 0,
                 "claimedRewards": [], "mmr": 1000, "expandedStorageLevel": 0, "campaignStage": 0}},
        "upgradables": [], "technologies": [], "selectedStartingWeapons": {{}}, "skinParts": {{}}}}}})",
                             GameConfigAsset::instance()->charactersData.characters.at(0)->guid.asString());
    const RxRef<std::shared_ptr<GameState>> state(
        Config::parseJson(json).rightOrThrow().get("state", GameState::parser(MMR{1000})),
        [](const auto&, const auto&) { return false; });
    const auto screen = root->getComponent<SpinWheelScreen>();
    // Counters are looked up by path, so the template must keep an Amount node with a Text under
    // each of the four Owned entries.
    const auto owned = [&](const char* name) { return root->find(format("Owned/{0}/Amount", name)); };
    for (const char* name : {"Soft", "Research", "Doublers", "Skin"}) owned(name)->getComponent<Text>()->setText("0");
    owned("Soft")->getComponent<Text>()->setText("1200");
    const SpinWheelScreensData data{
        {some(landingOn(owned("Soft"))), owned("Soft")->getComponent<Text>()},
        {some(landingOn(owned("Research"))), owned("Research")->getComponent<Text>()},
        {some(landingOn(owned("Doublers"))), owned("Doublers")->getComponent<Text>()},
        {some(landingOn(owned("Skin"))), owned("Skin")->getComponent<Text>()},
    };
    // With 3 keys a spin, 2 keys give 2 / 3 = 0 spins and 7 keys give 2.
    const RxRef<ChestKeys> keys(ChestKeys{variant == "nospins" ? 2u : 7u});
    const SpinWheelSession session{state,
                                   keys,
                                   ChestKeys{3},
                                   sampleRewards(),
                                   RxVal<bool>::constant(true),
                                   RxVal<bool>::constant(true),
                                   RxVal<Option<SpinWheelOfFortuneTutorial>>::constant(None),
                                   RxRef<Option<UiTutorial>>(None)};
    // "refused": the won reward waits and a press elsewhere was refused, which the preview's own stream never does.
    EventStream events = preview.events;
    const Subject<ScreenEventPtr> refused;
    events.refusedWhileBlocked = refused;
    const auto init = std::make_shared<SpinWheelScreen::Init>(screen, preview.tracker, events, session, data,
                                                              RxRef<std::uint32_t>(0), *GameConfigAsset::instance());
    // The screen's logic must outlive this function: once it is destroyed, its click and state
    // callbacks find no screen and do nothing.
    preview.keep.push_back(init);
    preview.keep.push_back(std::make_shared<RxRef<ChestKeys>>(keys));
    if (variant == "result" || variant == "refused") {
        // Zero durations and no blinks bring the routine to the overlay almost at once; stepTable
        // then holds just the won position.
        screen->duration = {qel::lib::Duration(0), qel::lib::Duration(0)};
        screen->blinkTimes = 0;
        screen->delayAfterSpin = qel::lib::Duration(0);
    }
    if (variant == "spinning" || variant == "result" || variant == "refused") {
        // Sets the flag that a server request would set, then spins to a fixed result that may be
        // doubled.
        init->setServerHandlingStarted();
        init->spin({Same8<>::Index::_4, true, EventCallback<bool>([](bool) {})});
    }
    if (variant == "refused") {
        // The hint is subscribed once the routine reaches the overlay, so a single early refusal
        // would go unheard; repeating it every 0.2 s makes sure one arrives afterwards.
        preview.keep.push_back(ASync::EveryXSeconds(0.2f, [refused] {
            refused.push(toEvent(ScreenEvents::SimpleButton::Type::Armory));
            return true;
        }));
    }
}

} // namespace

void registerWheelTypes() {
    kestrum::registerObjectTypes<WheelItem, SpinWheelScreen>();
    MenusPreview::addSample("templates/menus/wheel/spin_wheel_screen", spinWheelSample);
}

} // namespace menus
