#pragma once

#include "core/data/duration.h"
#include "game/base.h"
#include "platform/engine/ui/graphics/image.h"
#include "platform/engine/ui/layout/rect_transform.h"
#include "reactive/trackers/disposable_tracker.h"
#include "toolkit/tweens/serialization/fun_tween_manager.h"

namespace game {

struct HealthStatus {
    std::int32_t hp = 0, maxHp = 0;
    QEL_RECORD(HealthStatus, hp, maxHp)
};

struct ArmorStatus {
    std::int32_t armor = 0, maxArmor = 0;
    QEL_RECORD(ArmorStatus, armor, maxArmor)
};

struct WeaponAmmoStatus {
    std::uint16_t currentAmmo = 0, maxAmmo = 0;
    QEL_RECORD(WeaponAmmoStatus, currentAmmo, maxAmmo)
};

/// The marks that divide a bar.
class BarGrades {
public:
    /// The first mark, anchored to the left of `container`.
    Handle<Image> template_;
    /// What lies between two marks.
    std::uint32_t gradeStep = 20;
    Handle<RectTransform> container;
    QEL_FIELDS(template_, gradeStep, container)

    void init() { grades_ = {template_}; }
    void update(std::int32_t now, std::int32_t maxVal);

private:
    std::vector<Handle<Image>> grades_;
};

/// One icon of the ammunition bar.
class UIAmmoBullet final : public SceneComponent {
public:
    Handle<Image> fill, back;
    QEL_FIELDS(fill, back)

    void setFill(float amount) const { fill->setFillAmount(amount); }
};

/// The bars above a character; `CharacterBinding` has these fields as its own.
class CharacterBars {
public:
    enum class Relation { You, Teammate, Enemy };

    Handle<Image> hpFill, overhealthFill;
    BarGrades healthBarGrades;
    qel::lib::Duration healthBarFlickPeriodOnMidHp{200}, healthBarFlickPeriodOnLowHp{100};
    Color healthBarYou, healthBarYouMidHpLeft, healthBarYouLowHpLeft, healthBarEnemy, healthBarTeammate;
    Color overhealthBarYou, overhealthBarEnemy, overhealthBarTeammate;

    /// Unfolds the bar with the first point of armour and folds it away with the last; it may be empty.
    Handle<FunTweenManager> armorHideTween;
    Handle<SceneNode> armor;
    Handle<Image> armorFill;
    BarGrades armorBarGrades;
    Color armorBarYou, armorBarEnemy, armorBarTeammate;

    Handle<UIAmmoBullet> bulletTemplate;
    Handle<RectTransform> bulletContainer;

    QEL_FIELDS(hpFill, overhealthFill, healthBarGrades, healthBarFlickPeriodOnMidHp, healthBarFlickPeriodOnLowHp,
               healthBarYou, healthBarYouMidHpLeft, healthBarYouLowHpLeft, healthBarEnemy, healthBarTeammate,
               overhealthBarYou, overhealthBarEnemy, overhealthBarTeammate, armorHideTween, armor, armorFill,
               armorBarGrades, armorBarYou, armorBarEnemy, armorBarTeammate, bulletTemplate, bulletContainer)

    /// The fold's tween goes with `tracker`.
    void initBars(IDisposableTracker& tracker);
    /// Call in every view update.
    void updateBars(HealthStatus health, ArmorStatus armorStatus, Relation relation);
    void showAmmo(WeaponAmmoStatus ammo) const;

private:
    void showHealth();
    void showArmor();
    Color ownHealthColor() const;

    HealthStatus health_;
    ArmorStatus armor_;
    /// Shared with the fold's callbacks, which may outlive the bars.
    std::shared_ptr<std::int32_t> armorNow_ = std::make_shared<std::int32_t>(0);
    std::vector<Handle<UIAmmoBullet>> bullets_;
};

} // namespace game
