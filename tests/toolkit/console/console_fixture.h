/*
 * Gives console tests the game's assets, a record of plain log lines, and helpers that work the
 * console the way a user would, by clicking buttons and reading rows. The record is filled by a
 * log listener that lives as long as the fixture.
 */
#pragma once

#include <mutex>

#include "toolkit/console/console_binding.h"
#include "toolkit/console/dconsole.h"
#include "toolkit/support/toolkit_test.h"

namespace vrk {

/// The game's assets, with every plain log line kept.
class ConsoleTest : public ToolkitTest {
protected:
    ConsoleTest() {
        mountGameAssets();
        listener_ = Debug::addLogListener([this](std::string_view text, std::string_view, LogType type) {
            // Tests also log from other threads, so each access to the lines takes the lock.
            const std::scoped_lock lock(lock_);
            if (type == LogType::Log) lines_.emplace_back(text);
        });
    }
    // The listener holds a pointer to this fixture, so it has to go before the members it writes
    // to are destroyed.
    ~ConsoleTest() override { Debug::removeLogListener(listener_); }

    /// The plain lines since the last call.
    std::vector<std::string> takeLines() {
        const std::scoped_lock lock(lock_);
        // Hands the lines over and leaves an empty list in one step under the lock, so no line is
        // lost or returned twice.
        return std::exchange(lines_, {});
    }

    static DConsole& console() { return DConsole::instance(); }
    // Needs a console that is shown: current() is none once the console has been destroyed.
    static Handle<DebugConsoleBinding> panel() { return console().current().get().view; }

    static std::vector<std::string> labels(const std::vector<Handle<ButtonBinding>>& buttons, bool activeOnly = true) {
        std::vector<std::string> shown;
        for (const auto& button : buttons) {
            // Buttons whose own node is inactive are left out unless activeOnly is false.
            if (!activeOnly || button->node().activeSelf()) shown.push_back(button->text->text());
        }
        return shown;
    }

    static void openGroup(std::string_view group) {
        for (const auto& button : console().groupButtons()) {
            // Leaves at the first match, so the failure below is reached only when no button has
            // that label. That failure does not stop the test.
            if (button->text->text() == group) return button->button->onClick.emit();
        }
        ADD_FAILURE() << "no group " << group;
    }

    /// Opens the group and presses the command of that label.
    static void press(std::string_view group, std::string_view command) {
        // The group comes first, because the command buttons searched next belong to the group
        // that is open.
        openGroup(group);
        for (const auto& button : console().commandButtons()) {
            if (button->text->text() == command) return button->button->onClick.emit();
        }
        ADD_FAILURE() << "no command " << command << " in " << group;
    }

    /// The texts of the log rows that have views, from the top down.
    static std::vector<std::string> shownRows() {
        auto rows = panel()->dynamicLayout->container()->node().getComponentsInChildren<VerticalLayoutLogEntry>();
        // Inactive rows are not on screen and would add texts to the result that nobody sees.
        std::erase_if(rows, [](const auto& row) { return !row->node().activeSelf(); });
        // Positions grow upwards, so sorting from the greatest y down puts the top row first,
        // whatever order the nodes have in the tree.
        std::ranges::stable_sort(rows, std::greater(),
                                 [](const auto& row) { return row->baseTransform->anchoredPosition().y; });
        std::vector<std::string> shown;
        for (const auto& row : rows) shown.push_back(row->text->text());
        return shown;
    }

    static void typeFilter(Handle<DebugConsoleListBinding> list, std::string_view text) {
        list->filterInput->setText(text);
    }

private:
    std::mutex lock_;
    std::vector<std::string> lines_;
    std::uint64_t listener_ = 0;
};

} // namespace vrk
