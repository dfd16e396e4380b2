#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "platform/engine/base.h"

namespace kestrum {

/// Texts, integers and floats under opaque keys. A getter answers its default for a missing key or another kind of
/// value. Nothing here throws: trouble with the file is logged.
class PreferenceStore {
public:
    /// One that lives in memory only.
    PreferenceStore() = default;
    /// Reads `file`, after removing the temporaries beside it that an ended process left unrenamed. One that can't be
    /// read is set aside under another name, and the store starts empty.
    explicit PreferenceStore(std::string file);

    std::string getString(std::string_view key, std::string_view defaultValue = {}) const;
    int32_t getInt(std::string_view key, int32_t defaultValue = 0) const;
    float getFloat(std::string_view key, float defaultValue = 0) const;
    void setString(std::string_view key, std::string_view value);
    void setInt(std::string_view key, int32_t value);
    void setFloat(std::string_view key, float value);
    /// Stores an integer or a float when `text` is one, else the text; "text:" before it forces a text.
    void setParsed(std::string_view key, std::string_view text);

    bool hasKey(std::string_view key) const { return values_.contains(key); }
    void deleteKey(std::string_view key);
    void deleteAll();

    /// Replaces the file in one step, readable by its owner only, if anything has changed. False when that failed.
    bool save();
    /// Whether a change waits for `save`: false for a store in memory only.
    bool hasUnsavedChanges() const { return changed_ && !file_.empty(); }

private:
    enum class Kind : char { Text = 's', Int = 'i', Float = 'f' };
    struct Value {
        Kind kind;
        std::string text;
    };

    const std::string* find(std::string_view key, Kind kind) const;
    void set(std::string_view key, Kind kind, std::string text);
    bool parse(std::string_view contents);
    std::string serialize() const;
    void setAside();

    std::string file_;
    std::map<std::string, Value, std::less<>> values_;
    bool changed_ = false;
};

/// The program's store, which is saved at pause and quit, and about a second after a change once the frame loop runs,
/// since a phone's system ends a game in the background without a word. It is in memory until
/// `Application::setDataFolder`.
PreferenceStore& preferences();

} // namespace kestrum
