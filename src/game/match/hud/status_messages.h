#pragma once

#include "core/collections/dictionary.h"
#include "core/data/duration.h"
#include "platform/engine/text/text.h"
#include "platform/engine/ui/graphics/image.h"
#include "progression/data/assets/game_config_sections.h"
#include "reactive/trackers/disposable_tracker.h"
#include "reactive/values/rx_ref.h"
#include "sim/state/fwd.h"
#include "sim/values/team.h"
#include "toolkit/nodes/scene_node_pool.h"

namespace vrk {
class SimpleLayout;
}

namespace game {

class LocalPlayerData;
class PlayerController;

/// One short-lived message of the HUD, with optional pictures and coloured borders; it fades and then goes.
class StatusMessage final : public SceneComponent {
public:
    using DisposeAction = std::function<void(StatusMessage&)>;

    Handle<Text> text;
    Handle<Image> imageOnLeft, imageOnRight;
    Handle<Graphic> borderLeft, borderRight;
    Color yourTeam = Color::green, enemyTeam = Color::red;
    qel::lib::Duration showDuration = qel::lib::Duration::fromSeconds(3);
    qel::lib::Duration fadeOutDuration = qel::lib::Duration::fromSeconds(1);
    QEL_FIELDS(text, imageOnLeft, imageOnRight, borderLeft, borderRight, yourTeam, enemyTeam, showDuration,
               fadeOutDuration)

    /// A border flag is true for your team's colour, false for the enemy's, none for no border.
    void init(const std::string& message, DisposeAction dispose, Handle<Sprite> leftImage, Handle<Sprite> rightImage,
              Option<bool> rightBorderOfYourTeam, Option<bool> leftBorderOfYourTeam);
    /// Whether it has faded out, at the engine time `now`.
    bool isOver(float now) const;
    /// The text's alpha at `now`.
    float alphaAt(float now) const;
    /// Hands itself back to its owner.
    void Dispose();
    IDisposableTracker& dt();

private:
    void update() override;

    float started_ = 0;
    DisposeAction dispose_;
    std::unique_ptr<DisposableTracker> dt_;
};

/// The permanent message that tells the local player what to do in the mode, and the list of short-lived messages
/// under it.
class StatusMessagesController {
public:
    struct PoolKey {
        std::string text;
        Option<Team> team;
        QEL_RECORD(PoolKey, text, team)
    };

    /// Clears the team texts that earlier matches made: their colours followed that match's local team.
    StatusMessagesController(IDisposableTracker& tracker, Handle<Text> permanentMessage,
                             Handle<StatusMessage> messageTemplate, Handle<RectTransform> messagesParent,
                             const LocalPlayerData& localPlayerData, const GameConfigSections::TeamsData& teamsData,
                             Handle<vrk::SimpleLayout> messagesLayout);

    /// Every frame: the pulse of the permanent message, and its text for the mode.
    void update(const Frame& f);
    StatusMessage& addMessage(const std::string& text, Option<Team> team, TextBorder border,
                              Handle<Sprite> leftImage = nullptr, Handle<Sprite> rightImage = nullptr,
                              Option<bool> rightBorderOfYourTeam = None, Option<bool> leftBorderOfYourTeam = None);
    /// False while the local player has no character in the last frame seen.
    bool isMyTeam(Team team) const;
    /// Notes the local character's team in `f`; `update` does it every frame.
    void seeFrame(const Frame& f);
    /// The text in the team's gradient, for your team or the enemy's; the text alone without a team.
    const std::string& teamString(const std::string& text, Option<Team> team);

    RxVal<bool> showPermanentMessage() const { return showPermanentMessage_; }
    /// The permanent message for `character` in `f`; none when the mode has nothing to say.
    static Option<std::string> permanentMessageFor(const Frame& f, const Character& character);

    /// Shared by every controller of the process.
    static Dictionary<PoolKey, std::string>& teamTextPool();

private:
    Handle<Text> permanentMessage_;
    const LocalPlayerData* localPlayerData_;
    Handle<vrk::SimpleLayout> messagesLayout_;
    SceneNodePoolPtr<Handle<StatusMessage>> pool_;
    RxRef<bool> showPermanentMessage_{false};
    std::string gradientColorYourTeam_, gradientColorEnemyTeam_;
    StatusMessage::DisposeAction messageDisposeAction_;
    /// The local character's, as last seen.
    Option<Team> myTeam_;
};

} // namespace game
