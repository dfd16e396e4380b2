#pragma once

#include <mutex>

#include <gmock/gmock.h>

#include "platform/engine/content/resources.h"
#include "platform/engine/engine.h"
#include "platform/engine/loop/frame_loop.h"
#include "platform/engine/scene/scene.h"

namespace kestrum {

/// A fresh engine with no window, stepped by hand. An error that is logged and not taken fails the test.
class EngineTest : public testing::Test {
protected:
    EngineTest() {
        registerEngineTypes();
        FrameLoop::reset();
        Debug::setConsoleOutput(false);
        listener_ = Debug::addLogListener([this](std::string_view text, std::string_view, LogType type) {
            const std::scoped_lock lock(lock_);
            if (type != LogType::Log) (type == LogType::Warning ? warnings_ : errors_).emplace_back(text);
        });
    }

    ~EngineTest() override {
        EXPECT_THAT(takeErrors(), testing::IsEmpty());
        Debug::removeLogListener(listener_);
        Debug::setConsoleOutput(true);
    }

    /// Before the fixture's members go, since callbacks of destruction may use them.
    void TearDown() override { FrameLoop::reset(); }

    static void step(int frames = 1, float secondsEach = 1 / 60.f) { FrameLoop::stepFrames(frames, secondsEach); }
    static void mountGameAssets() { Resources::mount(Resources::findAssetsFolder()); }

    /// An instance of the template that `yaml` describes.
    Handle<SceneNode> spawn(std::string yaml, Handle<SceneNode> parent = nullptr) {
        const auto path = format("templates/spawned{0}/Root", ++spawned_);
        Resources::addFile(path, std::move(yaml));
        return instantiate(Resources::require<SceneNode>(path), parent);
    }

    std::vector<std::string> takeErrors() { return take(errors_); }
    std::vector<std::string> takeWarnings() { return take(warnings_); }

private:
    std::vector<std::string> take(std::vector<std::string>& lines) {
        const std::scoped_lock lock(lock_);
        return std::exchange(lines, {});
    }

    std::mutex lock_;
    std::vector<std::string> errors_, warnings_;
    uint64_t listener_ = 0;
    int spawned_ = 0;
};

} // namespace kestrum
