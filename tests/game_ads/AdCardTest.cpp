// The house-ad card on screen: taps through real pointer events (the card swallows what is under
// it, the close button only works once it shows), the banner strip, and a rendered frame.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/Clock.h"
#include "engine/Components.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/Renderer.h"
#include "engine/Scene.h"
#include "engine/Tween.h"
#include "framework/Button.h"
#include "framework/Text.h"
#include "platform/Internet.h"
#include "platform/providers/HouseAdProvider.h"
#include "scene/GameHarness.h"
#include "screens/AdCard.h"
#include "screens/UiKit.h"

namespace {

// Keeps the provider's callbacks as one ordered list, so a comparison catches missing, repeated
// and misplaced events alike.
struct Recorder final : AdProvider::Listener {
    std::vector<std::string> got;
    void OnBannerAdClicked() override { got.emplace_back("banner clicked"); }
    void OnBannerAdLoaded() override { got.emplace_back("banner loaded"); }
    void OnInterstitialAdReady() override { got.emplace_back("ready"); }
    void OnInterstitialAdClicked() override { got.emplace_back("clicked"); }
    void OnInterstitialAdOpened() override { got.emplace_back("opened"); }
    void OnInterstitialAdShowSucceeded() override { got.emplace_back("show succeeded"); }
    void OnInterstitialAdClosed() override { got.emplace_back("closed"); }
    void OnRewardedVideoAdOpened() override { got.emplace_back("rv opened"); }
    void OnRewardedVideoAdStarted() override { got.emplace_back("rv started"); }
    void OnRewardedVideoAdClicked() override { got.emplace_back("rv clicked"); }
    void OnRewardedVideoAdEnded() override { got.emplace_back("rv ended"); }
    void OnRewardedVideoAdRewarded() override { got.emplace_back("rv rewarded"); }
    void OnRewardedVideoAdClosed() override { got.emplace_back("rv closed"); }
};

// Sets up a game button with an ad card on the same canvas and a house-ad provider that drives the
// card. The tests tap canvas points and look at two results: whether the button below got the tap
// and which events the provider sent.
class AdCardTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Log::SetQuiet(true);
        // Preferences stay open for the whole process, so they are opened once and then emptied
        // for each test.
        if (!engine::Prefs::IsOpen()) engine::Prefs::Open("");
        engine::Prefs::DeleteAll();
        // Tweens, clock and input are global as well, and leftovers from another test would shift
        // the timings checked here.
        engine::Tweens::KillAll();
        engine::Clock::Reset();
        engine::Input::Reset();
        engine::Input::SetScreenSize(540, 960);
        // Forces a connection type, so the result does not depend on the network of the machine
        // running the tests.
        Internet::ForceStatus(Internet::Type::WIFI);

