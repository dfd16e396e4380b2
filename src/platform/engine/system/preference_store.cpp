#include "platform/engine/system/preference_store.h"

#include <charconv>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/engine/loop/frame_loop.h"
#include "platform/engine/loop/time.h"

namespace kestrum {
namespace {

namespace fs = std::filesystem;

// Between these lines each entry is "kind key-length value-length key value\n", so any bytes may stand in both.
constexpr std::string_view firstLine = "preferences 1\n";
constexpr std::string_view lastLine = "end\n";

// Changes are gathered for this long before one write, in seconds, and a write that failed is tried again this much
// later, so that a full disk is not written to and logged every frame.
constexpr double saveDelay = 1, retryDelay = 30;

template <class Number>
bool parseWhole(std::string_view text, Number& number) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    return error == std::errc() && end == text.data() + text.size();
}

bool takeLength(std::string_view& text, size_t& length) {
    const size_t space = text.find(' ');
    if (space == text.npos || !parseWhole(text.substr(0, space), length)) return false;
    text.remove_prefix(space + 1);
    return length < text.size();
}

bool writeAndSync(int descriptor, std::string_view bytes) {
    while (!bytes.empty()) {
        const auto written = write(descriptor, bytes.data(), bytes.size());
        if (written < 0 && errno != EINTR) return false;
        if (written > 0) bytes.remove_prefix(written);
    }
    return fsync(descriptor) == 0;
}

// A temporary's name is the file's, a dot and as many of these as the template has X.
constexpr std::string_view temporarySuffix = ".XXXXXX";
constexpr std::string_view temporaryLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

bool replaceFile(const std::string& file, std::string_view bytes) {
    // A new file for the owner only, with a name that no second copy of the program shares. It is locked while it is
    // written so that a second copy starting meanwhile does not take it for a leftover.
    auto temporary = file + std::string(temporarySuffix);
    const int descriptor = mkostemp(temporary.data(), O_CLOEXEC);
    if (descriptor < 0) return false;
    flock(descriptor, LOCK_EX);
    const bool written = writeAndSync(descriptor, bytes);
    if (close(descriptor) != 0 || !written || rename(temporary.c_str(), file.c_str()) != 0) {
        unlink(temporary.c_str());
        return false;
    }
    if (const int folder = open(fs::path(file).parent_path().c_str(), O_RDONLY | O_CLOEXEC); folder >= 0) {
        fsync(folder);
        close(folder);
    }
    return true;
}

bool isTemporaryOf(const std::string& name, const std::string& fileName) {
    if (name.size() != fileName.size() + temporarySuffix.size() || !name.starts_with(fileName)) return false;
    const std::string_view suffix = std::string_view(name).substr(fileName.size());
    return suffix[0] == '.' && suffix.find_first_not_of(temporaryLetters, 1) == suffix.npos;
}

// A process ended between writing a temporary and renaming it leaves the temporary behind, beside the whole old file.
void removeLeftoverTemporaries(const std::string& file) {
    const fs::path path(file);
    const std::string fileName = path.filename().string();
    if (fileName.empty()) return;
    const fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
    std::error_code error;
    std::vector<fs::path> leftovers;
    for (auto entry = fs::directory_iterator(folder, error); !error && entry != fs::directory_iterator();
         entry.increment(error)) {
        if (isTemporaryOf(entry->path().filename().string(), fileName)) leftovers.push_back(entry->path());
    }
    for (const auto& leftover : leftovers) {
        const int descriptor = open(leftover.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        if (descriptor < 0) continue;
        struct stat status {};
        // One being written by a second copy of the program is locked.
        if (fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode) && flock(descriptor, LOCK_EX | LOCK_NB) == 0) {
            unlink(leftover.c_str());
        }
        close(descriptor);
    }
}

} // namespace

PreferenceStore::PreferenceStore(std::string file) : file_(std::move(file)) {
    removeLeftoverTemporaries(file_);
    std::error_code error;
    if (!fs::exists(file_, error) && !error) return;
    std::ostringstream contents;
    contents << std::ifstream(file_, std::ios::binary).rdbuf();
    if (parse(contents.str())) return;
    values_.clear();
    setAside();
}

void PreferenceStore::setAside() {
    std::error_code error;
    auto aside = file_ + ".unreadable";
    for (int number = 2; fs::exists(aside, error); ++number) aside = format("{0}.unreadable{1}", file_, number);
    fs::rename(file_, aside, error);
    if (!error) return Debug::logWarning(format("The preferences could not be read and were moved to {0}.", aside));
    Debug::logError(format("The preferences in {0} can't be read; changes will not be saved.", file_));
    file_.clear();
}

