/*
 * Fills in the popup's texts once and then lets one observable rating drive its look. The answer
 * buttons write the rating, and a subscription on it switches the buttons and the comment part.
 * Submitting and leaving are pushed as screen events, and hiding the popup is left to close(). The
 * node starts inactive, so show() has to run first.
 */
#include "menus/settings/feedback_popup.h"

#include "menus/framework/screen_events.h"
#include "reactive/streams/observable_ops.h"
#include "toolkit/nodes/ui_exts.h"

namespace menus {

Observable<Unit> FeedbackButton::click() { return UIExts::uiClick(Handle<SceneNode>(&node())); }

FeedbackPopup::Init::Init(Handle<FeedbackPopup> backing, EventStream events, IDisposableTracker& tracker,
                          const Feedback& texts)
    : backing(backing) {
    backing->node().setActive(false);
    backing->title->setText(texts.title);
    backing->description->setText(texts.description);
    backing->fillDescription->setText(texts.fillFormDescription);
    backing->buttonGood->text->setText(texts.textGood);
    backing->buttonBad->text->setText(texts.textBad);
    backing->buttonMeh->text->setText(texts.textMeh);

    ratingIsSet.subscribe(tracker, [backing](const Option<Rating>& rating) {
        backing->onRatingSet.apply(rating.isSome());
        // A change of rating empties the comment, so words typed for one answer are not sent with
        // another.
        backing->inputField->setText("");
        // Without a rating all three buttons show. With Good chosen just Good stays, and clicking
        // it again is the way back.
        const auto shows = [&](Rating own) { return rating.isNone() || rating.get() == own; };
        backing->buttonGood->setActive(shows(Rating::Good));
        backing->buttonBad->setActive(shows(Rating::Bad));
        backing->buttonMeh->setActive(shows(Rating::Meh));
    });
    const auto choose = [rating = ratingIsSet](Rating own) {
        // A second click on the chosen answer takes it back.
        rating.setValue(rating.value().isSome() ? Option<Rating>() : some(own));
    };
    backing->buttonGood->click().subscribe(tracker, [choose](Unit) { choose(Rating::Good); });
    backing->buttonMeh->click().subscribe(tracker, [choose](Unit) { choose(Rating::Meh); });
    backing->buttonBad->click().subscribe(tracker, [choose](Unit) { choose(Rating::Bad); });

    UIExts::uiClick(backing->submitButton).subscribe(tracker, [backing, events, rating = ratingIsSet](Unit) {
        const Rating chosen = rating.value().isSome() ? rating.value().get() : Rating::Meh;
        events.push(makeEvent<ScreenEvents::CollectFeedback>(chosen, backing->inputField->text()));
    });
    ObservableOps::join(UIExts::uiClick(backing->closeButton), UIExts::uiClick(backing->overlay))
        .subscribe(tracker, [this, events](Unit) {
            // Read at the time of the click: show() hides the close button but not the overlay, so
            // this test is what stops the overlay.
            if (canClose) events.push(ScreenEvents::Back::instance);
        });
}

void FeedbackPopup::Init::show(bool showCloseButton) {
    backing->node().setActive(true);
    ratingIsSet.setValue(None);
    canClose = showCloseButton;
    backing->closeButton->setActive(showCloseButton);
}

} // namespace menus
