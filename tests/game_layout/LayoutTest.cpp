// The screens at the window sizes players use: every visible button, text and icon lies inside
// the screen and none overlaps another (rectangles from the UI tree; texts at their drawn size).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "application/Controller.h"
#include "application/Counter.h"
#include "engine/Components.h"
#include "engine/RectLayout.h"
#include "engine/Renderer.h"
#include "framework/Button.h"
#include "framework/Storage.h"
#include "gameplay/Character.h"
#include "platform/Ad.h"
#include "platform/providers/HouseAdProvider.h"
#include "scene/Autoplay.h"
#include "scene/GameHarness.h"
#include "screens/AdCard.h"
#include "screens/Calibrate.h"
#include "screens/Finish.h"
#include "screens/Game.h"
#include "screens/Menu.h"
#include "screens/More.h"
#include "screens/Options.h"
#include "screens/Pause.h"
#include "screens/Process.h"
#include "screens/Revive.h"

using State = Controller::State;
using Rect = engine::RectTransform::Rect;

namespace {

struct Size {
    int width, height;
};
const Size kSizes[] = {{540, 960}, {1080, 1920}, {1080, 2400}, {1600, 900}};

struct Item {
    std::string name;
    Rect r;
    const engine::GameObject* go;
    bool button;
};

std::string PathOf(const engine::GameObject* go) {
    std::string path = go->name;
    for (const engine::GameObject* p = go->Parent(); p && !p->GetComponent<engine::Canvas>(); p = p->Parent())
        path = p->name + "/" + path;
    return path;
}

bool Under(const engine::GameObject* go, const engine::GameObject* ancestor) {
    for (const engine::GameObject* p = go; p; p = p->Parent())
        if (p == ancestor) return true;
    return false;
}

// The rectangle a text covers when drawn: its measured size placed in its box as the renderer does.
Rect TextRect(const engine::GameObject& go, const engine::UIText& t) {
    engine::RectFrame f = engine::FrameOf(go);
    const engine::Vec2 size = engine::Renderer::MeasureText(t.text, t.fontSize, t.bold, t.display);
    Rect& l = f.local;
    float x = l.x + (l.w - size.x) * 0.5f;
    if (t.alignment == engine::TextAlign::LEFT) x = l.x;
    if (t.alignment == engine::TextAlign::RIGHT) x = l.x + l.w - size.x;
    l = {x, l.y + (l.h - size.y) * 0.5f, size.x, size.y};
    return f.World();
}

void Collect(const engine::GameObject* go, float alpha, bool inButton, std::vector<Item>& out) {
    if (!go->activeInHierarchy()) return;
    if (auto* g = go->GetComponent<engine::CanvasGroup>(); g && g->enabled) alpha *= g->alpha;
    if (alpha < 0.05f) return;
    const auto* rt = go->GetComponent<engine::RectTransform>();
    const bool button = go->GetComponent<Button>() != nullptr;
    if (rt && button) {
        const Rect r = rt->WorldRect();
        // Full-screen catchers (the play area, a popup's press guard) are not laid-out parts.
        if (r.w * r.h < 0.5f * engine::DesignResolution().x * engine::DesignResolution().y)
            out.push_back({PathOf(go), r, go, true});
    }
    if (auto* t = go->GetComponent<engine::UIText>();
        t && !t->text.empty() && t->color.a * alpha >= 0.05f && rt)
        out.push_back({PathOf(go) + " \"" + t->text + "\"", TextRect(*go, *t), go, false});
    if (auto* img = go->GetComponent<engine::Image>();
        img && rt && !inButton && go->name == "icon" && img->color.a > 0.05f)
        out.push_back({PathOf(go), rt->WorldRect(), go, false});
    for (const engine::Transform* c : go->transform.children)
        Collect(c->gameObject, alpha, inButton || button, out);
}

bool Inside(const Rect& inner, const Rect& outer) {
    return inner.x >= outer.x - 1 && inner.y >= outer.y - 1 && inner.x + inner.w <= outer.x + outer.w + 1 &&
           inner.y + inner.h <= outer.y + outer.h + 1;
}

std::string Show(const Item& i) {
    char buf[160];
    std::snprintf(buf, sizeof buf, " [%.0f,%.0f %.0fx%.0f]", i.r.x, i.r.y, i.r.w, i.r.h);
    return i.name + buf;
}

// Every part under `root` inside the screen, and no two overlapping (buttons keep a small gap).
void CheckLayout(const engine::GameObject* root, const std::string& what) {
    ASSERT_NE(root, nullptr) << what;
    std::vector<Item> items;
    Collect(root, 1, false, items);
    EXPECT_FALSE(items.empty()) << what << ": nothing on screen";
    for (const Item& i : items) {
        EXPECT_TRUE(i.r.x >= -1 && i.r.y >= -1 && i.r.x + i.r.w <= engine::DesignResolution().x + 1 &&
                    i.r.y + i.r.h <= engine::DesignResolution().y + 1)
            << what << ": outside the screen: " << Show(i);
    }
    for (size_t a = 0; a < items.size(); ++a)
        for (size_t b = a + 1; b < items.size(); ++b) {
            const Item &i = items[a], &j = items[b];
            if (Under(i.go, j.go) || Under(j.go, i.go)) continue;
            // A text's drop shadow, and a tap area laid over the row it belongs to.
            if (i.go->name.find("shadow") != std::string::npos ||
                j.go->name.find("shadow") != std::string::npos)
                continue;
            if (i.go->Parent() == j.go->Parent() && (Inside(i.r, j.r) || Inside(j.r, i.r))) continue;
            const float gap = i.button && j.button ? 8 : 0;
            const float w = std::min(i.r.x + i.r.w, j.r.x + j.r.w) - std::max(i.r.x, j.r.x) + gap;
            const float h = std::min(i.r.y + i.r.h, j.r.y + j.r.h) - std::max(i.r.y, j.r.y) + gap;
            EXPECT_FALSE(w > 1 && h > 1) << what << ": " << Show(i) << " overlaps " << Show(j);
        }
}

engine::GameObject* CanvasOf(const engine::GameObject* go) {
    engine::GameObject* c = const_cast<engine::GameObject*>(go);
    while (c && !c->GetComponent<engine::Canvas>()) c = c->Parent();
    return c;
}

void TapButton(GameHarness& game, Button* button) {
    ASSERT_TRUE(Autoplay::Tappable(button)) << (button ? button->gameObject->name : "none");
    const auto r = button->gameObject->GetComponent<engine::RectTransform>()->WorldRect();
    game.Tap(r.x + r.w * 0.5f, r.y + r.h * 0.5f);
}

class Layout : public ::testing::TestWithParam<Size> {
protected:
    void Boot(int32_t best = 0) {
        GameHarness::Options o;
        o.online = true;
        o.width = GetParam().width;
        o.height = GetParam().height;
        o.beforeBuild = [best] {
            if (best > 0) Storage::SetInt("values.score.best", best);
        };
        ASSERT_TRUE(game.Boot(o)) << game.Error();
        c = game.GetController();
    }
    std::string Name(const std::string& screen) const {
        return screen + " at " + std::to_string(GetParam().width) + "x" + std::to_string(GetParam().height);
    }
    GameHarness game;
    Controller* c = nullptr;
};

TEST_P(Layout, LoadingMenuGamePauseReviveAndFinish) {
    Boot();
    ASSERT_TRUE(game.RunUntil([this] { return c->popups.process && c->popups.process->IsCreated(); }, 3));
    game.RunSeconds(1.0);
    ASSERT_EQ(game.State(), State::NONE);
    CheckLayout(c->popups.process->gameObject, Name("loading card"));

    ASSERT_TRUE(game.RunUntilState(State::MENU, 15));
    game.RunSeconds(2);
    CheckLayout(CanvasOf(c->screens.menu->gameObject), Name("menu"));

    game.Tap(540, 1150);
    ASSERT_TRUE(game.RunUntilState(State::GAME, 3));
    game.RunSeconds(1.5);
    CheckLayout(CanvasOf(c->screens.game->gameObject), Name("game"));

    TapButton(game, c->screens.game->buttons.pause);
    game.RunSeconds(1.5);
    CheckLayout(c->popups.pause->gameObject, Name("pause popup"));
    TapButton(game, c->popups.pause->buttons.resume);

    // Unsteered, the ball falls; online, the revive is offered.
    ASSERT_TRUE(game.RunUntilState(State::REVIVE, 60));
    game.RunSeconds(4);
    CheckLayout(c->screens.revive->gameObject, Name("revive"));
    TapButton(game, c->screens.revive->buttons.close);
    ASSERT_TRUE(game.RunUntilState(State::FINISH, 5));
    auto* house = dynamic_cast<HouseAdProvider*>(Ad::GetProvider());
    game.RunUntil([&] { return house && house->IsShowing(); }, 2);
    if (house && house->IsShowing()) {
        auto* card = dynamic_cast<AdCard*>(house->GetView());
        ASSERT_NE(card, nullptr);
        game.RunSeconds(1);
        CheckLayout(card->gameObject, Name("ad card"));
        game.RunUntil([&] { return card->IsCloseShown() && Autoplay::Tappable(card->close); }, 10);
        TapButton(game, card->close);
    }
    game.RunSeconds(2.5);
    CheckLayout(CanvasOf(c->screens.finish->gameObject), Name("finish"));
}

// The label and the icon of every button under `root` stay on the button's face (a badge on its
// corner may stick out).
void CheckButtonFaces(const engine::GameObject* root, const std::string& what) {
    std::vector<Item> items;
    Collect(root, 1, false, items);
    for (const Item& b : items) {
        if (!b.button) continue;
        std::vector<Item> inner;
        for (const engine::Transform* t : b.go->transform.children)
            if (t->gameObject->name == "label" || t->gameObject->name == "icon")
                Collect(t->gameObject, 1, false, inner);
        for (const Item& i : inner) {
            if (i.button) continue;
            EXPECT_TRUE(Inside(i.r, b.r)) << what << ": " << Show(i) << " spills off " << Show(b);
        }
    }
}

TEST_P(Layout, SettingsScreenAndItsAccessibilityPage) {
    Boot();
    ASSERT_TRUE(game.RunUntilState(State::MENU, 15));
    game.RunSeconds(1);
    TapButton(game, c->screens.menu->moreButton);
    ASSERT_TRUE(game.RunUntilState(State::MORE, 2));
    game.RunSeconds(1.5);
    auto* more = dynamic_cast<Screens::More*>(c->screens.more);
    ASSERT_NE(more, nullptr);
    CheckLayout(more->gameObject, Name("settings"));
    CheckButtonFaces(more->gameObject, Name("settings"));
    TapButton(game, more->buttons.options);
    game.RunSeconds(1.5);
    CheckLayout(more->options->gameObject, Name("accessibility and audio page"));
    CheckButtonFaces(more->options->gameObject, Name("accessibility and audio page"));
    TapButton(game, more->options->buttons.calibrate);
    game.RunSeconds(1);
    CheckLayout(c->popups.calibrate->gameObject, Name("calibration"));
}

std::string SizeName(const ::testing::TestParamInfo<Size>& size) {
    return std::to_string(size.param.width) + "x" + std::to_string(size.param.height);
}
INSTANTIATE_TEST_SUITE_P(WindowSizes, Layout, ::testing::ValuesIn(kSizes), SizeName);

}  // namespace