bool PreferenceStore::parse(std::string_view rest) {
    if (!rest.starts_with(firstLine)) return false;
    for (rest.remove_prefix(firstLine.size()); rest != lastLine;) {
        if (!rest.starts_with("s ") && !rest.starts_with("i ") && !rest.starts_with("f ")) return false;
        const auto kind = static_cast<Kind>(rest[0]);
        rest.remove_prefix(2);
        size_t keyLength = 0, valueLength = 0;
        if (!takeLength(rest, keyLength) || !takeLength(rest, valueLength)) return false;
        const size_t end = keyLength + 1 + valueLength;
        if (end >= rest.size() || rest[end] != '\n') return false;
        values_[std::string(rest.substr(0, keyLength))] = {kind, std::string(rest.substr(keyLength + 1, valueLength))};
        rest.remove_prefix(end + 1);
    }
    return true;
}

std::string PreferenceStore::serialize() const {
    std::string contents(firstLine);
    for (const auto& [key, value] : values_) {
        contents += format("{0} {1} {2} {3} {4}\n", static_cast<char>(value.kind), key.size(), value.text.size(), key,
                           value.text);
    }
    return contents += lastLine;
}

bool PreferenceStore::save() {
    if (!changed_ || file_.empty()) return true;
    changed_ = !replaceFile(file_, serialize());
    if (changed_) Debug::logError(format("Can't save the preferences to {0}: {1}", file_, std::strerror(errno)));
    return !changed_;
}

const std::string* PreferenceStore::find(std::string_view key, Kind kind) const {
    const auto found = values_.find(key);
    return found != values_.end() && found->second.kind == kind ? &found->second.text : nullptr;
}

std::string PreferenceStore::getString(std::string_view key, std::string_view defaultValue) const {
    const auto* text = find(key, Kind::Text);
    return text ? *text : std::string(defaultValue);
}

int32_t PreferenceStore::getInt(std::string_view key, int32_t defaultValue) const {
    int32_t value = 0;
    const auto* text = find(key, Kind::Int);
    return text && parseWhole(*text, value) ? value : defaultValue;
}

float PreferenceStore::getFloat(std::string_view key, float defaultValue) const {
    float value = 0;
    const auto* text = find(key, Kind::Float);
    return text && parseWhole(*text, value) ? value : defaultValue;
}

void PreferenceStore::set(std::string_view key, Kind kind, std::string text) {
    if (const auto* old = find(key, kind); old && *old == text) return;
    values_[std::string(key)] = {kind, std::move(text)};
    changed_ = true;
}

void PreferenceStore::setString(std::string_view key, std::string_view value) {
    set(key, Kind::Text, std::string(value));
}
void PreferenceStore::setInt(std::string_view key, int32_t value) { set(key, Kind::Int, std::to_string(value)); }

void PreferenceStore::setFloat(std::string_view key, float value) {
    // The shortest digits that read back as the same float.
    char digits[32];
    set(key, Kind::Float, {digits, std::to_chars(digits, std::end(digits), value).ptr});
}

void PreferenceStore::setParsed(std::string_view key, std::string_view text) {
    constexpr std::string_view forcedText = "text:";
    if (int32_t whole = 0; parseWhole(text, whole)) return setInt(key, whole);
    if (float real = 0; text.find('.') != text.npos && parseWhole(text, real)) return setFloat(key, real);
    setString(key, text.starts_with(forcedText) ? text.substr(forcedText.size()) : text);
}

void PreferenceStore::deleteKey(std::string_view key) { changed_ |= values_.erase(std::string(key)) > 0; }

void PreferenceStore::deleteAll() {
    values_.clear();
    changed_ = true;
}

namespace {

/// When the changes waiting to be saved may be written, in real seconds; none while nothing waits.
Option<double>& saveDue() {
    static Option<double> due;
    return due;
}

void saveSettledChanges() {
    if (!preferences().hasUnsavedChanges()) {
        saveDue() = None;
        return;
    }
    const double now = Time::realtimeAsDouble();
    if (!saveDue()) saveDue() = some(now + saveDelay);
    if (now < saveDue().get()) return;
    saveDue() = preferences().save() ? Option<double>(None) : some(now + retryDelay);
}

} // namespace

PreferenceStore& preferences() {
    static auto& instance = []() -> PreferenceStore& {
        FrameLoop::onReset().add([] {
            preferences() = {};
            saveDue() = None;
        });
        FrameLoop::hooks(Phase::Present).add(saveSettledChanges);
        return *new PreferenceStore;
    }();
    return instance;
}

} // namespace kestrum