        scene = std::make_unique<engine::Scene>();
        // A game button under the card, to see that the card keeps taps from it.
        engine::GameObject* canvas = UiKit::MakeCanvas(*scene, nullptr, "Canvas");
        // Sized like the whole canvas, so a tap that the card lets through lands on it wherever it
        // is made.
        under = UiKit::MakeButton(*scene, canvas, "Under", {0, 0}, {1080, 1920}, "", "");
        UiKit::SetLive(under);
        under->pointerClick.push_back([this] { ++underTaps; });
        house = HouseAdProvider::Build(*scene, nullptr);
        house->config = {};
        card = AdCard::Build(*scene, canvas);
        // View and listener are attached before Init, so no event or card can be missed.
        house->SetView(card);
        house->SetListener(&rec);
        scene->AwakeAll();
        Frames(1);
        house->Init("key", {AdProvider::Unit::BANNER, AdProvider::Unit::REWARDED_VIDEO,
                            AdProvider::Unit::INTERSTITIAL});
    }
    void TearDown() override {
        // Tweens may still refer to objects of the scene, so they are stopped before it is
        // destroyed.
        engine::Tweens::KillAll();
        scene.reset();
        engine::Input::Reset();
        Internet::ClearForcedStatus();
        engine::Clock::Reset();
    }

    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            // The clock moves first because the later steps use its new delta. Input comes before
            // the updates, so a tap injected earlier takes effect within this frame, and tweens
            // come last.
            engine::Clock::Advance(1.0f / 60.0f);
            engine::Input::BeginFrame(*scene);
            scene->RunStarts();
            scene->RunUpdate();
            engine::Tweens::Step(engine::Clock::deltaTime, engine::Clock::unscaledDeltaTime);
        }
    }
    // Rounds to the nearest whole frame: 2.1 s becomes 126 frames.
    void Seconds(float s) { Frames(static_cast<int>(s * 60.0f + 0.5f)); }

    // A press and release at the centre of `go`'s rectangle.
    void TapOn(engine::GameObject* go) {
        const auto r = go->GetComponent<engine::RectTransform>()->WorldRect();
        TapAt(r.x + r.w * 0.5f, r.y + r.h * 0.5f);
    }
    void TapAt(float x, float y) {
        // Callers use canvas units, 1080 by 1920, while input expects pixels of the 540 by 960
        // screen.
        const engine::Vec2 px = GameHarness::CanvasToPixels(x, y);
        engine::Input::InjectPointerDown(px);
        // Press and release each get a frame of their own, so a tap costs two frames of game time.
        Frames(1);
        engine::Input::InjectPointerUp(px);
        Frames(1);
    }

    std::unique_ptr<engine::Scene> scene;
    // The scene owns these objects. The pointers are valid only until TearDown resets it.
    HouseAdProvider* house = nullptr;
    AdCard* card = nullptr;
    Button* under = nullptr;
    int underTaps = 0;
    Recorder rec;
};

}  // namespace

TEST_F(AdCardTest, RewardedCardTakesTapsAndClosesOnlyAfterItsCountDown) {
    TapAt(540, 960);
    ASSERT_EQ(underTaps, 1);  // nothing covers the game yet
    EXPECT_FALSE(card->IsCardShown());
    EXPECT_FALSE(card->IsBannerShown());

    // No load call is made for the rewarded video; the wait after Init gives it time to become
    // ready.
    Seconds(2.1f);
    house->ShowRewardedVideo();
    Frames(2);
    ASSERT_TRUE(card->IsCardShown());
    EXPECT_FALSE(card->IsCloseShown());
    TapAt(540, 1700);  // the backdrop
    // The close button is not up yet, so this tap is swallowed without effect. Of the three taps
    // only the one on the action button leaves an event.
    TapOn(card->close->gameObject);
    TapOn(card->action->gameObject);
    EXPECT_EQ(underTaps, 1);
    EXPECT_EQ(rec.got, (std::vector<std::string>{"rv opened", "rv started", "rv clicked"}));
    auto* seconds = card->countdown->gameObject->GetComponent<engine::UIText>();
    // Two frames and three taps make 8 frames, about 0.13 s. The label still says 8, so the
    // remaining time is rounded up; 7 s later it says 1 for the same reason.
    EXPECT_EQ(seconds->text, "8");
    Seconds(7.0f);
    EXPECT_EQ(seconds->text, "1");
    EXPECT_EQ(card->note->gameObject->GetComponent<engine::UIText>()->text, "Reward in 1s");
    Seconds(1.0f);
    ASSERT_TRUE(card->IsCloseShown());
    EXPECT_EQ(card->note->gameObject->GetComponent<engine::UIText>()->text, "Reward earned!");
    Seconds(2.0f);
    EXPECT_TRUE(card->IsCardShown());  // waits for the player
    TapOn(card->close->gameObject);
    EXPECT_FALSE(card->IsCardShown());
    // The end and the reward are reported when the count runs out, before the player closes the
    // card, so closing late does not affect the reward.
    EXPECT_EQ(rec.got, (std::vector<std::string>{"rv opened", "rv started", "rv clicked", "rv ended",
                                                 "rv rewarded", "rv closed"}));
    // With the card gone, the same point reaches the game button again.
    TapAt(540, 960);
    EXPECT_EQ(underTaps, 2);
}

