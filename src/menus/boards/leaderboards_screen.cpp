/*
 * Fetches the ranked or casual leaderboard and shows it as a scrolling list centred on the
 * player's own row. Entering the screen or clicking a tab leads to select, which clears the
 * current result and starts a request; the reply lands in resultsRx. The loading and error states
 * and the row list all derive from that one value, and a changed row list refills the layout. The
 * layout asks its elements for views, which are borrowed from a pool and handed back when
 * disposed. Teardown therefore has to dispose of the layout while the pool still exists.
 */
#include "menus/boards/leaderboards_screen.h"

#include <algorithm>
#include <limits>

#include "menus/framework/screen_events.h"
#include "progression/data/assets/character_data_asset.h"
#include "progression/data/assets/game_config_asset.h"
#include "progression/data/assets/upgradable.h"
#include "reactive/values/rx_val_ops.h"
#include "toolkit/async/async.h"
#include "toolkit/nodes/node_exts.h"
#include "toolkit/nodes/ui_exts.h"

namespace menus {

namespace {

/// One row of the list, and the maker of its view.
class LeaderboardsLayoutElement final : public DynamicVerticalLayout::IElementWithViewData {
public:
    // Holds just the data and the pool; no scene object is taken until createItem is called, which
    // keeps long boards cheap.
    LeaderboardsLayoutElement(SceneNodePoolPtr<Handle<LeaderboardsRow>> pool, LeaderboardsRow::Data data, float height)
        : pool_(std::move(pool)), data_(std::move(data)), height_(height) {}

