/*
 * Feeds the test channel with what the game shows: the menu's state, its events and how far a
 * shade covers the active scene. openTestChannel installs the readers and a render hook that
 * remembers the shade of past frames; coverNow joins those with the present one. reportMenu ties
 * one menu controller to the channel and does nothing unless the channel is already open, so
 * openTestChannel has to come first.
 */
#include "flow/scene/channel_reports.h"

#include <array>

#include "game/match/controller/game_controller.h"
#include "menus/widgets/tutorial_click_button.h"
#include "platform/engine/loop/frame_loop.h"
#include "toolkit/diagnostics/test_channel.h"

namespace flow {
namespace {

constexpr const char* menuPart = "menu";

/// "MessagePopup" of `menus::MessagePopup::Init`.
std::string popupKind(const IPopup& popup) {
    std::string name = typeName(typeid(popup));
    // Five is the length of "+Init". A name such as "menus.MessagePopup+Init" becomes
    // "menus.MessagePopup" and then, cut after its last dot or plus, "MessagePopup".
    if (name.ends_with("+Init")) name.resize(name.size() - 5);
    const auto dot = name.find_last_of(".+");
    return dot == std::string::npos ? name : name.substr(dot + 1);
}

JsonObject tutorialFields(const UiTutorial& tutorial) {
    return std::visit(
        [](const auto& kind) {
            return JsonObject{{"name", JsonNode(shortTypeName<std::decay_t<decltype(kind)>>())},
                              {"step", JsonNode(toText(kind.state))}};
        },
        tutorial.kind());
}

JsonNode tutorialOf(const Option<UiTutorial>& tutorial) {
    return tutorial ? JsonNode(tutorialFields(tutorial.get())) : JsonNode();
}

JsonNode textOf(const Handle<Text>& label) { return label ? JsonNode(label->text()) : JsonNode(); }

JsonNode balancesOf(const Handle<TopBar>& bar) {
    if (!bar) return JsonNode();
    return JsonNode(JsonObject{{"soft", textOf(bar->softText)},
                               {"hard", textOf(bar->hardText)},
                               {"research", textOf(bar->researchTokensText)},
                               {"skins", textOf(bar->skinTokensText)},
                               {"doublers", textOf(bar->doublersNumber)}});
}

JsonNode menuState(const MainEntryPoint::Init& controller) {
    const auto& screen = controller.activeScreen().value();
    const auto& popup = controller.maybeActivePopup();
    const auto transitions = controller.backing ? controller.backing->screenTransitions : nullptr;
    // A controller that has not started yet counts as unsettled too, while a menu without a
    // transition component is judged by the other two conditions.
    const bool settled = controller.started() && !(transitions && transitions->inTransition()) &&
                         !controller.waitingForServer.activated().value();
    return JsonNode(JsonObject{
        {"screen", screen ? JsonNode(toText(screen.get()->screenType())) : JsonNode()},
        {"popup", popup ? JsonNode(popupKind(*popup.get())) : JsonNode()},
        {"tutorial", tutorialOf(controller.session->activeUiTutorialOpt.value())},
        {"settled", JsonNode(settled)},
        {"balances", balancesOf(controller.screens ? controller.screens->backing->topBar : nullptr)},
    });
}

/// The alpha of the menu's shade in the active scene when it is the main scene, else of the shade that a match's finish
/// screen fades in as the player leaves it.
Option<float> shadeNow() {
    const Handle<Scene> scene = SceneManager::activeScene();
    if (!scene) return None;
    const auto entry = SceneExts::findComponentOnRootSceneNodes<MainEntryPoint>(*scene);
    // A MainEntryPoint on a root node marks the main scene. There the answer is final: a missing
    // shade gives None and the match is not asked.
    if (entry.isRight()) {
        const auto transitions = entry.unsafeGetRight()->screenTransitions;
        if (!transitions || !transitions->transitionImage) return None;
        return some(transitions->transitionImage->color().a);
    }
    const auto match = game::GameController::instance();
    const auto exit = match ? match->exitShade : nullptr;
    if (!exit || !exit->image) return None;
    return some(exit->image->color().a);
}

/// The shade of the last two frames: its colour reaches the picture up to two frames after it is set.
std::array<Option<float>, 2>& recentShades() {
    static std::array<Option<float>, 2> shades;
    return shades;
}

/// The active scene's path and the highest alpha that the shade over it (`shadeNow`) had over this frame and the two
/// before, null where there is none.
JsonNode coverNow() {
    const Handle<Scene> scene = SceneManager::activeScene();
    if (!scene) return JsonNode();
    Option<float> shade = shadeNow();
    for (const auto& recent : recentShades()) {
        // An absent shade is not zero: it is skipped here, and a remembered one stands in if there
        // is none now. Remembered alphas of 1 and 0.6 with 0.3 now give 1.
        if (recent && (!shade || recent.get() > shade.get())) shade = recent;
    }
    return JsonNode(
        JsonObject{{"scene", JsonNode(scene->path())}, {"shade", shade ? JsonNode(shade.get()) : JsonNode()}});
}

} // namespace

void openTestChannel(const std::string& path) {
    TestChannel::open(path);
    TestChannel::setHighlightTest([](const SceneNode& node) {
        const auto highlight = node.getComponent<UiTutorialClickButton>();
        return highlight && highlight->isActiveAndEnabled();
    });
    TestChannel::setCoverReader(coverNow);
    // After the channel's own look at the frame, for the frames that follow.
    static bool hooked = false;
    // The channel may be opened again, but a second hook would shift the shades twice a frame and
    // lose the older one.
    if (std::exchange(hooked, true)) return;
    FrameLoop::hooks(Phase::Render).add([] {
        if (!TestChannel::isOpen()) return;
        auto& shades = recentShades();
        // Slot 0 holds the older frame, slot 1 the newer. The new pair is built in full before it
        // is assigned, so shades[1] is still the old value when read.
        shades = {shades[1], shadeNow()};
    });
}

void reportMenu(MainEntryPoint::Init& controller) {
    if (!TestChannel::isOpen()) return;
    TestChannel::addStatePart(menuPart, [&controller] { return menuState(controller); });
    // The state part refers to the controller, so it has to go with the tracker, before the
    // controller does.
    controller.tracker.track([] { TestChannel::removeStatePart(menuPart); });
    controller.activeScreen().subscribe(
        controller.tracker, [](const Option<std::shared_ptr<IUsableGameScreen>>& screen) {
            if (!screen) return;
            TestChannel::event("screen", JsonObject{{"screen", JsonNode(toText(screen.get()->screenType()))}});
        });
    // Remembers the kind last reported, since a change brings just the new popup. Replacing one
    // popup by another sends popupClosed for the old kind and then popup for the new; closing the
    // last sends popupClosed alone.
    auto shown = std::make_shared<std::string>();
    controller.activePopup().subscribe(controller.tracker, [shown](const Option<std::shared_ptr<IPopup>>& popup) {
        const std::string kind = popup ? popupKind(*popup.get()) : std::string();
        if (!shown->empty()) TestChannel::event("popupClosed", JsonObject{{"popup", JsonNode(*shown)}});
        if (!kind.empty()) TestChannel::event("popup", JsonObject{{"popup", JsonNode(kind)}});
        *shown = kind;
    });
    controller.session->activeUiTutorialOpt.subscribe(controller.tracker, [](const Option<UiTutorial>& tutorial) {
        if (tutorial) TestChannel::event("menuTutorial", tutorialFields(tutorial.get()));
    });
    TestChannel::event("menuStarted");
}

} // namespace flow
