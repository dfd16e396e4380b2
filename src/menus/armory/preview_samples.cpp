/*
 * Registers four menu screens as preview samples, each of which signs in to a server on localhost
 * before it builds anything. The helper signedIn wraps a screen's build function in the steps they
 * share: read the port, log in, optionally unlock everything, then call the build function with
 * the session. What must outlive the login callback goes into the preview's keep list, the session
 * first and the screen's objects after it. The variant string picks the unlocked account and, for
 * the stats popup, the item to show.
 */
#include "menus/armory/preview_samples.h"

#include "game/character/animations/game_config_init.h"
#include "menus/armory/armory_screen.h"
#include "menus/armory/character_screens.h"
#include "menus/armory/playground_armory.h"
#include "menus/framework/menus_preview.h"
#include "menus/stats/stats_popup.h"
#include "online/session/initializer.h"
#include "online/session/session.h"
#include "platform/engine/content/resources.h"
#include "platform/engine/system/preference_store.h"
#include "reactive/log/log.h"

namespace menus {
namespace {

// Changes the given state directly, so it is run inside editState. Each character is unlocked
// before its XP is added, so the state that receives the 1500 XP is read after the unlock.
void ownEverything(GameState& state, const GameConfigAsset& config) {
    for (const auto& weapon : config.weapons.allWeapons()) state.unlockUpgradable(weapon->guid);
    for (const auto& character : config.charactersData.characters) {
        state.unlockUpgradable(character->guid);
        state.updateUpgradableState(state.upgradableState(character->guid).addXP({1500}));
        // A character without an entry in the animation database has no skin parts to unlock and
        // is passed over.
        if (const auto* skins = CharacterAnimationConfig::db().find(character)) {
            for (const auto& [guid, item] : skins->byGuid) state.getSkinParts(*character)->unlockItem(guid);
        }
    }
}

using WithSession = std::function<void(Handle<SceneNode> root, const LoggedInSessionPtr& session, MenusPreview& preview,
                                       const std::string& variant)>;

/// "weapons/x" or "characters/x", after "rich:" or alone; the first character otherwise.
StatsItem statsItemOf(const std::string& variant, const GameConfigAsset& config) {
    // "rich:weapons/singularity" loses its first five characters and loads
    // "db/weapons/singularity". Plain "rich" has no colon, so it stays whole, matches neither
    // prefix and ends at the first character.
    const std::string name = variant.starts_with("rich:") ? variant.substr(5) : variant;
    if (name.starts_with("weapons/")) return StatsItem::Right(Resources::require<RangedWeaponDataAsset>("db/" + name));
    if (name.starts_with("characters/")) return StatsItem::Left(Resources::require<CharacterDataAsset>("db/" + name));
    // Needs at least one configured character, as front() on an empty list is undefined.
    return StatsItem::Left(config.charactersData.characters.front());
}

// The returned sample only starts the login. The build function runs from the completion callback,
// so the screen may appear after the sample call has returned.
MenusPreview::Sample signedIn(WithSession build) {
    return [build](Handle<SceneNode> root, const std::string& variant, MenusPreview& preview) {
        // The game server's port, from "MenusPreview:serverPort" (by default the local server's own).
        const auto port = static_cast<std::uint16_t>(preferences().getInt("MenusPreview:serverPort", 8080));
        // The stored port serves one sample: once read it is removed, and the next sample falls
        // back to 8080 unless the key is set again.
        preferences().deleteKey("MenusPreview:serverPort");
        const ServerUrl url{{ServerHost{"localhost"}, ServerPort{port}}, false};
        GlobalSession::init(url, GameInit::instance(true, false), false)
            .signIn(GameConfigAsset::instance(), None, None)
            .onComplete([build, root, variant, preview = Handle<MenusPreview>(&preview)](const LoginOutcome& outcome) {
                // The preview or the root node may be gone by the time the login completes, so
                // both handles are tested before use.
                if (!preview || !root) return;
                // Only the third alternative of the outcome carries a session; the others are
                // logged and leave the root as it was.
                if (!outcome.isC()) {
                    Log::d().error(format("Preview sign-in failed: {0}", toText(outcome)));
                    return;
                }
                const LoggedInSessionPtr session = outcome.unsafeGetC();
                // The unlocking comes before the build function, so the screen is built from an
                // account that already owns everything.
                if (variant == "rich" || variant.starts_with("rich:")) {
                    session->editState([&](GameState& state) { ownEverything(state, *session->gameConfig()); });
                }
                preview->keep.push_back(session);
                build(root, session, *preview, variant);
            });
    };
}

} // namespace

void registerArmoryPreviewSamples() {
    MenusPreview::addSample(
        "templates/menus/armory/armory_screen",
        signedIn([](Handle<SceneNode> root, const LoggedInSessionPtr& session, MenusPreview& p, const std::string&) {
            p.keep.push_back(std::make_shared<ArmoryScreen::Init>(root->getComponent<ArmoryScreen>(), p.tracker,
                                                                  p.events, session->gameConfig()->weapons, *session));
        }));
    MenusPreview::addSample(
        "templates/menus/armory/character_selection",
        signedIn([](Handle<SceneNode> root, const LoggedInSessionPtr& session, MenusPreview& p, const std::string&) {
            // The screen is given the config by dereferencing this pointer, so the config goes
            // into the keep list as well, ahead of the screen.
            const auto config = std::make_shared<GameConfigAsset::Init>(session->gameConfig());
            p.keep.push_back(config);
            p.keep.push_back(std::make_shared<CharacterSelectionScreen::Init>(
                root->getComponent<CharacterSelectionScreen>(), p.tracker, p.events, *session, *config,
                RxRef<CharacterDataAsset::Init>(config->characters.front())));
        }));
    MenusPreview::addSample(
        "templates/menus/armory/customization",
        signedIn([](Handle<SceneNode> root, const LoggedInSessionPtr& session, MenusPreview& p, const std::string&) {
            // A local is enough here, since only the first character is taken from it.
            const GameConfigAsset::Init config(session->gameConfig());
            p.keep.push_back(std::make_shared<CharacterCustomizationScreen::Init>(
                root->getComponent<CharacterCustomizationScreen>(), p.events, session, session->gameConfig(),
                config.characters.front(), true, false));
        }));
    MenusPreview::addSample(
        "templates/menus/stats/stats_popup", signedIn([](Handle<SceneNode> root, const LoggedInSessionPtr& session,
                                                         MenusPreview& p, const std::string& variant) {
            const auto popup =
                std::make_shared<StatsPopup::Init>(root->getComponent<StatsPopup>(), p.events, p.tracker,
                                                   session->gameConfig(), session, RxVal<bool>::constant(false));
            p.keep.push_back(popup);
            popup->show(statsItemOf(variant, *session->gameConfig()), true);
        }));
}

} // namespace menus
