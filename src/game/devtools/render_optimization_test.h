#pragma once

#include "game/base.h"
#include "platform/engine/render/assets/material.h"
#include "platform/engine/scene/component.h"
#include "platform/engine/ui/graphics/graphic.h"
#include "progression/data/assets/map_asset.h"
#include "reactive/values/rx_ref.h"
#include "toolkit/console/dconsole_registrar.h"

namespace game {

/// The rendering test scene's switches: the page "Rendering Test" turns parts of a match's drawing, simulation and
/// sound off, and "Headless" plays a match of bots with nothing drawn. Only the first instance of a process registers
/// them, and it then outlives scenes.
class RenderOptimizationTest final : public SceneComponent {
public:
    Handle<Material> fillMaterial, spriteMaterial;
    /// The headless match's.
    Handle<MapAsset> map;
    TeamGameMode gameMode{};
    QEL_FIELDS(fillMaterial, spriteMaterial, map, gameMode)

    /// Set by the instance that registered the pages.
    static bool& initialized();

    /// The map render optimisation over the active scene.
    void test();
    /// Shows or hides the backgrounds of every game-mode code event.
    static void setBackgrounds(bool active);
    /// A toggle over a switch that starts on; each change sets every such component on an active node at that moment.
    template <class C>
    static void register_(const std::string& label, std::function<void(bool, C&)> act, DConsoleRegistrar& registrar);

    /// The bots-only match of "Run test", on the calling thread.
    void runHeadless();

private:
    void start() override;
    void registerRenderingTest(DConsoleRegistrar& registrar);
};

/// Marks UI graphics dirty every frame, to measure what rebuilding them costs.
class TestDirtyGraphics final : public SceneComponent {
public:
    std::vector<Handle<Graphic>> graphics;
    bool all = false, material = false, layout = false, vertices = false;
    QEL_FIELDS(graphics, all, material, layout, vertices)

    /// Every UI graphic of this node and its children.
    void collect();

private:
    void update() override;
};

} // namespace game
