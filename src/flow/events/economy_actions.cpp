/*
 * Carries out the menu's purchases, unlocks, reward claims and wheel spins. An event usually runs
 * through a check of the player's means, a popup to confirm, and then either a queued session
 * action or a server request with a matching edit of the local state. Rewards tend to pass through
 * the reward screen, which is handed the state edit as a callback; if that screen is missing the
 * edit is made at once. Many callbacks run after the event is gone, so they hold copies of its
 * data, and those that use this object are wrapped in whileAlive.
 */
#include "flow/events/event_stream_handling.h"
#include "menus/skills/technology_with_floor.h"
#include "online/records/state/game_state.h"

namespace flow {

using namespace ScreenEvents;

namespace {

/// Counts of the game's data and replies are unsigned; the state's balances are 32-bit signed.
std::int32_t toInt32(std::int64_t value, ILog* log = nullptr, std::string_view what = {}) {
    // Values too large stay at the limit instead of wrapping to a negative balance: 2147483647 +
    // 100 remains 2147483647. The log is optional and reports this upper case alone; the lower
    // limit is applied silently.
    if (value > INT32_MAX) {
        if (log) log->error(format("{0} of {1} is out of range, using {2}", what, value, INT32_MAX));
        return INT32_MAX;
    }
    if (value < INT32_MIN) return INT32_MIN;
    return static_cast<std::int32_t>(value);
}

/// A refresh that the server refuses as early, asked for on a device whose clock runs ahead of the server's: nothing
/// was drawn, and the player may ask again once the time has come.
template <class T>
Either<ServerAPI::RequestError, Option<T>> dueOrNone(const Either<ServerAPI::RequestError, T>& reply) {
    using Out = Either<ServerAPI::RequestError, Option<T>>;
    // Three outcomes: a reply becomes a Right with a value, the refusal "not-due" a Right without
    // one, and other errors stay Left. Callers must therefore test the option even after success.
    if (reply.isRight()) return Out::Right(some(reply.unsafeGetRight()));
    if (reply.unsafeGetLeft().refusal() == some(std::string("not-due"))) return Out::Right(None);
    return Out::Left(reply.unsafeGetLeft());
}

} // namespace

// Returns whether the event's type is known here. A purchase that stops for lack of currency still
// counts as handled.
bool EventStreamHandling::handleEconomyEvent(const ScreenEvent& event) {
    if (const auto* e = dynamic_cast<const PurchaseForHardCurrencyClick*>(&event)) {
        purchaseForHardCurrency(*e);
    } else if (const auto* e = dynamic_cast<const PurchaseLootBoxForHardCurrencyClick*>(&event)) {
        purchaseLootBoxForHardCurrency(*e);
    } else if (const auto* e = dynamic_cast<const ShopOfferClick*>(&event)) {
        shopOfferClicked(*e);
    } else if (const auto* e = dynamic_cast<const UnlockPopupBuyClicked*>(&event)) {
        unlockPopupBuyClicked(*e);
    } else if (const auto* e = dynamic_cast<const ArmoryItemClicked*>(&event)) {
        armoryItemClicked(*e);
    } else if (const auto* e = dynamic_cast<const TechnologyAction*>(&event)) {
        technologyAction(*e);
    } else if (const auto* e = dynamic_cast<const ScreenEvents::UnlockRandomTechnology*>(&event)) {
        // The qualified name picks the menu event; the request type of the same name lives in
        // online.
        unlockRandomTechnology(*e);
    } else if (const auto* e = dynamic_cast<const ExpandStorage*>(&event)) {
        expandStorage(*e);
    } else if (const auto* e = dynamic_cast<const ScreenEvents::ClaimDailyQuestReward*>(&event)) {
        claimDailyQuestReward(*e);
    } else if (const auto* e = dynamic_cast<const ClaimInboxMessages*>(&event)) {
        claimInboxMessages(*e);
    } else if (const auto* e = dynamic_cast<const CollectLevelReward*>(&event)) {
        collectLevelReward(*e);
    } else {
        return false;
    }
    return true;
}

UpgradableGuid EventStreamHandling::firstUnlockedStartingWeapon() {
    const auto& state = session().gameState();
    // The predicate reads the current state, so the answer can change after an unlock. Callers
    // that need the same weapon in two places look it up once and keep it.
    return UpgradableGuid(session().gameConfig()->weapons.firstUnlockedStartingWeapon(
        [&state](const UpgradableGuid& guid) { return state->upgradableState(guid).unlocked; }));
}

Option<CharacterDataAsset::Init> EventStreamHandling::characterById(const std::string& id) {
    // Compares ids in their text form and returns None if the host lists no such character.
    for (const auto& character : host_.characters()) {
        if (character.asset->guid.asString() == id) return some(character);
    }
    return None;
}

// Shows rewards and leaves the state edit to the screen's callback. An empty finish means that
// claiming the rewards is the whole edit; a caller that passes its own must claim them itself.
void EventStreamHandling::rewardDisplay(const Rewards& rewards, EditState finish) {
    const RewardScreenPtr screen = host_.chestRewards({RewardsWithMaybeChest{None, rewards}});
    // Captures rewards by value, because finish can run after this call has returned.
    if (!finish) finish = [rewards](GameState& state) { state.claimReward(rewards); };
    // Without the screen the rewards are still granted.
    if (!available(screen.get(), "chest rewards screen")) {
        session().editState(finish);
        return;
    }
    screen->show(sc(), whileAlive([this, finish] { session().editState(finish); }));
}

void EventStreamHandling::purchaseForHardCurrency(const PurchaseForHardCurrencyClick& event) {
    const std::uint32_t price = event.action->item.hardCurrency;
    // Both sides are widened to 64 bits, since balances are signed and prices unsigned. Compared
    // as 32-bit unsigned numbers, a balance of -5 would count as 4294967291 and pass for a price
    // of 100.
    if (std::int64_t{session().hardCurrency()} < std::int64_t{price}) {
        onNotEnoughHardCurrency(price);
        return;
    }
    // Copied because the popup's callback runs after the event may be gone.
    const auto action = event.action;
    showUnlockPopup(UnlockPopupConfig(some(event.icon), action->text(), UnlockCostHard{price},
                                      SessionCallback(whileAlive([this, action] {
                                          // The purchase is queued first, then its rewards are
                                          // shown; rewardDisplay gets no finish, so it uses its
                                          // default edit.
                                          queue(action);
                                          rewardDisplay(action->rewards());
                                      })),
                                      true, None));
}

// Opens a popup with the price and the drop chances. Nothing is requested until the player
// confirms; the server's reply then supplies the rewards.
void EventStreamHandling::purchaseLootBoxForHardCurrency(const PurchaseLootBoxForHardCurrencyClick& event) {
    const auto request = event.request;
    const std::uint32_t needed = event.hardCurrencyNeeded;
    const auto chest = event.chest;
    // An amount of 1 with the name Big reads "Big box", and 3 reads "3 Big boxes".
    const std::string label =
        request.amount == 1 ? format("{0} box", chest.name) : format("{0} {1} boxes", request.amount, chest.name);
    const auto onBuyClick = whileAlive([this, request, needed, chest] {
        // Checked when the buy button is pressed, so it sees the balance of that moment and not
        // the one from when the popup opened.
        if (std::int64_t{session().hardCurrency()} < std::int64_t{needed}) {
            onNotEnoughHardCurrency(needed);
            return;
        }
        requestAndWaitForResponse<PurchaseLootBoxForHardCurrency::Response>([request](ConnectedServerAPI& api) {
            return api.purchaseLootBoxForHardCurrency(request);
        }).onComplete(whileAlive([this, request, needed, chest](const PurchaseLootBoxForHardCurrency::Response& reply) {
            // The popup stays open while the request runs and closes once the reply is here,
            // before the reward screen takes over.
            host_.closePopup();
            const Rewards rewards = reply.rewards;
            // The price and the rewards go into one edit, so the state does not show one without
            // the other. A balance of 500 with 120 needed becomes 380 before the rewards are
            // added.
            const EditState finish = [rewards, needed](GameState& state) {
                auto& user = *state.user();
                user.hardCurrency = toInt32(std::int64_t{user.hardCurrency} - std::int64_t{needed});
                state.claimReward(rewards);
            };
            const ChestAndCount boxes{chest, toInt32(request.amount)};
            const RewardScreenPtr screen = host_.chestRewards({RewardsWithMaybeChest{some(boxes), rewards}});
            // Without the screen the boxes are still granted.
            if (!available(screen.get(), "chest rewards screen")) {
                session().editState(finish);
                return;
            }
            screen->show(sc(), whileAlive([this, finish] { session().editState(finish); }));
        }));
    });
    showUnlockPopup(UnlockPopupConfig(some(chest.sprite), label, UnlockCostHard{needed}, SessionCallback(onBuyClick),
                                      false, some(event.humanReadableProbabilities)));
}

// Buys a shop offer. A free one is requested straight away, while a priced one goes through the
// unlock popup, whose confirmation calls the same buyOffer with the cost.
void EventStreamHandling::shopOfferClicked(const ShopOfferClick& event) {
    // Offer and index are copied, as the lambdas below outlive the event.
    const ConcreteShopOffer offer = event.offer;
    const std::uint32_t offerIdx = event.offerIdx;

    // Equipping what the offer gave, for the popup's equip button.
    const auto getEquipAction = [this, &offer]() -> Option<SessionCallback> {
        // The outer lambda borrows offer by reference, which holds because it is called before
        // this method returns. The callbacks it hands out keep their own copies. Offers of tokens
        // or currency have nothing to equip and give None.
        if (const auto* part = std::get_if<SkinPartOffer>(&offer.value)) {
            return some(SessionCallback(whileAlive([this, part = *part] {
                // Looked up when the button is pressed. If the host does not list the character,
                // or its configuration lacks the part, nothing is queued.
                const auto character = characterById(part.character.asString());
                if (character.isNone()) return;
                const auto& init = character.get();
                const auto* item = init.animationCfg ? init.animationCfg->byGuid.find(part.id) : nullptr;
                if (!item) return;
                // The part's character is selected first when another one is active, so the queue
                // holds the character change ahead of the part change.
                if (!(host_.selectedCharacter() == init))
                    queue(std::make_shared<SessionAction::SelectCharacter>(part.character));
                queue(std::make_shared<SessionAction::SelectSkinPart>(init, item->type, part.id));
            })));
        }
        if (const auto* character = std::get_if<CharacterOffer>(&offer.value)) {
            return some(SessionCallback(whileAlive([this, guid = character->character] {
                queue(std::make_shared<SessionAction::SelectCharacter>(guid));
            })));
        }
        if (const auto* weapon = std::get_if<WeaponOffer>(&offer.value)) {
            // The weapon goes to whichever character is selected when the button is pressed.
            return some(SessionCallback(whileAlive([this, guid = weapon->weapon] {
                queue(
                    std::make_shared<SessionAction::SelectStartingWeapon>(host_.selectedCharacter().asset->guid, guid));
            })));
        }
        return None;
    };

    // A cost of None stands for a free offer and skips the payment in the state edit.
    const auto buyOffer = [this, offer, offerIdx](Option<IUnlockCostShopOffer> cost) {
        // Looked up once, then used for both the request and the local unlock, so the server and
        // the state are given the same weapon even if the state changes in between.
        const UpgradableGuid startingWeapon = firstUnlockedStartingWeapon();
        UseShopOffer::Request request{offerIdx, RangedWeaponDataLink{startingWeapon.asString()}};
        requestAndWaitForResponse<UseShopOffer::Response>([request](ConnectedServerAPI& api) {
            return api.useShopOffer(request);
        }).onComplete(whileAlive([this, offer, offerIdx, cost, startingWeapon](const UseShopOffer::Response& reply) {
            // Holds copies of all it needs, the reply included, since it may run later as the
            // reward screen's callback.
            const auto applyState = [this, offer, offerIdx, cost, startingWeapon, reply] {
                session().editState([&](GameState& state) {
                    if (cost) state.useCurrency(cost.get());
                    auto& user = *state.user();
                    ILog& log = host_.log();
                    // The last branch takes any offer type not named before it, which today is
                    // soft currency. A new offer type needs a branch of its own above it.
                    std::visit(
                        [&]<class Offer>(const Offer& o) {
                            if constexpr (std::is_same_v<Offer, SkinPartOffer>) {
                                state.getSkinParts(o.character)->unlockItem(o.id);
                            } else if constexpr (std::is_same_v<Offer, CharacterOffer>) {
                                state.unlockCharacter(o.character, startingWeapon);
                            } else if constexpr (std::is_same_v<Offer, WeaponOffer>) {
                                state.unlockUpgradable(o.weapon);
                            } else if constexpr (std::is_same_v<Offer, SkinTokensOffer>) {
                                user.skinTokens =
                                    toInt32(std::int64_t{user.skinTokens} + o.tokens, &log, "Skin tokens");
                            } else if constexpr (std::is_same_v<Offer, ResearchTokensOffer>) {
                                user.researchTokens =
                                    toInt32(std::int64_t{user.researchTokens} + o.tokens, &log, "Research tokens");
                            } else {
                                user.softCurrency =
                                    toInt32(std::int64_t{user.softCurrency} + o.currency, &log, "Soft currency");
                            }
                        },
                        offer.value);
                });
                // Puts the reply's new offer into the slot that was bought and leaves the other
                // slots to stay as they are.
                session().shopOffersRx.setValue(session().shopOffersRx.value().replaceOffer(offerIdx, reply.newOffer));
                session().logShopOfferBought(offer);
            };
            // Tokens and currency get a reward screen. A skin part, character or weapon leaves
            // this empty, and its state edit is made at once.
            Option<Rewards> shown;
            if (const auto* tokens = std::get_if<SkinTokensOffer>(&offer.value))
                shown = some(Rewards{.skinTokens = tokens->tokens});
            if (const auto* tokens = std::get_if<ResearchTokensOffer>(&offer.value))
                shown = some(Rewards{.researchTokens = tokens->tokens});
            if (const auto* currency = std::get_if<SoftCurrencyOffer>(&offer.value))
                shown = some(Rewards{.softCurrency = currency->currency});
            if (shown.isNone()) {
                applyState();
                return;
            }
            const RewardScreenPtr screen = host_.chestRewards({RewardsWithMaybeChest{None, shown.get()}});
            if (!available(screen.get(), "chest rewards screen")) {
                applyState();
                return;
            }
            // The whole edit is left to the screen's callback, so the payment and the new offer
            // wait along with the tokens.
            screen->show(sc(), whileAlive(applyState));
        }));
    };

    const IUnlockCostShopOffer price = offer.price();
    // Decided before any popup is built, so a free offer asks for no confirmation.
    if (isFree(price)) {
        buyOffer(None);
        return;
    }
    showUnlockPopup(UnlockPopupConfig(offer, SessionCallback(whileAlive([buyOffer, price] { buyOffer(some(price)); })),
                                      getEquipAction()));
}

void EventStreamHandling::unlockPopupBuyClicked(const UnlockPopupBuyClicked& event) {
    // Checks the means against the state at the moment of the click. If something is lacking,
    // onSuccess does not run and the popup is not closed here.
    if (const auto lack = NotEnoughResources::check(*session().gameState(), event.cost)) {
        onNotEnoughResources(lack.get());
        return;
    }
    event.onSuccess();
    // An equip step takes precedence over autoClose: when there is one, it runs and the popup is
    // not closed here. The second pair of parentheses calls the callback taken from the option.
    if (event.maybeShowEquip) {
        event.maybeShowEquip.get()();
    } else if (event.autoClose) {
        host_.closePopup();
    }
}

void EventStreamHandling::lockedCharacterClicked(Handle<CharacterDataAsset> character) {
    // The starting weapon is looked up inside the callback, so it is the one that is first when
    // the player confirms.
    showUnlockPopup(UnlockPopupConfig(character, character->unlockCost, SessionCallback(whileAlive([this, character] {
                                          queue(std::make_shared<SessionAction::UnlockCharacter>(
                                              character, firstUnlockedStartingWeapon()));
                                      }))));
}

void EventStreamHandling::armoryItemClicked(const ArmoryItemClicked& event) {
    const auto weapon = event.weaponAsset;
    // The order of the checks decides what the player sees. A weapon that is both above the
    // player's level and too expensive reports the level; an unlocked one opens its skill tree
    // before any cost is looked at.
    if (const auto level = event.lockedState.levelRequirement()) {
        showMessagePopup({.message = format("Reach player level {0} to unlock this weapon", level.get().oneBased())});
        return;
    }
    if (!event.lockedState.isLocked()) {
        pushScreen(host_.weaponSkillTree(weapon));
        return;
    }
    if (const auto lack = NotEnoughResources::check(*session().gameState(), IUnlockCostShopOffer(weapon->unlockCost))) {
        onNotEnoughResources(lack.get());
        return;
    }
    showUnlockPopup(UnlockPopupConfig(weapon, weapon->unlockCost, SessionCallback(whileAlive([this, weapon] {
                                          // The unlock is queued before the selection, because the
                                          // weapon has to be owned before it is equipped. The
                                          // character is read from the state when the player
                                          // confirms.
                                          queue(std::make_shared<SessionAction::UnlockStartingWeapon>(weapon));
                                          queue(std::make_shared<SessionAction::SelectStartingWeapon>(
                                              session().gameState()->user()->characterGuid, weapon->guid));
                                      }))));
}

void EventStreamHandling::technologyAction(const TechnologyAction& event) {
    // Tested before anything is queued, so a shortage leaves no half-done unlock behind.
    if (const auto lack = NotEnoughResources::checkResearchTokens(*session().gameState(), event.unlockCost)) {
        onNotEnoughResources(lack.get());
        return;
    }
    const TechnologyWithFloor& technology = event.technology;
    // Unlock first, then activate: both concern the same technology, and the second builds on the
    // first.
    queue(std::make_shared<SessionAction::UnlockTechnology>(event.upgradable, technology.slot(), event.unlockCost));
    queue(std::make_shared<SessionAction::ActivateTechnology>(technology.slots.get(), technology.row));
    // Returns a reference to the counter for this kind of item. A type outside the three cases
    // raises an exception instead of counting under the wrong heading.
    const auto counter = [&]() -> StoredAnalyticsCounter& {
        switch (event.type) {
            case UpgradableType::Weapon: return *session().technologyFloorReachedWeapon;
            case UpgradableType::StartingWeapon: return *session().technologyFloorReachedStarterWeapon;
            case UpgradableType::Character: return *session().technologyFloorReachedCharacter;
        }
        fail<ArgumentOutOfRangeException>(format("UpgradableType {0}", static_cast<int>(event.type)));
    };
    // Records the highest floor: after floor 5, reaching floor 3 leaves the counter at 5.
    counter().setValueIfBigger(static_cast<std::int32_t>(technology.floor.floor));
}

void EventStreamHandling::unlockRandomTechnology(const ScreenEvents::UnlockRandomTechnology& event) {
    if (const auto lack = NotEnoughResources::checkResearchTokens(*session().gameState(), event.unlockCost)) {
        onNotEnoughResources(lack.get());
        return;
    }
    const online::UnlockRandomTechnology::Request request{event.upgradable};
    // Cost and callback are copied, since the event may be gone when the reply arrives.
    const auto cost = event.unlockCost;
    const auto onSuccess = event.onSuccess;
    // The second function is the state edit that belongs to the request, here the payment. The
    // completion callback holds onSuccess and not this object, so it needs no whileAlive.
    requestAndWaitForResponse<online::UnlockRandomTechnology::Response>(
        [request](ConnectedServerAPI& api) { return api.unlockRandomTechnology(request); },
        [cost](GameState& state) { state.useCurrency(IUnlockCostBase(cost)); })
        .onComplete(
            [onSuccess](const online::UnlockRandomTechnology::Response& reply) { onSuccess(reply.technologyId); });
}

void EventStreamHandling::expandStorage(const ExpandStorage& event) {
    // Made before the question is asked, so the player is not invited to confirm something they
    // cannot pay for.
    if (const auto lack = NotEnoughResources::checkHardCurrency(*session().gameState(), event.cost)) {
        onNotEnoughResources(lack.get());
        return;
    }
    const auto cost = event.cost;
    showMessagePopup({.message = format("Expand chest keys storage to {0}?", event.newAmount),
                      .confirmButton = some(MessagePopup::Button{
                          "Expand", SessionCallback(whileAlive([this, cost] {
                              requestAndWaitForResponse<ServerAPI::Success>(
                                  [](ConnectedServerAPI& api) { return api.expandChestStorage(); },
                                  [cost](GameState& state) {
                                      auto& user = *state.user();
                                      // The new level and its price are part of one edit, so they
                                      // take effect together.
                                      user.expandedStorageLevel = user.expandedStorageLevel.next();
                                      // Widened before the subtraction, so the result is a signed
                                      // 64-bit number that toInt32 can limit.
                                      user.hardCurrency = toInt32(std::int64_t{user.hardCurrency} - cost.hardCurrency);
                                  });
                          }))})});
}

void EventStreamHandling::claimDailyQuestReward(const ScreenEvents::ClaimDailyQuestReward& event) {
    // The action receives the number of keys a spin costs, and a callback that starts a normal
    // spin. When the callback runs is up to the action.
    queue(std::make_shared<SessionAction::ClaimDailyQuestReward>(
        event.id, SessionCallback(whileAlive([this] { spinWheel(false); })),
        toInt32(session().serverGameConfig().chests.keysToSpin.keys)));
}

void EventStreamHandling::claimInboxMessages(const ClaimInboxMessages& event) {
    host_.closePopup();
    // A 64-bit sum, so that many rewards together do not wrap at 32 bits.
    std::uint64_t keys = 0;
    std::vector<InboxMessageId> ids;
    for (const auto& message : event.messages) {
        ids.push_back(message.id);
        // Every message's id is collected, but just the unclaimed quest rewards add keys.
        if (const auto* reward =
                dynamic_cast<const InboxMessagePayload::UnclaimedDailyQuestReward*>(message.payload.get()))
            keys += reward->reward;
    }
    const std::uint32_t keysToSpin = session().serverGameConfig().chests.keysToSpin.keys;
    // Messages leave the local state when the queued action calls back, not when the player
    // clicks. With 100 keys needed, rewards of 40 and 70 make 110 and start a spin, while a single
    // 80 starts none.
    const auto onComplete = whileAlive([this, ids, keys, keysToSpin] {
        session().editState([&ids](GameState& state) {
            for (const auto& id : ids) state.inboxMessages().delete_(id);
        });
        if (keys >= keysToSpin) spinWheel(false);
    });
    queue(std::make_shared<SessionAction::UseInboxMsgs>(
        ImmutableArray<InboxMessageId>(ids), SessionCallback(onComplete), toInt32(static_cast<std::int64_t>(keys))));
}

// Queues the claim and then plays the reward out locally. Currencies go through the reward screen,
// and a character or weapon not yet owned is unlocked at once and offered for use.
void EventStreamHandling::collectLevelReward(const CollectLevelReward& event) {
    const LevelReward levelReward = event.levelReward;
    // Kept for both the queued claim and the local unlock, so the two name the same weapon.
    const UpgradableGuid startingWeapon = firstUnlockedStartingWeapon();
    queue(std::make_shared<SessionAction::ClaimLevelReward>(levelReward, startingWeapon));

    const auto setLevelRewardClaimed = [id = levelReward.id](GameState& state) {
        state.user()->claimedRewards = state.user()->claimedRewards.add(id);
    };
    const auto showRewards = [this, setLevelRewardClaimed](const Rewards& rewards) {
        // Replaces rewardDisplay's default edit, and so has to claim the rewards itself. The
        // claimed mark goes into the same edit, which keeps a reward from being granted without
        // being marked.
        rewardDisplay(rewards, [rewards, setLevelRewardClaimed](GameState& state) {
            state.claimReward(rewards);
            setLevelRewardClaimed(state);
        });
    };
    const auto& config = *session().gameConfig();
    std::visit(
        [&]<class Reward>(const Reward& reward) {
            using T = LevelRewardType;
            if constexpr (std::is_same_v<Reward, T::SoftCurrency>) {
                showRewards(Rewards{.softCurrency = reward.amount});
            } else if constexpr (std::is_same_v<Reward, T::HardCurrency>) {
                showRewards(Rewards{.hardCurrency = reward.amount});
            } else if constexpr (std::is_same_v<Reward, T::SkinTokens>) {
                showRewards(Rewards{.skinTokens = reward.amount});
            } else if constexpr (std::is_same_v<Reward, T::ResearchTokens>) {
                showRewards(Rewards{.researchTokens = reward.amount});
            } else if constexpr (std::is_same_v<Reward, T::Doublers>) {
                showRewards(Rewards{.doublers = reward.amount});
            } else if constexpr (std::is_same_v<Reward, T::Character>) {
                Option<Handle<CharacterDataAsset>> asset;
                // The asset is needed for the popup and the price, not for the unlock, which works
                // from the id alone.
                for (const auto& c : config.charactersData.characters)
                    if (c->guid == reward.id) asset = some(c);
                if (!session().gameState()->upgradableState(reward.id).unlocked) {
                    // Unlocked and marked in one edit without waiting for a screen. The popup that
                    // follows just offers to select the character.
                    session().editState([&](GameState& state) {
                        state.unlockCharacter(reward.id, startingWeapon);
                        setLevelRewardClaimed(state);
                    });
                    if (asset) {
                        showUnlockPopup(
                            UnlockPopupConfig(asset.get(), SessionCallback(whileAlive([this, id = reward.id] {
                                                  queue(std::make_shared<SessionAction::SelectCharacter>(id));
                                              }))));
                    }
                } else if (asset) {
                    // A character that is already owned is paid out as its price in soft currency:
                    // one that costs 500 gives 500.
                    showRewards(Rewards{.softCurrency = asset.get()->unlockCost.softCurrency});
                }
            } else {
                // This branch takes every reward type not named above and treats it as a starting
                // weapon, so a new type needs its own branch before it. The steps match those for
                // a character.
                Option<Handle<RangedWeaponDataAsset>> asset;
                for (const auto& w : config.weapons.startingWeapons)
                    if (w->guid == reward.id) asset = some(w);
                if (!session().gameState()->upgradableState(reward.id).unlocked) {
                    session().editState([&](GameState& state) {
                        state.unlockUpgradable(reward.id);
                        setLevelRewardClaimed(state);
                    });
                    if (asset) {
                        showUnlockPopup(
                            UnlockPopupConfig(asset.get(), SessionCallback(whileAlive([this, id = reward.id] {
                                                  // Equips the weapon on the character that is current
                                                  // when the callback runs.
                                                  queue(std::make_shared<SessionAction::SelectStartingWeapon>(
                                                      session().gameState()->user()->characterGuid, id));
                                              }))));
                    }
                } else if (asset) {
                    showRewards(Rewards{.softCurrency = asset.get()->unlockCost.softCurrency});
                }
            }
        },
        levelReward.reward.value);
}

void EventStreamHandling::refreshDailyQuests() {
    showMessagePopup(
        {.message = "Do you want to replace your current missions?",
         .confirmButton = some(MessagePopup::Button{
             "OK", SessionCallback(whileAlive([this] {
                 requestAndWaitForResponse<Option<RefreshDailyQuests::Response>>([](ConnectedServerAPI& api) {
                     // Turns an early refusal into a success without a value, so it reaches the
                     // callback below and is not passed on as a request error.
                     return api.refreshDailyQuests().map(dueOrNone<RefreshDailyQuests::Response>);
                 }).onComplete(whileAlive([this](const Option<RefreshDailyQuests::Response>& due) {
                     // Empty when the server said it was too early; the present quests and refresh
                     // time then stay.
                     if (!due) return;
                     const RefreshDailyQuests::Response& reply = due.get();
                     // The next refresh time, the new quests and a possible inbox message come
                     // from one reply and are stored in one edit.
                     session().editState([&reply](GameState& state) {
                         state.user()->dailyQuestRefresh = reply.refreshAt;
                         state.user()->dailyQuests = reply.quests;
                         if (reply.maybeInboxMessage) state.inboxMessages().add(reply.maybeInboxMessage.get());
                     });
                 }));
             }))})});
}

void EventStreamHandling::refreshShopOffers() {
    requestAndWaitForResponse<ServerAPI::Success>([](ConnectedServerAPI& api) {
        // The reply's content is not used and no state is edited here; success restarts the game.
        return api.refreshDailyOffers();
    }).onComplete(whileAlive([this](const ServerAPI::Success&) { host_.restartGame(None); }));
}

void EventStreamHandling::spinWheelClicked() {
    const std::uint32_t keysToSpin = session().serverGameConfig().chests.keysToSpin.keys;
    const std::uint32_t spinKeys = session().currentSpinKeysRx.value().keys;
    // This test also protects the subtraction below, which is unsigned and would wrap if the
    // player had more keys than needed. With 100 needed and 70 held, the message asks for 30 more.
    if (spinKeys < keysToSpin) {
        showMessagePopup(
            {.message = format("You need {0} ", keysToSpin - spinKeys) + "more battle tokens to spin the wheel!",
             .info = some(std::string("Play the game to get more battle tokens."))});
        return;
    }
    spinWheel(false);
}

void EventStreamHandling::viewAdToSpinWheel() {
    session().ironSource()->showRewardedVideo("SpinWheel").onComplete(whileAlive([this](const Unit&) {
        // The flag marks a spin started by an ad, where the other callers pass false. It begins
        // when the video completes, and the key count is not checked here.
        spinWheel(true);
    }));
}

void EventStreamHandling::viewAdToDoubleSpinReward() {
    session().ironSource()->showRewardedVideo("DoubleWheelReward").onComplete(whileAlive([this](const Unit&) {
        // Two steps in order: the video has to complete before the server is asked to double the
        // reward, and the wheel is told after the server agrees.
        requestAndWaitForResponse<ServerAPI::Success>([](ConnectedServerAPI& api) {
            return api.doubleWheelOfFortuneReward();
        }).onComplete(whileAlive([this](const ServerAPI::Success&) {
            // The screen may no longer exist after two waits. In that case neither the analytics
            // event nor the display update takes place, though the server has already doubled the
            // reward.
            if (!host_.spinWheelScreenCreated()) return;
            session().analytics().logEvent(GameEvent::RewardedAd{"rewardDoubled", "DoubleWheelReward"});
            if (ISpinWheelScreen* wheel = host_.spinWheelScreen()) wheel->rewardDoubled();
        }));
    }));
}

} // namespace flow
