#pragma once

#include "online/base.h"
#include "platform/engine/ui/graphics/image.h"
#include "progression/data/assets/character_data_asset.h"
#include "toolkit/components/pointer_forwarders.h"
#include "toolkit/prefs/pref_val.h"

namespace online {

/// One character's token in the skin list: grows while selected and reports its clicks.
class SkinSelectItem final : public SceneComponent {
public:
    using ClickedOnItem = std::function<void(SkinSelectItem& item, std::int32_t index)>;

    Handle<Image> image_;
    Handle<UIClickForwarder> uiClickForwarder_;
    /// Uniform, while selected.
    float selectedScale = 1.2f;
    QEL_FIELDS(storedAs(image_, "_image"), storedAs(uiClickForwarder_, "_uiClickForwarder"), selectedScale)

    /// Set by `init`.
    Handle<CharacterDataAsset> characterSkinAsset;

    /// Shows the character's token; each click calls `clickedOnItem` with this item and `index`.
    void init(Handle<CharacterDataAsset> characterSkinAsset, std::int32_t index, ClickedOnItem clickedOnItem);
    void select();
    void deselect();
    /// The asset guid of the item's character.
    std::string link() const;

private:
    DisposableTracker tracker_;
};

/// Lists every character as a token when it wakes and keeps the picked one's index in the device preference "skin".
class SkinSelect final : public SceneComponent {
public:
    /// Cloned for each character, then deactivated.
    Handle<SkinSelectItem> itemTemplate;
    QEL_FIELDS(itemTemplate)

    /// Made at first use.
    static PrefVal<std::int32_t>& skinPrefVal();

    void awake() override;

    const std::vector<Handle<SkinSelectItem>>& items() const { return items_; }
    Handle<SkinSelectItem> selected() const { return selected_; }

    /// The stored index when it names a character, else 0; none without characters.
    static Option<std::size_t> indexToSelect(std::int32_t stored, std::size_t characterCount);

private:
    void clickedOnItem(SkinSelectItem& item, std::int32_t index);

    std::vector<Handle<SkinSelectItem>> items_;
    Handle<SkinSelectItem> selected_;
};

} // namespace online
