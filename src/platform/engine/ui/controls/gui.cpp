/*
 * Gathers the plates and labels that `onGUI` code asks for and draws them later, in the order they
 * were asked for. `addItem` fills a slot of a list that is kept from frame to frame, using the
 * colour and window origin in force at that moment. `Gui::window` sets that origin around its
 * contents, and `paint` draws the slots in use and resets the count, the colour and the origin.
 */
#include "platform/engine/ui/controls/gui.h"

#include <deque>

#include "platform/engine/input/input.h"
#include "platform/engine/render/painter.h"
#include "platform/engine/text/text_block.h"
#include "platform/engine/window/screen.h"

namespace kestrum {
namespace {

constexpr Color windowColor{0, 0, 0, 0.6f};

/// A window's plate or a label. They are reused from frame to frame.
struct Item final : TextBlock {
    Rect area;
    Color color;
    bool isPlate = false;

    void onTextChanged(bool) override {}

    void paint(Painter& painter, MeshBuilder& mesh) {
        if (isPlate) {
            mesh.clear();
            mesh.addQuad(area, color);
            return painter.draw({mesh.vertices, mesh.indices});
        }
        addGlyphs(mesh, area, color);
        paintText(painter, mesh, {}, nullptr, color.a);
    }
};

struct State {
    /// A deque, because a text's layout points at the text.
    std::deque<Item> items;
    size_t used = 0;
    MeshBuilder mesh;
    Color color = Color::white;
    Vector2 origin;
    bool wantsDrag = false;
    Option<int> draggedWindow;
    Vector2 grip;
};

State& state() {
    static auto& instance = *new State;
    return instance;
}

Item& addItem(Rect area, Color color, bool isPlate) {
    auto& gui = state();
    if (gui.used == gui.items.size()) gui.items.emplace_back();
    auto& item = gui.items[gui.used++];
    // Flips y from down to up and takes the lower edge: on a screen 600 high, with no window
    // around it, a y of 10 and a height of 20 give 600 - 30 = 570.
    item.area = {gui.origin.x + area.x, Screen::size().y - gui.origin.y - area.yMax(), area.width, area.height};
    item.color = color * gui.color;
    item.isPlate = isPlate;
    return item;
}

Rect dragged(int id, Rect area) {
    auto& gui = state();
    const Vector2 mouse(Input::mousePosition().x, Screen::size().y - Input::mousePosition().y);
    if (!Input::getMouseButton(0)) gui.draggedWindow = None;
    if (Input::getMouseButtonDown(0) && area.contains(mouse)) {
        gui.draggedWindow = some(id);
        gui.grip = mouse - area.position();
    }
    // The grip keeps the same spot under the pointer: a window at (100, 50) pressed at (110, 60)
    // goes to (140, 70) when the mouse is at (150, 80).
    return gui.draggedWindow == some(id) ? Rect(mouse - gui.grip, area.size()) : area;
}

} // namespace

void Gui::setColor(Color color) { state().color = color; }

void Gui::label(Rect area, std::string_view text, const GuiStyle& style) {
    auto& item = addItem(area, style.textColor, false);
    item.setSetting({.size = style.fontSize, .align = style.alignment});
    item.setText(text);
}

Rect Gui::window(int id, Rect area, const std::function<void()>& contents, std::string_view title) {
    addItem(area, windowColor, true);
    if (!title.empty()) label(area, title, {.alignment = Alignment::Top});
    state().origin = area.position();
    state().wantsDrag = false;
    contents();
    state().origin = {};
    return state().wantsDrag ? dragged(id, area) : area;
}

void Gui::dragWindow() { state().wantsDrag = true; }

void Gui::paint(Painter& painter) {
    auto& gui = state();
    gui.color = Color::white;
    gui.origin = {};
    // The items stay in place while their count goes back to 0, so the next frame overwrites them
    // before the list grows.
    const size_t count = std::exchange(gui.used, 0);
    for (size_t i = 0; i < count; ++i) gui.items[i].paint(painter, gui.mesh);
}

} // namespace kestrum