TEST_F(AdCardTest, InterstitialCardShowsItsPromoWithoutARewardNote) {
    // Unlike the rewarded video, the interstitial is requested explicitly and reports ready before
    // it is shown.
    house->LoadInterstitial();
    Seconds(1.6f);
    house->ShowInterstitial();
    Frames(2);
    ASSERT_TRUE(card->IsCardShown());
    // The note speaks of the reward, so it must stay uncreated on a card that gives none.
    EXPECT_FALSE(card->note->IsCreated());
    EXPECT_FALSE(card->title->gameObject->GetComponent<engine::UIText>()->text.empty());
    EXPECT_FALSE(UiKit::ButtonLabel(card->action)->gameObject->GetComponent<engine::UIText>()->text.empty());
    Seconds(5.0f);
    TapOn(card->close->gameObject);
    // The action button was not tapped, so no click may appear between the opening and the close.
    EXPECT_EQ(rec.got, (std::vector<std::string>{"ready", "opened", "show succeeded", "closed"}));
}

TEST_F(AdCardTest, BannerStripShowsAndTakesTaps) {
    house->LoadBanner();
    Seconds(1.1f);
    // A loaded banner appears by itself, without a separate show call.
    ASSERT_TRUE(card->IsBannerShown());
    TapAt(540, 90);
    EXPECT_EQ(underTaps, 0);
    house->HideBanner();
    EXPECT_FALSE(card->IsBannerShown());
    // The same point is tapped with the strip up and with it hidden: the first tap goes to the
    // banner, the second to the game.
    TapAt(540, 90);
    EXPECT_EQ(underTaps, 1);
    EXPECT_EQ(rec.got, (std::vector<std::string>{"banner loaded", "banner clicked"}));
}

TEST_F(AdCardTest, RendersTheCardOverTheGame) {
    // The renderer is started only after the window has opened, because it needs that window's GL
    // context.
    if (!(engine::Window::Open(540, 960, true, "ad card") && engine::Renderer::Init()))
        GTEST_SKIP() << "no GL context";
    house->LoadBanner();
    Seconds(2.1f);
    house->ShowRewardedVideo();
    // Lets the card stand for a while, so the frame is taken well inside its countdown.
    Seconds(3.0f);
    engine::Renderer::Render(*scene, 540, 960);
    engine::Renderer::Finish();
    std::vector<uint8_t> rgba;
    ASSERT_TRUE(engine::Renderer::ReadPixels(540, 960, rgba));
    // Saved before the colour checks, so there is a picture to look at when one of them fails.
    engine::Renderer::SavePNG(std::string(TAPPORI_BINARY_DIR) + "/ad_card.png", 540, 960, rgba);
    // The game's full-screen button is plain green; the card's backdrop darkens the corners
    // and the panel colours the middle.
    auto at = [&](int x, int y) {
        // Rows are 540 pixels wide with 4 bytes per pixel: (270, 700) starts at byte (700 * 540 +
        // 270) * 4 = 1513080. Alpha is left out of the result.
        const uint8_t* p = &rgba[(static_cast<size_t>(y) * 540 + static_cast<size_t>(x)) * 4];
        return std::vector<int>{p[0], p[1], p[2]};
    };
    const auto corner = at(5, 5);
    // The three channels add up to at most 765, so under 120 is nearly black and over 300, in the
    // middle, is clearly lit.
    EXPECT_LT(corner[0] + corner[1] + corner[2], 120);
    const auto middle = at(270, 700);
    EXPECT_GT(middle[0] + middle[1] + middle[2], 300);
    // The renderer releases its GL objects while the window and its context still exist.
    engine::Renderer::Shutdown();
    engine::Window::Close();
}
