#pragma once

#include <map>

#include "core/collections/random_list.h"
#include "game/match/player/viewport.h"
#include "platform/engine/loop/time.h"
#include "platform/engine/scene/node.h"
#include "progression/data/assets/game_config_sections.h"
#include "progression/data/view_fwd.h"
#include "reactive/values/rx_ref.h"
#include "sim/state/entities/entity_ref.h"
#include "toolkit/nodes/scene_node_pool.h"

namespace game {

/// The floating numbers over characters, mobs and outposts: it merges a number into a live one of the same purpose
/// and entity, keeps at most `maxIndicatorsCount` alive by dropping the one that would go soonest, and moves and
/// expires them every frame.
///
/// `I` is the number's component: `init(value, position, entity, type)`, `update(releaseAt, now)`,
/// `canAddTo(entity, type, releaseAt, now, combineTime)`, `addValues(value)` and `duration()`.
template <class I>
class IndicatorsControllerOf {
public:
    /// The template of each type of number.
    using Templates = std::function<Handle<I>(IndicatorType)>;

    struct Entry {
        SceneNodePool<Handle<I>>* pool = nullptr;
        Handle<I> indicator;
        /// Engine seconds.
        float releaseAt = 0;
        bool operator==(const Entry& other) const { return indicator == other.indicator; }
    };

    IndicatorsControllerOf(float combineIndicatorsTime, std::uint32_t maxIndicatorsCount, Templates templates,
                           RxVal<Option<Viewport>> viewport)
        : combineTime_(combineIndicatorsTime),
          maxCount_(maxIndicatorsCount),
          templates_(std::move(templates)),
          viewport_(std::move(viewport)) {}

    /// With the configured merge time, limit and templates.
    IndicatorsControllerOf(const GameConfigSections::Indicators& indicators, RxVal<Option<Viewport>> viewport)
        : IndicatorsControllerOf(
              indicators.combineIndicatorsTime, indicators.maxIndicatorsCount,
              [indicators](IndicatorType type) { return Handle<I>(indicators.getIndicatorTemplate(type).get()); },
              std::move(viewport)) {}

    /// Every frame: releases the numbers whose time is up and moves the rest.
    void update() {
        now_ = Time::time();
        for (int i = 0; i < entries_.Count();) {
            const Entry& entry = entries_[i];
            if (now_ >= entry.releaseAt) {
                release(entry);
                entries_.RemoveAt(i);
            } else {
                ++i;
            }
        }
        for (int i = 0; i < entries_.Count(); ++i) {
            const Entry& entry = entries_[i];
            if (entry.indicator) entry.indicator->update(entry.releaseAt, now_);
        }
    }

    /// Adds `value` to a live number that it may join, or shows a new one. Times count from the last `update`.
    void spawnIndicator(std::int32_t value, Vector2 position, IndicatorType type, EntityRef entity) {
        for (int i = 0; i < entries_.Count(); ++i) {
            const Entry& entry = entries_[i];
            if (entry.indicator && entry.indicator->canAddTo(entity, type, entry.releaseAt, now_, combineTime_)) {
                entry.indicator->addValues(value);
                return;
            }
        }
        // With no room at all, nothing can be dropped: the new number is left out.
        if (maxCount_ == 0) return;
        if (static_cast<std::uint32_t>(entries_.Count()) >= maxCount_) removeSoonToExpireIndicator();
        const Handle<I> indicatorTemplate = templates_(type);
        if (!indicatorTemplate) return;
        auto& pool = poolFor(indicatorTemplate);
        const Handle<I> indicator = pool.borrow();
        indicator->init(value, position, entity, type);
        entries_.Add({&pool, indicator, now_ + indicator->duration().seconds()});
    }

    /// Only while the local camera shows the player whose character is `watcher`.
    void spawnForCharacter(std::int32_t value, Vector2 position, IndicatorType type,
                           const DetrixCharacterInstance& watcher, EntityRef entity) {
        const auto& viewport = viewport_.value();
        if (viewport && viewport.get().kestrumCharacter() &&
            viewport.get().kestrumCharacter()->binding == watcher.binding)
            spawnIndicator(value, position, type, entity);
    }
    /// Only while the local camera shows the player whose character has the reference `watcher`.
    void spawnForCharacter(std::int32_t value, Vector2 position, IndicatorType type, EntityRefCharacter watcher,
                           EntityRef entity) {
        const auto& viewport = viewport_.value();
        if (viewport && viewport.get().kestrumCharacter() && viewport.get().kestrumCharacter()->entityRef == watcher)
            spawnIndicator(value, position, type, entity);
    }

    /// Releases the number with the earliest release time, the first of equals.
    void removeSoonToExpireIndicator() {
        if (entries_.Count() == 0) return;
        int soonest = 0;
        for (int i = 1; i < entries_.Count(); ++i) {
            if (entries_[i].releaseAt < entries_[soonest].releaseAt) soonest = i;
        }
        release(entries_[soonest]);
        entries_.RemoveAt(soonest);
    }

    int count() const { return entries_.Count(); }
    const RandomList<Entry>& pooledIndicators() const { return entries_; }

private:
    static void release(const Entry& entry) {
        if (entry.indicator) entry.pool->release(entry.indicator);
    }

    SceneNodePool<Handle<I>>& poolFor(Handle<I> indicatorTemplate) {
        auto& pool = pools_[indicatorTemplate];
        if (!pool) {
            pool = SceneNodePool<Handle<I>>::a(SceneNodePool<Handle<I>>::Init::noReparenting(
                indicatorTemplate->name(), [indicatorTemplate] { return instantiate(indicatorTemplate); }, {}, {},
                false));
        }
        return *pool;
    }

    float combineTime_;
    std::uint32_t maxCount_;
    Templates templates_;
    RxVal<Option<Viewport>> viewport_;
    std::map<Handle<I>, SceneNodePoolPtr<Handle<I>>> pools_;
    RandomList<Entry> entries_;
    float now_ = 0;
};

/// The match's numbers, made of the configured `Indicator` templates.
using IndicatorsController = IndicatorsControllerOf<Indicator>;

} // namespace game
