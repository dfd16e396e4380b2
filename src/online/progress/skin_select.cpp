/*
 * Fills the skin list with one clone of the template per character in the database and keeps one
 * of them selected. A click travels from the item's forwarder through the callback given to `init`
 * back to the list, which moves the highlight and stores the index. The selection made at startup
 * takes the same path. An item's index is therefore its position in the database's list, in
 * `items_` and in the preference alike.
 */
#include "online/progress/skin_select.h"

#include "progression/data/database/kestrum_db.h"
#include "toolkit/nodes/node_exts.h"
#include "toolkit/prefs/pref_val_storage.h"

namespace online {

void SkinSelectItem::init(Handle<CharacterDataAsset> character, std::int32_t index, ClickedOnItem clickedOnItem) {
    characterSkinAsset = character;
    image_->setSprite(character->tokenSprite);
    // The click handler tests a handle instead of capturing `this`, so a click that arrives once
    // the item is gone does nothing.
    const Handle<SkinSelectItem> self(this);
    (void)uiClickForwarder_->onClick().subscribe(tracker_, [self, index, clickedOnItem](const Unit&) {
        if (self.exists()) clickedOnItem(*self, index);
    });
}

void SkinSelectItem::select() { transform().setLocalScale(Vector3::one * selectedScale); }

void SkinSelectItem::deselect() { transform().setLocalScale(Vector3::one); }

std::string SkinSelectItem::link() const { return characterSkinAsset->link().guid; }

PrefVal<std::int32_t>& SkinSelect::skinPrefVal() {
    static PrefVal<std::int32_t> pref = PrefValStorage::player().integer("skin", 0);
    return pref;
}

Option<std::size_t> SkinSelect::indexToSelect(std::int32_t stored, std::size_t characterCount) {
    if (characterCount == 0) return None;
    // An index left from a build with more characters selects the first.
    return stored >= 0 && static_cast<std::size_t>(stored) < characterCount ? some(static_cast<std::size_t>(stored))
                                                                            : some(std::size_t{0});
}

void SkinSelect::awake() {
    KestrumDB::Init();
    const auto characters = KestrumDB::AllOf<CharacterDataAsset>();
    const Handle<SkinSelect> self(this);
    for (std::size_t index = 0; index < characters.size(); ++index) {
        const Handle<SkinSelectItem> item = ComponentExts::clone(itemTemplate, {.parent = Handle<SceneNode>(&node())});
        item->init(characters[index], static_cast<std::int32_t>(index),
                   [self](SkinSelectItem& clicked, std::int32_t i) {
                       if (self.exists()) self->clickedOnItem(clicked, i);
                   });
        items_.push_back(item);
    }
    // This is the click path, so it writes the preference too: with 5 characters, a stored 7
    // selects item 0 and is overwritten by 0.
    if (const auto index = indexToSelect(skinPrefVal().value(), items_.size()))
        clickedOnItem(*items_[index.get()], static_cast<std::int32_t>(index.get()));
    // Comes after the loop, so the clones are taken while the template is still active.
    itemTemplate->node().setActive(false);
}

void SkinSelect::clickedOnItem(SkinSelectItem& item, std::int32_t index) {
    // Deselecting comes first: in the other order, a click on the item already selected would
    // leave it at normal size.
    if (selected_.exists()) selected_->deselect();
    selected_ = Handle<SkinSelectItem>(&item);
    item.select();
    skinPrefVal().setValue(index);
}

} // namespace online
