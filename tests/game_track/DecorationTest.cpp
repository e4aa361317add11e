// A pickup effect takes the hue of the input entity's colour (which the environment keeps
// invisible) and keeps its own transparency.
#include <gtest/gtest.h>

#include <memory>

#include "application/Controller.h"
#include "engine/Scene.h"
#include "framework/NodeAccess.h"
#include "gameplay/Control.h"
#include "gameplay/Decorations/Decoration.h"

TEST(Decoration, FlashTakesTheInputColourAndKeepsItsOwnAlpha) {
    auto scene = std::make_unique<engine::Scene>();
    Controller controller;
    Control* control = Control::Build(*scene, nullptr);
    Decoration* decoration = Decoration::Build(*scene, nullptr, Decoration::ColorLook());
    decoration->controller = &controller;
    scene->AwakeAll();
    engine::Color& flash = decoration->element->components.meshRenderer->material.color;
    const float alpha = flash.a;
    ASSERT_LT(alpha, 1.0f);

    decoration->UpdateColor();  // no input entity: the flash keeps its colour
    EXPECT_FLOAT_EQ(flash.r, 1);

    controller.control = control;
    Node_Color::SetColor(control, {0.2f, 0.4f, 0.6f, 0});
    decoration->UpdateColor();
    EXPECT_FLOAT_EQ(flash.r, 0.2f);
    EXPECT_FLOAT_EQ(flash.g, 0.4f);
    EXPECT_FLOAT_EQ(flash.b, 0.6f);
    EXPECT_FLOAT_EQ(flash.a, alpha) << "the input entity's alpha 0 is not taken";
}
