/*
 * Turns a text with one command a line into a list of steps and plays them into `InputFeed`. The
 * constructor parses the whole text first, so a malformed line throws with its place before a step
 * has run. Each call of `advance` runs steps until one answers false, and the next call tries that
 * same step again; pauses and waits for nodes rest on this and keep their counts within their own
 * actions.
 */
#include "platform/engine/input/input_script.h"

#include <sstream>

#include "platform/engine/input/input.h"
#include "platform/engine/render/graphics.h"
#include "platform/engine/scene/scene.h"
#include "platform/engine/system/application.h"
#include "platform/engine/ui/tools/shown_controls.h"
#include "platform/engine/window/screen.h"

namespace kestrum {
namespace {

using Action = InputScript::Action;
using Words = std::istringstream;

// Counts calls of `advance` that didn't find the node: a minute at 60 calls a second.
constexpr int patienceFrames = 3600;

template <class T>
T take(Words& words, std::string_view what) {
    T value{};
    if (!(words >> value)) fail<FormatException>("expected {0}", what);
    return value;
}

template <class Enum>
Enum takeName(Words& words) {
    const auto name = take<std::string>(words, "a name");
    const auto value = parseEnum<Enum>(name);
    if (value.isNone()) fail<FormatException>("'{0}' is no {1}", name, shortTypeName<Enum>());
    return value.get();
}

std::string takeRest(Words& words) {
    std::string rest;
    if (!std::getline(words >> std::ws, rest)) fail<FormatException>("the line ends too early");
    return rest.erase(rest.find_last_not_of(" \t\r") + 1);
}

// Only a digit counts, so "-5" or ".5" is taken for the path of a node.
bool numberFollows(Words& words) { return std::isdigit((words >> std::ws).peek()); }

Action onNode(std::string pathEnd, std::function<void(SceneNode&)> use) {
    // `waited` belongs to this one action, so each step has its full patience. The node is used in
    // the same call that finds it.
    return [=, waited = 0]() mutable {
        const auto node = findActiveByPath(pathEnd);
        if (node) use(*node);
        if (!node && ++waited > patienceFrames) fail("'{0}' did not appear", pathEnd);
        return node.exists();
    };
}

Action once(std::function<void()> run) {
    return [run] {
        run();
        return true;
    };
}

Action pause(int frames) {
    // `pause(1)` answers false once and true on the next call; `pause(0)` lets the script go
    // straight on.
    return [frames]() mutable { return frames-- <= 0; };
}

Action atPlace(Words& words, std::function<void(Vector2)> use) {
    if (!numberFollows(words)) return onNode(takeRest(words), [use](SceneNode& node) { use(screenPointOf(node)); });
    const auto x = take<float>(words, "x"), y = take<float>(words, "y");
    // Scripts measure y from the top, while `InputFeed` takes it from the bottom: 20 in a picture
    // 720 high becomes 700. The height is read when the step runs, not at parsing.
    return once([=] { use({x, Screen::height() - y}); });
}

Action setKey(KeyCode key, bool down) {
    return once([=] { InputFeed::key(key, down); });
}

std::vector<Action> parseCommand(const std::string& command, Words& words) {
    if (command == "wait") {
        return {numberFollows(words) ? pause(take<int>(words, "frames")) : onNode(takeRest(words), [](SceneNode&) {})};
    }
    if (command == "down" || command == "up") return {setKey(takeName<KeyCode>(words), command == "down")};
    if (command == "key") {
        const auto key = takeName<KeyCode>(words);
        // The first pause holds the key for a frame, and the second lets the release show before
        // the next command.
        return {setKey(key, true), pause(1), setKey(key, false), pause(1)};
    }
    if (command == "text") return {once([typed = takeRest(words)] { InputFeed::text(typed); }), pause(1)};
    if (command == "move") return {atPlace(words, InputFeed::mouseMove)};
    if (command == "click") {
        return {atPlace(words, InputFeed::mouseMove), setKey(KeyCode::Mouse0, true), pause(1),
                setKey(KeyCode::Mouse0, false), pause(1)};
    }
    if (command == "touch" || command == "release") {
        // Being unsigned, the number can't meet the negative sources, such as
        // `InputFeed::mouseFinger`.
        const auto finger = take<uint16_t>(words, "a finger's number");
        if (command == "release") return {once([=] { InputFeed::release(finger); })};
        return {atPlace(words, [=](Vector2 position) { InputFeed::touch(finger, position); })};
    }
    if (command == "scroll") return {once([by = take<float>(words, "notches")] { InputFeed::scroll({0, by}); })};
    if (command == "axis") {
        const auto axis = takeName<GamepadAxis>(words);
        return {once([axis, value = take<float>(words, "a value")] { InputFeed::axis(axis, value); })};
    }
    if (command == "screenshot")
        return {once([file = takeRest(words)] { Graphics::captureScreenshot(file); }), pause(1)};
    if (command == "quit") return {once(Application::quit)};
    fail<FormatException>("there is no command '{0}'", command);
}

} // namespace

InputScript::InputScript(std::string_view text, const std::string& file) {
    Words lines{std::string(text)};
    std::string line, command, extra;
    for (int number = 1; std::getline(lines, line); ++number) {
        const auto place = format("{0}:{1}", file, number);
        // A '#' starts a comment, except in a line that begins with "text ", where it is part of
        // what is typed.
        Words words(line.starts_with("text ") ? line : line.substr(0, line.find('#')));
        if (!(words >> command)) continue;
        try {
            for (auto& action : parseCommand(command, words)) steps_.push_back({std::move(action), place});
            // Commands that take the rest of the line leave nothing here; after the others, a
            // leftover word is an error.
            if (words >> extra) fail<FormatException>("'{0}' is too much", extra);
        } catch (const FormatException& error) {
            fail<FormatException>("{0}: {1}", place, error.message());
        }
    }
}

void InputScript::advance() {
    try {
        while (!isFinished() && steps_[next_].action()) ++next_;
    } catch (const Exception& error) {
        // A step that throws leaves `next_` where it was, so this names the failing line. It has
        // to come before `next_` moves to the end, which finishes the script.
        Debug::logError(format("{0}: {1}", steps_[next_].place, error.message()));
        next_ = steps_.size();
        Application::quit();
    }
}

} // namespace kestrum
