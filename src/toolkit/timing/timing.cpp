/*
 * Times nested scopes with a stack of reusable slots: opening fills the next slot, closing stamps
 * the end time, records the duration with the parent and hands the figures to the callback. Scopes
 * must therefore close in the reverse order of opening.
 */
#include "toolkit/timing/timing.h"

#include "platform/engine/system/debug.h"

namespace vrk {

std::string TimingData::durationStr() const {
    const Duration total = duration();
    std::string text = format("{0}ms", total.millis());
    if (iterations != 0) {
        const Duration average = Duration::fromSeconds(total.seconds() / static_cast<float>(iterations));
        text += format(", iters={0}, avg iter={1}ms", iterations, average.millis());
    }
    if (childDurations.empty()) return text;

    text += ", iscopes=[\n";
    for (const auto& child : childDurations) {
        const float share = static_cast<float>(child._2.millis()) / static_cast<float>(total.millis()) * 100;
        text += format("{0} = {1}ms ({2:F}%)\n", child._1, child._2.millis(), share);
    }
    return text + "]";
}

FrameTimingScope::~FrameTimingScope() {
    // An exception that left a destructor would end the program, so the close runs guarded here.
    if (!disposed_) Debug::guarded([this] { Dispose(); });
}

void FrameTimingScope::Dispose() {
    disposed_ = true;
    timing_->closeScope();
}

void Timing::openScope(std::string_view name) {
    if (depth_ == scopes_.size()) scopes_.emplace_back();
    // Taken after the vector may have grown, since growth moves the slots.
    Data& scope = scopes_[depth_];
    scope.name = name;
    scope.figures.scope.clear();
    // `depth_` is not yet raised, so `innermost()` is still the parent: "load" inside "boot"
    // becomes "boot.load".
    if (depth_ > 0) scope.figures.scope.append(innermost().figures.scope).append(".");
    scope.figures.scope += name;
    scope.figures.iterations = 0;
    scope.figures.childDurations.clear();
    scope.figures.startTime = DateTime::now();
    ++depth_;
}

void Timing::closeScope() {
    const Data& closed = innermost();
    // A copy, so a callback that opens a new scope can reuse the slot without changing these
    // figures.
    TimingData figures = closed.figures;
    figures.endTime = DateTime::now();
    if (--depth_ > 0) {
        auto& siblings = innermost().figures.childDurations;
        const auto known = std::ranges::find_if(siblings, [&](const auto& child) { return child._1 == closed.name; });
        (known == siblings.end() ? siblings.emplace_back() : *known) = {closed.name, figures.duration()};
    }
    onData_(figures);
}

Timing::Data& Timing::innermost() {
    if (depth_ == 0) throw IllegalStateException("Timing does not have any scopes in it!");
    return scopes_[depth_ - 1];
}

ITiming& TimingNoOp::instance() {
    static auto& timing = *new TimingNoOp;
    return timing;
}

} // namespace vrk