    float height() const override { return height_; }
    qel::lib::Percentage width() const override { return qel::lib::Percentage(1); }
    // Borrows a row, fits it to the list and hands the loan to a LeaderboardsRow::Init, whose
    // Dispose gives it back.
    DynamicVerticalLayout::ViewPtr createItem(Transform& parent) const override {
        const auto borrowed = pool_->BorrowDisposable();
        const Handle<LeaderboardsRow> row = borrowed->value();
        row->transform().setParent(&parent, false);
        // The list places the view's centre; the view spans the list's width.
        const auto* container = dynamic_cast<RectTransform*>(&parent);
        row->rt->setPivot({0.5f, 0.5f});
        // With a 900 wide container and a row height of 120 the size delta is 900 by 120. If the
        // parent is not a RectTransform, the row keeps its present width.
        row->rt->setSizeDelta({container ? container->rect().width : row->rt->rect().width, height_});
        return std::make_shared<LeaderboardsRow::Init>(borrowed, data_);
    }

private:
    SceneNodePoolPtr<Handle<LeaderboardsRow>> pool_;
    LeaderboardsRow::Data data_;
    float height_;
};

// Converts just the successful side into rows; a request error passes through unchanged for the
// screen to show. Being a template, it serves both routes' response types.
template <class Response>
Future<LeaderboardsScreen::Result> asRows(const Future<Either<ServerAPI::RequestError, Response>>& reply) {
    return reply.map([](const Either<ServerAPI::RequestError, Response>& result) {
        return result.mapRight([](const Response& response) { return response.toSetupData(); });
    });
}

} // namespace

// Rows are reused for different players, so whatever this method changes for one player must be
// set again for the next, including the parts that are switched off.
void LeaderboardsPlayerRow::setup(const SetupData& data, const game::GameConfigAsset& gameConfig, bool isCurrentPlayer,
                                  IDisposableTracker& tracker, const EventStream& events,
                                  const MMRRankTable& mmrRanks) {
    userData->level->node().setActive(data.maybeLevel.isSome());
    const Handle<game::CharacterDataAsset> character = UpgradableGuidU::getCharacterKestrumAsset(data.character);
    // A character without an asset yields an empty icon handle instead of a null dereference.
    const Handle<Sprite> icon = character ? character->icon : Handle<Sprite>();
    const std::string name = gameConfig.playerName(data.playerName);
    if (data.maybeLevel.isSome()) {
        // The unsigned level is capped before the cast so that it cannot turn negative: 3000000000
        // becomes 2147483647.
        const auto level = static_cast<std::int32_t>(
            std::min<std::uint32_t>(data.maybeLevel.get().oneBased(), std::numeric_limits<std::int32_t>::max()));
        userData->set(icon, name, level, data.userId.discriminator());
    } else {
        userData->set(icon, name, data.userId.discriminator());
    }
    rankIconHolder->setSprite(gameConfig.getIconForRank(mmrRanks.getIndex(data.mmr)));
    rank->setText(data.rank.asString());
    value->setText(data.value);
    // Just one of the two events fires, so on a reused row each must undo what the other has
    // changed.
    CodeEventExts::invoke(isCurrentPlayer ? currentPlayer : otherPlayer);
    // Hidden first, because the view may still show the button from its previous player.
    moreButton->setActive(false);
    if (!isCurrentPlayer && data.playerName.isSome()) {
        moreButton->setActive(true);
        // The subscription belongs to the row's own tracker and ends when the row is given back.
        // Otherwise a reused row would also search for its earlier player. The name is copied, as
        // the data may not outlive this call.
        UIExts::uiClick(moreButton).subscribe(tracker, [events, name = data.playerName.get()](Unit) {
            events.push(makeEvent<ScreenEvents::SearchForUser>(name));
        });
    }
}

// An entry without a player stands for a gap: the gap node is shown and the player's row is left
// unfilled. Exactly one of the two nodes is active.
LeaderboardsRow::Init::Init(std::shared_ptr<IDisposable<Handle<LeaderboardsRow>>> backing, const Data& data)
    : backing_(std::move(backing)) {
    const Handle<LeaderboardsRow> row = backing_->value();
    row->playerRow->node().setActive(data.row.isSome());
    row->gapRow->setActive(data.row.isNone());
    if (data.row.isSome()) {
        const auto& setup = data.row.get();
        row->playerRow->setup(setup, *data.gameConfig, setup.userId == data.userId, tracker_, data.events,
                              data.mmrRanks);
    }
}

// Clicks are unsubscribed before the row returns to the pool, where another entry can take it.
// Clearing backing_ makes a second call harmless, which matters because the destructor calls this
// too. rectTransform must not be used afterwards, since it reads backing_.
void LeaderboardsRow::Init::Dispose() {
    tracker_.Dispose();
    if (backing_) std::exchange(backing_, nullptr)->Dispose();
}

// Both functions share ownership of the api, and each call starts a new request.
LeaderboardsSource LeaderboardsSource::of(std::shared_ptr<ConnectedServerAPI> api) {
    return {[api] { return asRows(api->fetchLeaderboardRanked()); },
            [api] { return asRows(api->fetchLeaderboardCasual()); }};
}

LeaderboardsScreen::Init::Init(Handle<LeaderboardsScreen> backing, IDisposableTracker& tracker,
                               LeaderboardsSource source, Handle<game::GameConfigAsset> gameConfig, UserId userId,
                               MMRRankTable mmrRanks, EventStream events)
    : GameScreen<LeaderboardsScreen>(backing, GameScreenType::Leaderboards),
      source_(std::move(source)),
      gameConfig_(gameConfig),
      userId_(std::move(userId)),
      mmrRanks_(std::move(mmrRanks)),
      events_(std::move(events)) {
    // None means loading, a left value means the request failed, and a right value holds the rows.
    // Loading and error are therefore not shown together.
    resultsRx.subscribe(tracker, [backing](const Option<Result>& result) {
        backing->loading.apply(result.isNone());
        backing->error.apply(result.isSome() && result.get().isLeft());
    });
    // Loading and failure both map to an empty list, so the previous board's rows are removed as
    // soon as another is chosen.
    const RxVal<Rows> rows = resultsRx.map([](const Option<Result>& result) {
        return result.isSome() && result.get().isRight() ? result.get().unsafeGetRight() : Rows();
    });
    RxValOps::zip(isRankedRx, rows, [](bool ranked, const Rows& list) {
        return ranked && list.empty();
    }).subscribe(tracker, [backing](bool notice) { backing->showNoRankNotice.apply(notice); });

    backing->rowTemplate->node().setActive(false);
    // These handlers capture this, so the object must stay alive for as long as the tracker can
    // deliver clicks.
    UIExts::uiClick(Handle<SceneComponent>(backing->casual)).subscribe(tracker, [this](Unit) { casualSelected(); });
    UIExts::uiClick(Handle<SceneComponent>(backing->ranked)).subscribe(tracker, [this](Unit) { rankedSelected(); });

    using Pool = SceneNodePool<Handle<LeaderboardsRow>>;
    const Handle<LeaderboardsRow> original = backing->rowTemplate;
    // The pool makes its rows by cloning the template beside the original; createItem then moves
    // each one into the list.
    pool_ = Pool::a(Pool::Init::noReparenting("Leaderboard elements", [original] {
        return ComponentExts::clone(original, {.parent = original->node().parent()});
    }));
    layout_ = std::make_unique<DynamicVerticalLayout::Init>(backing->verticalLayout,
                                                            std::vector<DynamicVerticalLayout::ElementPtr>{});
    // Subscribed last because fill uses both pool_ and layout_, which must exist by then.
    rows.subscribe(tracker, [this](const Rows& list) { fill(list); });
}

LeaderboardsScreen::Init::~Init() {
    // The pending routine captures this, so it must not run after destruction.
    if (scrollAgain_) scrollAgain_->stop();
    // The views go back to the pool before it goes.
    if (layout_) layout_->Dispose();
}

// Entering starts with the ranked board and a new request, even if the casual tab was open before.
void LeaderboardsScreen::Init::onEnter() {
    GameScreen<LeaderboardsScreen>::onEnter();
    rankedSelected();
}

void LeaderboardsScreen::Init::select(bool ranked) {
    backing->ranked->setState(ranked);
    backing->casual->setState(!ranked);
    backing->valueHeader->setText(ranked ? backing->rankedValueHeader : backing->casualValueHeader);
    // The choice is stored and the old result cleared before the request starts. A reply that
    // completes at once then passes the check below and is not wiped by the reset.
    isRankedRx.setValue(ranked);
    resultsRx.setValue(None);
    const auto request = ranked ? source_.fetchRanked() : source_.fetchCasual();
    // Captures the reactive values instead of this, so a reply that arrives after the screen is
    // gone does not touch a destroyed object.
    request.onComplete([ranked, chosen = isRankedRx, results = resultsRx](const Result& result) {
        // Logged before the check on the chosen board, so a failure is recorded even when its
        // reply is then dropped.
        if (result.isLeft()) Log::d().error(toText(result.unsafeGetLeft()));
        // A reply for the board that is no longer chosen must not fill the other board's tab.
        if (chosen.value() != ranked) return;
        results.setValue(some(result));
    });
}

void LeaderboardsScreen::Init::fill(const Rows& rows) {
    layout_->clearLayoutData();
    // Stays 0 when the player is not on the board, which scrolls to the first row.
    std::size_t ownIndex = 0;
    for (std::size_t index = 0; index < rows.size(); ++index) {
        const auto& row = rows[static_cast<std::int64_t>(index)];
        layout_->appendDataIntoLayoutData(
            std::make_shared<LeaderboardsLayoutElement>(
                pool_, LeaderboardsRow::Data{row, gameConfig_, userId_, mmrRanks_, events_}, backing->rowHeight),
            false);
        // The index counts gap entries as well, since they occupy the same height as player rows;
        // scrollTo relies on this.
        if (row.isSome() && row.get().userId == userId_) ownIndex = index;
    }
    scrollTo(ownIndex);
    // A screen shown for the first time has its sizes only after the frame's layout: scroll again then.
    if (scrollAgain_) scrollAgain_->stop();
    // The previous routine is stopped first, as it would scroll to an index of the old list.
    scrollAgain_ = ASync::NextFrame(RoutineHost(*backing), [this, ownIndex] { scrollTo(ownIndex); });
}

void LeaderboardsScreen::Init::scrollTo(std::size_t index) {
    // The container takes the list's height first, so that the scroll view keeps the position within it.
    layout_->updateLayout();
    const float rowHeight = backing->rowHeight;
    const Handle<RectTransform> content = backing->verticalLayout->scrollRect()->content;
    const float viewHeight = backing->verticalLayout->scrollRect()->rectTransform().rect().height;
    Vector3 position = content->localPosition();
    // Puts the row's centre at the middle of the view. With rows of 120, index 10 and a view
    // height of 600, this is 1200 - 300 + 60 = 960; the row's centre lies at 1260, which is 300
    // below the view's top edge.
    position.y = rowHeight * static_cast<float>(index) - viewHeight / 2 + rowHeight / 2;
    content->setLocalPosition(position);
    // Ends any leftover scrolling motion, which would carry the list away from the position just
    // set.
    backing->verticalLayout->scrollRect()->stopMovement();
    // Run again because the position has changed, and the set of visible rows depends on it.
    layout_->updateLayout();
}

} // namespace menus
