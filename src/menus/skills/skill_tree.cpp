/*
 * Builds one technology tree's buttons and separators, binds them to the game state, and carries a
 * random research from click to recorded unlock. The constructor derives each button's state from
 * the game state, the campaign choice and the level. A research click opens the research popup,
 * whose confirmation pushes an unlock request with cancel and success callbacks. Success plays the
 * roulette coroutine, then records the unlock and opens the popup on the new technology. Callbacks
 * that may run after disposal go through the shared `self_` pointer, which is nulled before the
 * subscriptions end.
 */
#include "menus/skills/skill_tree.h"

#include "core/exts/collection_exts.h"
#include "platform/engine/input/input.h"
#include "platform/engine/system/application.h"
#include "reactive/log/log.h"
#include "reactive/values/rx_val_ops.h"
#include "toolkit/async/async.h"
#include "toolkit/async/waits.h"
#include "toolkit/nodes/ui_exts.h"

namespace menus {
namespace {

using ScaledWait = WaitForSecondsOn<TimeScale::Kestrum>;

// `t` is not clamped: 0 gives `from`, 1 gives `to`, and values outside that range overshoot.
float lerp(float from, float to, float t) { return from + (to - from) * t; }

// Moves the root's left edge and the panel by the same distance at once. With an initial x of 300,
// `t` 0.5 gives an offset of 150 and a panel x of -150; the y offset stays as it was.
void updateLeftPanel(const SkillTree& tree, Vector2 initialOffset, float t) {
    tree.rootTransform->setOffsetMin({lerp(initialOffset.x, 0, t), initialOffset.y});
    tree.leftPanel->setAnchoredPosition({lerp(0, -initialOffset.x, t), 0});
}

// Compares the text form exactly, so a guid written in another case or format does not match.
bool guidMatches(const TechnologySlot& slot, const std::string& guid) { return slot.guid.asString() == guid; }

/// The research roulette: slide the left panel away, walk a shuffled order of the locked buttons, blink and flip the
/// picked one, slide back. Every interval runs in scaled game time.
Routine animationRoutine(Handle<SkillTree> backing, std::vector<SkillTreeButtonData> buttons, std::string guid) {
    // The parameters are taken by value so that the coroutine frame owns them across every
    // suspension. The candidates are fixed here, before the first wait.
    std::vector<Handle<SkillButton>> candidates;
    for (const auto& data : buttons) {
        if (data.button.exists() && data.button->isLocked()) candidates.push_back(data.button);
    }
    // Read before the panel moves, because the closing slide has to return to this offset.
    const Vector2 initialOffset = backing->rootTransform->offsetMin();
    // Released with the routine's frame, also when it is stopped early.
    auto order = Extensions::ICollectionExts::shuffleRepeatedly(candidates, Rng::now()).GetEnumerator();

    for (const qel::lib::Percentage t : FrameRoutineInterval(backing->leftSlideDuration)) {
        updateLeftPanel(*backing, initialOffset, t.value());
        co_yield nextFrame;
    }

    // With nothing locked there is no order to draw from, so the ticking is skipped; the flip and
    // the slide back still follow.
    if (!candidates.empty()) {
        Handle<SkillButton> highlighted;
        const std::int32_t steps = backing->animationSteps;
        for (std::int32_t i = 0; i < steps; ++i) {
            // The previous button is switched off before the next is drawn, so one button at most
            // is lit. The handle is empty on the first step.
            if (highlighted.exists()) highlighted->setStateForAnimation(false);
            highlighted = order.next().get();
            highlighted->setStateForAnimation(true);
            GameplaySound::playIfSet(backing->tickSound, 1);
            // The curve is read at the step's fraction, which never reaches 1: of 20 steps, step 5
            // reads 0.25 and the last one 0.95. A factor of 2 with a step duration of 0.1 s waits
            // 0.2 s.
            const float factor = backing->animationDelay.evaluate(static_cast<float>(i) / static_cast<float>(steps));
            const auto wait = ScaledWait::a(factor * backing->animationStepDuration.seconds());
            co_yield wait;
        }
        if (highlighted.exists()) highlighted->setStateForAnimation(false);
    }

    // The result is looked up by guid among all buttons, independently of where the ticking
    // stopped. Without a match the handle stays empty and only the slide back remains.
    Handle<SkillButton> picked;
    for (const auto& data : buttons) {
        if (guidMatches(data.slot.get(), guid)) {
            picked = data.button;
            break;
        }
    }
    if (picked.exists()) {
        // Each pass waits twice, once lit and once unlit: 3 passes at 0.2 s take 1.2 s.
        for (std::int32_t i = 0; i < backing->animationLastStepCount; ++i) {
            picked->setStateForAnimation(true);
            GameplaySound::playIfSet(backing->finalTickSound, 1);
            const auto on = ScaledWait::a(backing->animationLastStepDuration.seconds());
            co_yield on;
            picked->setStateForAnimation(false);
            const auto off = ScaledWait::a(backing->animationLastStepDuration.seconds());
            co_yield off;
        }
        GameplaySound::playIfSet(backing->unlockSound, 1);
        // The flip narrows the button to zero width in the first half and widens it again in the
        // second.
        const auto half = backing->animationFlipDuration / 2;
        for (const qel::lib::Percentage t : FrameRoutineInterval(half)) {
            picked->rectTransform().setLocalScale({lerp(1, 0, t.value()), 1, 1});
            co_yield nextFrame;
        }
        // The look changes at the narrowest point, where the swap is hidden. Only the button
        // changes here; the game state is edited after the routine has finished.
        picked->setState(SkillTreeButtonState::Unlocked);
        for (const qel::lib::Percentage t : FrameRoutineInterval(half)) {
            picked->rectTransform().setLocalScale({lerp(0, 1, t.value()), 1, 1});
            co_yield nextFrame;
        }
    }

    // Runs the opening slide backwards by feeding it 1 - t, so a progress of 0.25 places the panel
    // where 0.75 did on the way in.
    for (const qel::lib::Percentage t : FrameRoutineInterval(backing->leftSlideDuration)) {
        updateLeftPanel(*backing, initialOffset, 1 - t.value());
        co_yield nextFrame;
    }
}

// The level matters only for a locked technology: one that is unlocked or active keeps its state
// even below the floor's required level.
SkillTree::ButtonState buttonStateOf(TechnologyStateKind technology, bool enoughLevels) {
    switch (technology) {
        case TechnologyStateKind::Locked:
            return enoughLevels ? SkillTree::ButtonState::Locked : SkillTree::ButtonState::LockedLevelBounded;
        case TechnologyStateKind::Unlocked: return SkillTree::ButtonState::Unlocked;
        case TechnologyStateKind::Active: return SkillTree::ButtonState::Active;
    }
    fail<ArgumentOutOfRangeException>("state: {0} is no technology state.", static_cast<int>(technology));
}

} // namespace

// `session` must not be null, as it is read at once. The two additive settings are copied here,
// while the tutorial values stay reactive.
SkillTreeSession SkillTreeSession::of(const LoggedInSessionPtr& session) {
    const std::weak_ptr<LoggedInSession> weak = session;
    return {
        .techsCanBeAdditive = session->serverGameConfig().techsCanBeAdditive,
        .techsCanBeAdditiveCampaign = session->serverGameConfig().techsCanBeAdditiveCampaign,
        .researchTalentTutorialOpt = session->researchTalentTutorialOpt,
        .activeUiTutorialOpt = session->activeUiTutorialOpt,
        .editState =
            [weak](const std::function<void(GameState&)>& edit) {
                // The lock keeps the session alive during the edit. One that is still referenced
                // but already disposed is skipped as well.
                if (const auto live = weak.lock(); live && !live->isDisposed()) live->editState(edit);
            },
        .queueAction =
            [weak](SessionActionPtr action) {
                if (const auto live = weak.lock(); live && !live->isDisposed()) live->queueAction(std::move(action));
            },
    };
}

// `technologies_` is a reference obtained from the member `techFor_`, since the parameter has been
// moved from. `techFor_` has to stay declared before it, because members are initialised in
// declaration order.
SkillTree::Init::Init(Handle<SkillTree> backing, GameStateRx gameState, RxVal<bool> campaignSelected,
                      std::shared_ptr<SkillTreePopup::Init> popup,
                      std::shared_ptr<SkillTreeUnlockRandomPopup::Init> researchPopup, EventStream events,
                      TechnologyFor techFor, UpgradableType type, TechnologyCostLadder costLadder,
                      TechnologyLevelLadder levelLadder, SkillTreeSession session)
    : backing(backing),
      gameState_(std::move(gameState)),
      campaignSelected_(std::move(campaignSelected)),
      popup_(std::move(popup)),
      researchPopup_(std::move(researchPopup)),
      events_(std::move(events)),
      techFor_(std::move(techFor)),
      type_(type),
      costLadder_(std::move(costLadder)),
      levelLadder_(std::move(levelLadder)),
      session_(std::move(session)),
      technologies_(techFor_.technologies()) {
    auto& tree = *backing;
    // The two marker nodes define the grid: the top one gives the first column's x and the y of
    // row 0, the bottom one the y of row 2. Only their positions are used, so they are hidden
    // below.
    posYTop_ = tree.topPosition->anchoredPosition().y;
    startX_ = tree.topPosition->anchoredPosition().x;
    posYBottom_ = tree.bottomPosition->anchoredPosition().y;

    tree.topPosition->node().setActive(false);
    tree.bottomPosition->node().setActive(false);
    tree.arrowSamples->node().setActive(false);

    const auto floorCount = static_cast<float>(technologies_.levels.size());
    // The margin left of the first column is repeated after the last. With a start x of 100, a
    // spacing of 260 and 5 floors the width is 200 + 1040 = 1240, and the last column stands at
    // 1140.
    tree.buttonsParent->setSizeWithCurrentAnchors(Axis::Horizontal, startX_ * 2 + tree.spacing * (floorCount - 1));
    // Once sized: a tree narrower than the view is centred in it, a wider one shows its first floors.
    tree.scrollRect->setHorizontalNormalizedPosition(0);

    const UpgradableGuid ownerGuid = techFor_.upgradableGuid();
    upgradableState_ = gameState_.map(
        [ownerGuid](const std::shared_ptr<GameState>& state) { return state->upgradableState(ownerGuid); });
    // This count sets the research price through `currentUnlockCost`, so it has to be assigned
    // before anything asks for the cost.
    techsUnlockedRx_ = gameState_.map([technologies = &technologies_](const std::shared_ptr<GameState>& state) {
        return state->technologiesUnlockedFor(*technologies);
    });

    // The cost is computed at the click, not when the popup opened. The reopen action travels with
    // the event, so its handler can bring this popup back.
    popup_->onUnlock.subscribe(tracker_, [this, ownerGuid](const TechnologyAndReopen& pair) {
        popup_->close();
        events_.push(makeEvent<ScreenEvents::TechnologyAction>(ownerGuid, pair.technology, type_, currentUnlockCost(),
                                                               pair.reopen));
    });
    popup_->onActivate.subscribe(tracker_, [this](const TechnologyAndReopen& pair) {
        popup_->close();
        events_.push(
            std::make_shared<SessionAction::ActivateTechnology>(pair.technology.slots.get(), pair.technology.row));
    });
    popup_->onClose.subscribe(tracker_, [this](Unit) { popup_->close(); });

    animationPlaying_.setValue(false);
    displayResearchButton_.setValue(true);
    // The research button needs both conditions: while the roulette plays it is hidden even if
    // locked technologies remain.
    RxValOps::zip(displayResearchButton_.asVal(), animationPlaying_.asVal(), [](bool display, bool playing) {
        return display && !playing;
    }).subscribe(tracker_, [backing](bool shown) { backing->buyButton->setActive(shown); });

    // The labels tell campaign from tournament only when the two settings differ; when they are
    // equal both stay hidden. Set before the subscription whose callback reads it.
    showCampaignTournamentText_ = session_.techsCanBeAdditive.b != session_.techsCanBeAdditiveCampaign.b;
    campaignSelected_.subscribe(tracker_, [this](bool campaign) {
        this->backing->campaignText->node().setActive(campaign && showCampaignTournamentText_);
        this->backing->tournamentText->node().setActive(!campaign && showCampaignTournamentText_);
    });

    allButtons_.clear();
    researchPopup_->onUnlock.subscribe(tracker_, [this](Unit unit) { research(unit); });
    researchPopup_->onClose.subscribe(tracker_, [this](Unit) { researchPopup_->close(); });

    // The lambda keeps the formula's address, so the formula has to outlive `level_`.
    const LevelFormula* formula = &techFor_.levelFormula();
    level_ = upgradableState_.map([formula](const UpgradableState& state) { return formula->apply(state.xp).level; });
    tree.levelRequirement->node().setActive(false);
    tree.separatorTemplate->node().setActive(false);

    const float middleY = (posYBottom_ + posYTop_) / 2;
    for (std::uint32_t index = 0; index < technologies_.levels.size(); ++index) {
        const TechFloor floor{index};
        const Level required = levelLadder_.levelFor(floor);
        // Added before this floor's buttons are made, because `createButton` reads `floors_` at
        // this index. The check is inclusive: a required level of 5 is met at exactly 5.
        floors_.push_back({required, level_.map([required](Level level) { return level.level >= required.level; })});
        if (index > 0) {
            const auto separator = instantiate(tree.separatorTemplate, &tree.buttonsParent->node());
            created_.push_back(Handle<SceneNode>(&separator->node()));
            separator->node().setActive(true);
            // Halfway between the two columns: with a start x of 100 and a spacing of 260, the
            // first separator stands at (100 + 360) / 2 = 230.
            separator->setAnchoredPosition({(floorPosX(TechFloor{index - 1}) + floorPosX(floor)) / 2, middleY});
        }
        for (const TechRow row : {TechRow::_0, TechRow::_1, TechRow::_2}) {
            // A slot whose button could not be made is left out, so `allButtons_` can be shorter
            // than three per floor and must not be indexed by floor and row.
            if (auto data = createButton(technologies_.levels[index], floor, row)) allButtons_.push_back(data.get());
        }
    }

    // The popup is opened through an event instead of directly, so the click is refused while the
    // roulette blocks events. The action may run after disposal, hence `self_` instead of `this`.
    UIExts::uiClick(tree.buyButton).subscribe(tracker_, [this](Unit) {
        events_.push(makeEvent<ScreenEvents::RunAction>(EventAction([self = self_] {
            if (Init* me = *self) me->openUnlockRandomPopup();
        })));
    });
    // The new count is ignored as an argument: `currentUnlockCost` reads it from
    // `techsUnlockedRx_`, which must already hold it when this runs.
    techsUnlockedRx_.subscribe(tracker_, [this](const TechNo&) {
        this->backing->buyButtonCost->setText(format("{0}", currentUnlockCost().tokens));
    });

    tree.researchTutorial->node().setActive(false);
    session_.researchTalentTutorialOpt.subscribe(tracker_, [this](const Option<ResearchTalentTutorial>& tutorial,
                                                                  const SubscriptionPtr& subscription) {
        if (tutorial.isNone() || tutorial.get().state != ResearchTalentTutorial::State::Research) return;
        // Ends the subscription before the highlight is built, so later values in the research
        // step do not build a second one.
        subscription->unsubscribe();
        const EventAction open([self = self_] {
            if (Init* me = *self) me->openUnlockRandomPopup();
        });
        const UiTutorialClickButton::Init highlight(
            this->backing->researchTutorial,
            Either<ScreenEventPtr, std::function<void()>>::Left(makeEvent<ScreenEvents::RunAction>(open)), tracker_,
            events_);
        highlight.show();
        // Closing the highlight moves the tutorial on to its confirmation step. The lambda holds
        // the tutorial value itself and needs nothing of the view.
        highlight.onClose().subscribeForOneEvent(tracker_, [active = session_.activeUiTutorialOpt](Unit) {
            active.setValue(some(UiTutorial(ResearchTalentTutorial{ResearchTalentTutorial::State::ConfirmResearch})));
        });
    });

    // Comes last because it reads the finished buttons and the unlock cost. It replaces the
    // provisional `true` given to `displayResearchButton_` above.
    technologiesStateChanged();
}

// Row 1 lies midway between the markers: with the top at 300 and the bottom at -100 it is placed
// at 100.
float SkillTree::Init::rowToYPos(TechRow row) const {
    switch (row) {
        case TechRow::_0: return posYTop_;
        case TechRow::_1: return lerp(posYTop_, posYBottom_, 0.5f);
        case TechRow::_2: return posYBottom_;
    }
    fail<ArgumentOutOfRangeException>("row: {0} is no row.", static_cast<int>(row));
}

// An exception is logged and turned into None, so a slot that fails costs its own button and not
// the whole tree.
Option<SkillTree::ButtonData> SkillTree::Init::createButton(const TechnologySlots& slots, TechFloor floor,
                                                            TechRow row) {
    try {
        const TechnologySlot& slot = slots[row];
        const Technology& technology = slot.technology;
        const auto button = backing->button.instantiate(backing->buttonsParent);
        // Registered right after creation, so `Dispose` destroys the node even if a later step
        // here throws.
        created_.push_back(Handle<SceneNode>(&button->node()));
        button->rectTransform().setAnchoredPosition({floorPosX(floor), rowToYPos(row)});
        const auto& iconTemplate = backing->techIcons->get(technology);
        button->setSkin(technology.numberText(), iconTemplate);

        // The lambdas below keep these addresses, so the technologies data must stay in place for
        // as long as the button's streams and actions are used.
        const TechnologySlots* slotsPtr = &slots;
        const TechnologySlot* slotPtr = &slot;
        const auto techState = RxValOps::zip(gameState_, campaignSelected_,
                                             [slotsPtr, slotPtr, additive = session_.techsCanBeAdditive,
                                              additiveCampaign = session_.techsCanBeAdditiveCampaign](
                                                 const std::shared_ptr<GameState>& state, bool campaign) {
                                                 return state->technologyStateIncludingDefaultTechs(
                                                     *slotsPtr, *slotPtr, campaign ? additiveCampaign : additive);
                                             });
        // Joins the level check to the technology's state. A button in LockedLevelBounded turns to
        // Locked by itself once the level is reached, with no rebuild.
        const auto state = RxValOps::zip(techState, floors_[floor.floor].enoughLevelsRx, buttonStateOf);
        state.subscribe(tracker_, [button](ButtonState value) { button->setState(value); });

        const TechnologyWithFloor place{TechnologySlotsRef{slotsPtr}, row, floor};
        // The action opens the popup for this very button; it hands itself over as the popup's reopen action.
        auto holder = std::make_shared<EventAction>();
        // The action needs a handle on itself to pass on as the reopen action. A strong pointer
        // would make it own itself and never be freed, so it holds a weak one.
        const EventAction openPopup([self = self_, state, place, weakHolder = std::weak_ptr(holder)] {
            Init* me = *self;
            const auto action = weakHolder.lock();
            if (me && action) me->openPopupFor(state, place, *action);
        });
        *holder = openPopup;
        // The empty callback exists for its capture: it keeps the holder alive with the tracker.
        // Without it the holder would die when this method returns, the weak lock would fail and
        // clicks would open nothing.
        tracker_.track([holder] {});
        UIExts::uiClick(Handle<SceneNode>(&button->node())).subscribe(tracker_, [this, openPopup](Unit) {
            events_.push(makeEvent<ScreenEvents::RunAction>(openPopup));
        });
        return some(ButtonData{openPopup, button, TechnologySlotRef{slotPtr}});
    } catch (const std::exception&) {
        Log::d().error(format("Creating {0} button for {1}/{2}/{3} failed!", "SkillTree", row, floor.floor,
                              techFor_.asset().name()),
                       std::current_exception());
        return None;
    }
}

void SkillTree::Init::openPopupFor(const RxVal<ButtonState>& state, TechnologyWithFloor technology,
                                   const EventAction& self) {
    const ButtonState current = state.value();
    // The state is read when the action runs, not when the click was made. A button in either
    // locked state ends here without a popup.
    if (current != ButtonState::Unlocked && current != ButtonState::Active) return;
    const Technology& shown = technology.slot().technology;
    popup_->open(current, technology, currentUnlockCost(), backing->techIcons->get(shown),
                 floors_[technology.floor.floor].requiredLevel, self);
}

// Takes the locked states from the buttons, so they must show the new state before this is called.
// Nothing subscribes it; it runs after construction, after a cancelled research and after a
// recorded unlock.
void SkillTree::Init::technologiesStateChanged() {
    bool anyLocked = false;
    for (const auto& data : allButtons_) anyLocked = anyLocked || data.button->isLocked();
    displayResearchButton_.setValue(anyLocked);
    const auto tokens = gameState_.value()->user()->researchTokens;
    // The sign is tested before the cast, because -1 as an unsigned 32-bit number is 4294967295
    // and would pass for enough tokens.
    backing->researchDot->setState(tokens >= 0 && static_cast<std::uint32_t>(tokens) >= currentUnlockCost().tokens &&
                                   anyLocked);
}

void SkillTree::Init::openUnlockRandomPopup() {
    if (Application::isEditor() && Input::getKey(KeyCode::T)) {
        // A look at the roulette that changes nothing.
        std::vector<ButtonData> locked;
        for (const auto& data : allButtons_) {
            if (data.button->isLocked()) locked.push_back(data);
        }
        // With no locked button there is no pick, and the preview ends without a roulette.
        if (const auto pick = Extensions::IListExts::random(locked)) {
            const auto button = pick.get().button;
            // The routine leaves the picked button looking unlocked, so the preview sets it back
            // to Locked. The game state is not touched.
            playRandomUnlockAnimation(pick.get().slot.get().guid.asString(), [button] {
                if (button.exists()) button->setState(ButtonState::Locked);
            });
        }
        return;
    }
    researchPopup_->open(currentUnlockCost());
}

void SkillTree::Init::research(Unit) {
    researchPopup_->close();
    // After a cancel the button and its dot are refreshed first, then the research popup opens
    // again with the current cost.
    const EventAction onCancel([self = self_] {
        if (Init* me = *self) {
            me->technologiesStateChanged();
            me->openUnlockRandomPopup();
        }
    });
    const EventCallback<QGuid> onSuccess([self = self_](QGuid picked) {
        if (Init* me = *self) {
            const std::string guid = picked.asString();
            // The server has the technology now: the state records it even when the view is gone meanwhile.
            me->playRandomUnlockAnimation(guid,
                                          [self, guid, session = me->session_, technologies = &me->technologies_] {
                                              // Recording comes before the refresh because
                                              // `openPopupFor` ignores a button that is still
                                              // locked. It uses the captured session and data, not
                                              // the view.
                                              recordUnlock(session, *technologies, guid);
                                              if (Init* alive = *self) alive->afterRecording(guid);
                                          });
        }
    });
    events_.push(makeEvent<ScreenEvents::UnlockRandomTechnology>(techFor_.upgradableGuid(), currentUnlockCost(),
                                                                 onCancel, onSuccess));
}

void SkillTree::Init::playRandomUnlockAnimation(std::string guid, std::function<void()> afterwards) {
    // Paired with the decrease in the finish callback. A count lets several blockers overlap
    // without one releasing another's block.
    events_.blockEvents.increase();
    animationPlaying_.setValue(true);
    const auto routine = ASync::StartFrameRoutine(animationRoutine(backing, allButtons_, std::move(guid)));
    // A disposed view stops the routine; it still finishes, so the events are let through again.
    routine->onFinish(
        [blockEvents = events_.blockEvents, afterwards = std::move(afterwards), playing = animationPlaying_] {
            // Events are let through before `afterwards`, so what it pushes is not refused. The
            // playing flag falls last, which keeps the research button hidden until the new state
            // is in. The captures are copies, as the view may be gone.
            blockEvents.decrease();
            afterwards();
            playing.setValue(false);
        });
    tracker_.track(routine);
}

void SkillTree::Init::recordUnlock(const SkillTreeSession& session, const data::Technologies& technologies,
                                   const std::string& guid) {
    // The edit captures by reference, so `editState` must run it before returning. After a logout
    // it does not run at all, and then no activation is queued either.
    session.editState([&session, &technologies, &guid](GameState& state) {
        for (const TechnologySlots& slots : technologies.levels) {
            for (const TechnologySlot* slot : slots.slots()) {
                if (!guidMatches(*slot, guid)) continue;
                state.unlockTechnology(*slot, false);
                session.queueAction(std::make_shared<SessionAction::ActivateTechnologyV2>(
                    slots, SerializableGUID::fromFieldText(slot->guid.asString())));
                // Leaves only this floor's slots; the search goes on with the next floor.
                break;
            }
        }
    });
}

// Runs the button's action directly and not as an event. If the technology has no button, nothing
// opens.
void SkillTree::Init::afterRecording(const std::string& guid) {
    technologiesStateChanged();
    for (const auto& data : allButtons_) {
        if (guidMatches(data.slot.get(), guid)) {
            data.openPopup();
            break;
        }
    }
}

void SkillTree::Init::Dispose() {
    // The destructor calls this again, so a second run has to return at once.
    if (std::exchange(disposed_, true)) return;
    *self_ = nullptr;
    // `self_` is already null here: stopping a running roulette fires its finish callback, which
    // must not reach back into this view. The nodes are destroyed afterwards, so no state
    // subscription can touch a button that is gone.
    tracker_.Dispose();
    for (const auto& node : created_) {
        if (node.exists()) destroy(node);
    }
    created_.clear();
}

} // namespace menus
