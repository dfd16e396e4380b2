#pragma once

#include "core/data/duration.h"
#include "game/base.h"
#include "platform/engine/ui/graphics/image.h"
#include "platform/engine/ui/layout/rect_transform.h"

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

    /// It unfolds with the first point of armour and folds away with the last.
    Handle<SceneNode> armor;
    qel::lib::Duration armorFoldDuration{150};
    Handle<Image> armorFill;
    BarGrades armorBarGrades;
    Color armorBarYou, armorBarEnemy, armorBarTeammate;

    Handle<UIAmmoBullet> bulletTemplate;
    Handle<RectTransform> bulletContainer;

    QEL_FIELDS(hpFill, overhealthFill, healthBarGrades, healthBarFlickPeriodOnMidHp, healthBarFlickPeriodOnLowHp,
               healthBarYou, healthBarYouMidHpLeft, healthBarYouLowHpLeft, healthBarEnemy, healthBarTeammate,
               overhealthBarYou, overhealthBarEnemy, overhealthBarTeammate, armor, armorFoldDuration, armorFill,
               armorBarGrades, armorBarYou, armorBarEnemy, armorBarTeammate, bulletTemplate, bulletContainer)

    void initBars();
    /// Call in every view update.
    void updateBars(HealthStatus health, ArmorStatus armorStatus, Relation relation);
    void showAmmo(WeaponAmmoStatus ammo) const;

private:
    void showHealth();
    void showArmor();
    void foldArmor();
    Color ownHealthColor() const;

    HealthStatus health_;
    ArmorStatus armor_;
    float armorUnfolded_ = 0;
    std::vector<Handle<UIAmmoBullet>> bullets_;
};

} // namespace game
