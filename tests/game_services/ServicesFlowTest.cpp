// The settings screen, rate-us, the social rewards, the leaderboard, the share picture and the
// reminders, on the whole game booted headless and driven through its buttons.
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "application/Controller.h"
#include "application/Counter.h"
#include "engine/Components.h"
#include "engine/Keyboard.h"
#include "engine/Log.h"
#include "engine/Png.h"
#include "engine/Prefs.h"
#include "engine/Renderer.h"
#include "engine/Resources.h"
#include "engine/Scores.h"
#include "engine/TextField.h"
#include "framework/Button.h"
#include "framework/Music.h"
#include "framework/NodeAccess.h"
#include "framework/Storage.h"
#include "framework/Text.h"
#include "framework/Vibration.h"
#include "platform/LocalNotification.h"
#include "platform/Media.h"
#include "platform/RemoteConfig.h"
#include "platform/Settings.h"
#include "platform/UrlOpener.h"
#include "platform/providers/NotificationProvider.h"
#include "scene/GameHarness.h"
#include "screens/Buttons.h"
#include "screens/Capture.h"
#include "screens/Finish.h"
#include "screens/Leaderboard.h"
#include "screens/Menu.h"
#include "screens/More.h"
#include "screens/Process.h"
#include "screens/RateUs.h"
#include "screens/ScreenServices.h"

namespace {
using State = Controller::State;
using SwitchState = Buttons::Switch::State;

// Keeps the styles in call order. The test holds the shared pointer too, so it can change the
// support flag and clear the list after handing the service over.
struct Rumble : Vibration::Service {
    bool support = true;
    std::vector<int32_t> styles;
    void Vibrate(int32_t style) override { styles.push_back(style); }
    bool Support() override { return support; }
};

class ServicesFlow : public ::testing::Test {
protected:
    void SetUp() override {
        // Addresses are recorded instead of opened. The opener and its list are global, so the
        // list is emptied before each test.
        UrlOpener::UseSystemOpener(false);
        UrlOpener::ClearRecorded();
        ScreenServices::Scripted() = {};
    }
    void TearDown() override {
        Vibration::SetService(nullptr);
        ScreenServices::Scripted() = {};
    }
    // Gives a game that rests in MENU, or false when booting or the wait fails, so that callers
    // can assert on it.
    bool Boot(GameHarness::Options o = {}) {
        // The reminder provider has to be in place before the game is built. The caller's own hook
        // is copied into the lambda before the assignment replaces it, and it still runs, after
        // the provider is set.
        o.beforeBuild = [this, before = o.beforeBuild] {
            LocalNotification::SetProvider(&reminders);
            if (before) before();
        };
        if (!game.Boot(o) || !game.RunUntilState(State::MENU, 15)) return false;
        game.RunSeconds(1);  // the menu comes in
        return true;
    }
    Controller* C() { return game.GetController(); }
    Screens::More* More() { return dynamic_cast<Screens::More*>(C()->screens.more); }
    Popups::RateUs* Rate() { return dynamic_cast<Popups::RateUs*>(C()->popups.rate); }
    // False means that the button is missing or hidden. Callers assert on it, so a tap that could
    // not happen is not mistaken for one without effect. The wait lets the reaction play out
    // before the next check.
    bool Tap(Node* button, double wait = 0.8) {
        if (!button || !button->IsCreated()) return false;
        return TapObject(button->gameObject, wait);
    }
    bool TapObject(engine::GameObject* go, double wait) {
        if (!go || !go->activeInHierarchy()) return false;
        // The touch goes to the middle of the object's rectangle: x 100 with width 80 is tapped at
        // 140.
        const auto r = go->GetComponent<engine::RectTransform>()->WorldRect();
        game.Tap(r.x + r.w * 0.5f, r.y + r.h * 0.5f);
        game.RunSeconds(wait);
        return true;
    }
    void OpenMore() {
        ASSERT_TRUE(Tap(C()->screens.menu->moreButton, 1.2));
        ASSERT_EQ(game.State(), State::MORE);
    }
    static engine::Color FaceColor(Buttons::Switch* sw) {
        return sw->face->gameObject->GetComponent<engine::Image>()->color;
    }

    // Declared before the game and so destroyed after it: the notification provider is a pointer
    // to this member, and the game may use it until its own end.
    RecordingNotifications reminders;
    GameHarness game;
};

}  // namespace

TEST_F(ServicesFlow, MusicSwitchTurnsTheMusicOffAndOnWithItsLooks) {
    ASSERT_TRUE(Boot());
    OpenMore();
    Buttons::Switch* music = More()->buttons.music;
    ASSERT_EQ(music->state, SwitchState::ENABLE);
    EXPECT_FLOAT_EQ(FaceColor(music).r, Buttons::Switch::kEnable.r);
    EXPECT_FLOAT_EQ(Node_Position::GetPositionX(music->element), Buttons::Switch::kKnobOn);
    EXPECT_TRUE(music->text1->IsCreated());
    EXPECT_FALSE(music->text2->IsCreated());

    ASSERT_TRUE(Tap(music, 0.5));
    EXPECT_EQ(Music::GetState(), Music::State::DISABLE);
    EXPECT_EQ(music->state, SwitchState::DISABLE);
    EXPECT_FLOAT_EQ(FaceColor(music).g, Buttons::Switch::kDisable.g);
    EXPECT_FLOAT_EQ(Node_Position::GetPositionX(music->element), Buttons::Switch::kKnobOff);
    EXPECT_TRUE(music->text2->IsCreated());
    // If this call flipped the switch or reported an event, the tap after it would not end in
    // ENABLE or the count of two flips would be wrong.
    music->SetState(SwitchState::DISABLE, true);  // the same state again changes nothing
    ASSERT_TRUE(Tap(music, 0.5));
    EXPECT_EQ(Music::GetState(), Music::State::ENABLE);
    auto flips = game.Events("switch");
    ASSERT_EQ(flips.size(), 2u);
    EXPECT_EQ(flips[0]["name"], "music");
    EXPECT_EQ(flips[0]["on"], false);
    EXPECT_EQ(flips[1]["on"], true);

    ASSERT_TRUE(Tap(More()->buttons.close, 1.0));
    EXPECT_EQ(game.State(), State::MENU) << "the settings screen goes back where it came from";
}

// One harness is booted twice, first without and then with support. The service is set before each
// boot, so the settings screen finds the answer when it is built.
TEST_F(ServicesFlow, VibrationRowOnlyWithARumbleAndItBuzzesWhenTurnedOn) {
    auto rumble = std::make_shared<Rumble>();
    for (bool support : {false, true}) {
        rumble->support = support;
        Vibration::SetService(rumble);
        ASSERT_TRUE(Boot());
        OpenMore();
        EXPECT_EQ(More()->buttons.vibration->IsCreated(), support);
        EXPECT_EQ(More()->texts.vibration->IsCreated(), support);
        if (support) {
            // The switch has to be off first, because the buzz belongs to turning it on. Whatever
            // this tap made the service play is cleared, so the two styles compared below come
            // from the next tap alone.
            if (More()->buttons.vibration->state == SwitchState::ENABLE) Tap(More()->buttons.vibration, 0.3);
            rumble->styles.clear();
            ASSERT_TRUE(Tap(More()->buttons.vibration, 0.5));
            EXPECT_EQ(rumble->styles, (std::vector<int32_t>{int32_t(Vibration::Style::LIGHT),
                                                            int32_t(Vibration::Style::HEAVY)}));
        }
    }
}

TEST_F(ServicesFlow, SocialButtonsOpenTheGamesOwnPagesAndPayOncePerNetwork) {
    ASSERT_TRUE(Boot());
    // Taken before the first visit so that the checks are relative: the first tap adds 50, the
    // second opens the page again and adds nothing.
    const int32_t gems = C()->counter->values.currency;
    OpenMore();
    ASSERT_TRUE(Tap(More()->buttons.twitter, 1.5));
    EXPECT_EQ(C()->counter->values.currency, gems + 50);
    EXPECT_TRUE(Storage::GetBool(Screens::More::kTwitterKey));
    ASSERT_TRUE(Tap(More()->buttons.twitter, 1.5));
    EXPECT_EQ(C()->counter->values.currency, gems + 50) << "the second visit pays nothing";
    ASSERT_EQ(UrlOpener::Recorded().size(), 2u);
    EXPECT_EQ(UrlOpener::Recorded()[0],
              Media::TwitterAddress(Settings::GetTwitterID(3), Settings::GetTwitterName(3)));
    // Read from the prefs and not from the counter, which would show the new sum even if nothing
    // had been saved.
    EXPECT_EQ(engine::Prefs::GetInt("values.currency"), gems + 50) << "the reward is saved at once";
}

// The distance from the last rating does not decide alone: level 3 after 0 is offered while level
// 4 after 0 is not. Level 10 after 3 is offered with rate 1 and refused with rate 0, and a level
// equal to the last one is refused.
TEST_F(ServicesFlow, RateUsCoolDownRules) {
    struct Case {
        int32_t level, lastRate, rate;
        bool offered;
    } cases[] = {{3, 0, 1, true},    {4, 0, 1, false},  {10, 3, 1, true}, {10, 3, 0, false},
                 {10, 10, 1, false}, {20, 10, 1, true}, {0, 0, 1, false}};
    for (const Case& c : cases)
        EXPECT_EQ(Popups::RateUs::IsCooledDown(c.level, c.lastRate, c.rate), c.offered)
            << c.level << " " << c.lastRate << " " << c.rate;
}

TEST_F(ServicesFlow, FiveStarsSendToTheStoreAndAskAgainLaterThreeStarsMailAndNeverAgain) {
    ASSERT_TRUE(Boot());
    // One whole visit to the popup: check that it is due, pick a star, type a review if there is
    // one, submit, and see it close. Stars count from zero, so 4 is the fifth star and 2 the
    // third.
    auto rateAt = [&](int32_t level, int star, const char* review) {
        C()->counter->values.level = level;
        ASSERT_TRUE(Rate()->isCooledDown()) << level;
        Rate()->Show(nullptr, nullptr);
        game.RunSeconds(1.2);
        ASSERT_TRUE(Tap(Rate()->buttons.stars[size_t(star)], 0.3));
        if (review) {
            // The field has to be tapped before the text is injected, so that it has the focus and
            // takes the input. The two frames after it let the text arrive before submit reads it.
            ASSERT_TRUE(TapObject(Rate()->field->gameObject, 0.2));
            engine::Keyboard::InjectText(review);
            game.RunFrames(2);
        }
        ASSERT_TRUE(Tap(Rate()->buttons.submit, 1.0));
        EXPECT_FALSE(Rate()->IsCreated());
    };
    rateAt(3, 4, nullptr);
    EXPECT_EQ(Storage::getRateStatus(), 1);
    EXPECT_EQ(Storage::getLastRate(), 3);
    EXPECT_EQ(UrlOpener::Recorded().back(),
              "https://play.google.com/store/apps/details?id=com.vrell.tappori");
    C()->counter->values.level = 3;
    EXPECT_FALSE(Rate()->isCooledDown()) << "not twice at the same level";

    rateAt(10, 2, "Too hard & too fast+");
    EXPECT_EQ(Storage::getRateStatus(), 0);
    const std::string mail = UrlOpener::Recorded().back();
    // Only the start of the address is compared. The review has to be percent-encoded: a bare &
    // would end the body parameter, so it becomes %26, and + becomes %2B because some readers take
    // it for a space. Three encoded line breaks follow the review.
    EXPECT_EQ(mail.rfind("mailto:support@tappori.example?subject=Tappori%20Support%20Mail&body=Too%20hard%20%"
                         "26%20too%20fast%2B%0A%0A%0A",
                         0),
              0u)
        << mail;
    // Level 20 is tried besides 10 so that the refusal cannot come from the rule against asking
    // twice at one level.
    for (int32_t level : {10, 20}) {
        C()->counter->values.level = level;
        EXPECT_FALSE(Rate()->isCooledDown()) << "a low rating is never asked again";
    }
}

TEST_F(ServicesFlow, WithTotalSelectRateZeroEveryStarButTheFirstGoesToTheStore) {
    // The packaged remote values with this one changed, fetched like a server answer.
    const std::string remote = std::string(TAPPORI_BINARY_DIR) + "/data/remote_config.json";
    std::ifstream in(remote);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t at = text.find("\"total_select_rate\": 3");
    // Stops the test if the packaged file no longer holds this exact text; replacing at npos would
    // throw.
    ASSERT_NE(at, std::string::npos);
    // 22 is the length of the searched text, from its opening quote to the 3. It has to change
    // together with that text.
    text.replace(at, 22, "\"total_select_rate\": 0");
    const std::string changed =
        (std::filesystem::temp_directory_path() / "tappori-rate-remote.json").string();
    // The stream is a temporary that closes at the end of this statement, so the whole file is on
    // disk before Boot fetches it.
    std::ofstream(changed) << text;
    Settings::SetRemoteConfigUrl("file://" + changed);
    const bool booted = Boot();
    // The address is global, so it is put back before the assertion below can leave the test;
    // otherwise a failed boot would pass it on to the tests that follow.
    Settings::SetRemoteConfigUrl("");
    ASSERT_TRUE(booted);
    // The fallback of 3 differs from the expected 0, so this passes only if the changed value
    // really arrived.
    ASSERT_EQ(RemoteConfig::Parameters::GetInt("total_select_rate", 3), 0);
    for (int star : {0, 1}) {
        UrlOpener::ClearRecorded();
        Rate()->Show(nullptr, nullptr);
        game.RunSeconds(1.2);
        EXPECT_FALSE(Rate()->buttons.submit->interactable) << "no star yet, nothing to submit";
        ASSERT_TRUE(Tap(Rate()->buttons.stars[size_t(star)], 0.3));
        ASSERT_TRUE(Tap(Rate()->buttons.submit, 1.0));
        ASSERT_EQ(UrlOpener::Recorded().size(), 1u);
        // Star 0 is the first star and still mails; star 1 already goes to the store. With the
        // packaged value of 3, the test above sends the third star to mail.
        EXPECT_EQ(UrlOpener::Recorded()[0].rfind(star == 0 ? "mailto:" : "https://", 0), 0u) << star;
    }
}

TEST_F(ServicesFlow, ACompletedLevelThreeOffersRateUsThenTheFinishScreen) {
    ASSERT_TRUE(Boot());
    // Level 3 with no earlier rating is a case in which the offer is due, as in the cool-down
    // table. The state stays COMPLETE while the popup is open, and closing it leads on to FINISH.
    C()->counter->values.level = 3;
    C()->ChangeState(State::COMPLETE);
    ASSERT_TRUE(game.RunUntil([&] { return Rate()->IsCreated(); }, 8));
    EXPECT_EQ(game.State(), State::COMPLETE);
    game.RunSeconds(1.2);
    ASSERT_TRUE(Tap(Rate()->buttons.close, 0.2));
    EXPECT_TRUE(game.RunUntilState(State::FINISH, 3));
}

TEST_F(ServicesFlow, GoingToTheBackgroundSchedulesFourRemindersComingBackCancelsThem) {
    ASSERT_TRUE(Boot());
    game.SetBackground(true);
    ASSERT_EQ(reminders.scheduled.size(), 4u);
    std::vector<int> delays;
    for (const auto& r : reminders.scheduled) delays.push_back(r.delay);
    // The comparison includes the order in which the reminders were scheduled, which is not by
    // delay: the shortest comes first, then 3, 7 and 1 times 86400.
    EXPECT_EQ(delays, (std::vector<int>{4500, 259200, 604800, 86400}));
    EXPECT_EQ(game.Events("reminder").size(), 4u);
    game.SetBackground(true);  // told twice: still four
    EXPECT_EQ(reminders.scheduled.size(), 4u);
    game.SetBackground(false);
    EXPECT_TRUE(reminders.scheduled.empty());
    EXPECT_EQ(game.Events("reminder").back()["action"], "cancel");
}

TEST_F(ServicesFlow, ABeatenBestFromLevelFourIsPostedAndTheViewShowsIt) {
    GameHarness::Options o;
    o.online = true;
    ASSERT_TRUE(Boot(o));
    Counter* counter = C()->counter;
    // Both rounds claim a new best and differ in level and score, so only the level can decide.
    // The scores 103 and 104 tell which of them was posted.
    for (int32_t level : {3, 4}) {
        counter->values.level = level;
        counter->values.score.best = 100 + level;
        counter->values.score.update = true;
        counter->OnFinish();
    }
    auto top = engine::Scores::Top(Settings::GetServicesLeaderboardID(0));
    ASSERT_EQ(top.size(), 1u) << "level 3 is not posted, level 4 is";
    EXPECT_EQ(top[0].value, 104);
    ASSERT_EQ(game.Events("leaderboard").size(), 1u);

    OpenMore();
    ASSERT_TRUE(Tap(More()->buttons.services, 1.0));
    auto* view = game.GetScene().FindObjectOfType<Popups::Leaderboard>();
    ASSERT_TRUE(view && view->IsCreated());
    // The board holds the single score posted above, so the first row is both filled and
    // highlighted and the second stays hidden.
    EXPECT_EQ(view->highlighted, 0);
    EXPECT_TRUE(view->rows[0].node->IsCreated());
    EXPECT_FALSE(view->rows[1].node->IsCreated());
    ASSERT_TRUE(Tap(view->close, 0.5));
    EXPECT_FALSE(view->IsCreated());
    EXPECT_EQ(Node_Position::GetPositionX(More()->buttons.services), 0) << "no refusal shake after a view";

    // Offline the leaderboard button answers no at once and shakes.
    game.SetOnline(false);
    // The short wait looks at the button in the middle of its shake; after a longer one it could
    // be back at 0, as it was after the view.
    ASSERT_TRUE(Tap(More()->buttons.services, 0.15));
    EXPECT_FALSE(view->IsCreated());
    EXPECT_NE(Node_Position::GetPositionX(More()->buttons.services), 0);
}

TEST_F(ServicesFlow, ShareIsARealPictureOfTheShareCameraSavedIntoThePicturesFolder) {
    GameHarness::Options o;
    o.render = true;
    ASSERT_TRUE(Boot(o));
    if (!engine::Renderer::Ready()) GTEST_SKIP() << "no GL context here";
    C()->counter->values.score.best = 1;
    // The answer comes in a later frame. A separate flag marks its arrival, so that a refusal is
    // not confused with no answer yet.
    bool answer = false, answered = false;
    C()->popups.process->Show(
        Popups::Process::Type::SHARE,
        [&](bool ok) {
            answer = ok;
            answered = true;
        },
        0);
    ASSERT_TRUE(game.RunUntil([&] { return answered; }, 6));
    EXPECT_TRUE(answer);

    int w = 0, h = 0;
    std::vector<uint8_t> rgba;
    ASSERT_TRUE(engine::Png::Read(Media::SharePicturePath(), w, h, rgba));
    EXPECT_EQ(w, 540);
    EXPECT_EQ(h, 960);
    EXPECT_TRUE(Media::screenshotBuffer.empty())
        << "the share reads its file: the capture's rows are released";
    // Not blank: the gradient and the track give many colours.
    std::set<uint32_t> colours;
    // Looks at every 97th pixel, four bytes each, about 5,300 of the 518,400. 97 does not divide
    // the width of 540, so the samples wander over the columns instead of staying in a few.
    for (size_t i = 0; i < rgba.size(); i += 4 * 97)
        colours.insert(uint32_t(rgba[i]) << 16 | uint32_t(rgba[i + 1]) << 8 | rgba[i + 2]);
    EXPECT_GT(colours.size(), 20u);

    const auto pictures = std::filesystem::path(game.ProfileDir()) / "pictures";
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(pictures)) names.push_back(e.path().filename());
    ASSERT_EQ(names.size(), 1u) << "one dated copy, no temporary file";
    // Only the beginning of the name is fixed here; the rest is left open.
    EXPECT_EQ(names[0].rfind("Tappori 2026-01-01 ", 0), 0u) << names[0];
    EXPECT_EQ(std::filesystem::file_size(pictures / names[0]),
              std::filesystem::file_size(Media::SharePicturePath()));
    auto shares = game.Events("share");
    ASSERT_EQ(shares.size(), 1u);
    EXPECT_EQ(shares[0]["ok"], true);
    EXPECT_TRUE(engine::Log::Contains("native_OnShareSuccess"));
}

// The share target exists only while a capture draws into it, and a capture through a target
// made anew shows the same picture as the one before.
TEST_F(ServicesFlow, TheSharePictureIsDrawnThroughATargetMadeForEachCapture) {
    GameHarness::Options o;
    o.render = true;
    ASSERT_TRUE(Boot(o));
    if (!engine::Renderer::Ready()) GTEST_SKIP() << "no GL context here";
    game.RunSeconds(1);
    EXPECT_EQ(engine::Renderer::RenderTextureCount(), 0) << "nothing is held before the first capture";

    ASSERT_TRUE(Popups::Process::CaptureShareView(C()));
    EXPECT_EQ(engine::Renderer::RenderTextureCount(), 0);
    ASSERT_EQ(Media::screenshotWidth, 540);
    ASSERT_EQ(Media::screenshotHeight, 960);
    // A copy, since the shared buffer is overwritten below and then filled by the second capture.
    const std::vector<uint8_t> first = Media::screenshotBuffer;
    std::set<uint32_t> colours;
    for (size_t i = 0; i + 2 < first.size(); i += 3 * 97)
        colours.insert(uint32_t(first[i]) << 16 | uint32_t(first[i + 1]) << 8 | first[i + 2]);
    EXPECT_GT(colours.size(), 20u);

    // Blanked so that a second capture which reported success but wrote nothing would fail the
    // comparison. No frame runs between the two captures, so the scene is the same for both.
    std::fill(Media::screenshotBuffer.begin(), Media::screenshotBuffer.end(), uint8_t(0));
    ASSERT_TRUE(Popups::Process::CaptureShareView(C()));
    EXPECT_EQ(engine::Renderer::RenderTextureCount(), 0);
    EXPECT_TRUE(Media::screenshotBuffer == first);
}

// The card shows the capture's own colour image, kept from its target with no copy or read-back:
// the pixels a share's capture of the same moment reads, the right way up and opaque, and no
// target left behind.
TEST_F(ServicesFlow, TheCaptureCardShowsThePixelsAShareReadsBack) {
    GameHarness::Options o;
    o.render = true;
    ASSERT_TRUE(Boot(o));
    if (!engine::Renderer::Ready()) GTEST_SKIP() << "no GL context here";
    // CAPTURE is entered by way of FINISH, and half a second is given for the card to appear
    // before its sprite is read.
    C()->ChangeState(State::FINISH);
    game.RunSeconds(0.5);
    C()->ChangeState(State::CAPTURE);
    game.RunSeconds(0.5);
    auto* capture = dynamic_cast<Screens::Capture*>(C()->screens.capture);
    ASSERT_NE(capture, nullptr);
    const engine::Texture* shown = capture->picture->gameObject->GetComponent<engine::Image>()->sprite;
    ASSERT_TRUE(shown && shown->id);
    EXPECT_EQ(shown->width, 540);
    // A card and a share's read-back of one moment.
    engine::Texture* card = nullptr;
    // With the extra argument the capture hands back a texture, and without it the pixels are read
    // into Media's buffer. No frame is stepped between the calls, so both show the same moment.
    ASSERT_TRUE(Popups::Process::CaptureShareView(C(), &card));
    ASSERT_TRUE(Popups::Process::CaptureShareView(C()));
    EXPECT_EQ(engine::Renderer::RenderTextureCount(), 0);
    const int w = Media::screenshotWidth, h = Media::screenshotHeight;
    ASSERT_TRUE(card && card->id);
    ASSERT_EQ(card->width, w);
    ASSERT_EQ(card->height, h);
    // The texture is read with four bytes a pixel while the capture's buffer has three, hence the
    // factors 4 and 3 in the loop below.
    std::vector<uint8_t> texels(size_t(w) * size_t(h) * 4);
    glBindTexture(GL_TEXTURE_2D, card->id);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    ASSERT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    size_t differ = 0;
    std::set<uint32_t> colours;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // The buffer starts with the top row, so the rows are matched in reverse: with a
            // height of 960, y 0 reads texture row 959.
            const uint8_t* t =
                &texels[(size_t(h - 1 - y) * size_t(w) + size_t(x)) * 4];  // GL: bottom row first
            const uint8_t* p = &Media::screenshotBuffer[(size_t(y) * size_t(w) + size_t(x)) * 3];
            // Counts pixels, not channels: one wrong colour byte or an alpha below 255 makes the
            // pixel differ.
            differ += t[0] != p[0] || t[1] != p[1] || t[2] != p[2] || t[3] != 255;
            if ((x + y) % 97 == 0) colours.insert(uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2]);
        }
    // This test holds the handed-back texture, so it destroys it before judging the results.
    engine::Renderer::DestroyTexture(card);
    EXPECT_EQ(differ, 0u);
    EXPECT_GT(colours.size(), 20u) << "the capture shows the game";
}

TEST_F(ServicesFlow, ShareIntoAnUnwritableFolderAnswersNoAndTheCaptureButtonShakes) {
    GameHarness::Options o;
    o.render = true;
    ASSERT_TRUE(Boot(o));
    if (!engine::Renderer::Ready()) GTEST_SKIP() << "no GL context here";
    // The pictures folder's place is taken by a file.
    std::ofstream(std::filesystem::path(game.ProfileDir()) / "pictures") << "x";
    // Read before the share, so that a reward paid in spite of the failure would show.
    const int32_t gems = C()->counter->values.currency;
    C()->ChangeState(State::FINISH);
    game.RunSeconds(0.5);
    C()->ChangeState(State::CAPTURE);
    auto* capture = dynamic_cast<Screens::Capture*>(C()->screens.capture);
    game.RunSeconds(1.0);
    // The popup has to be up after this short wait, or the wait for its disappearance below would
    // end at once and prove nothing.
    ASSERT_TRUE(Tap(capture->buttons.action, 0.1));
    ASSERT_TRUE(game.RunUntil([&] { return !C()->popups.process->IsCreated(); }, 6));
    game.RunSeconds(0.1);
    EXPECT_EQ(game.State(), State::CAPTURE);
    EXPECT_EQ(C()->counter->values.currency, gems) << "no gems for a failed share";
    EXPECT_EQ(game.Events("share").back()["ok"], false);
    EXPECT_TRUE(engine::Log::Contains("Share Error"));
    ASSERT_TRUE(Tap(capture->buttons.close, 1.0));
    EXPECT_EQ(game.State(), State::FINISH);
    // The card's picture is released with the screen and taken again when it comes back.
    auto* picture = capture->picture->gameObject->GetComponent<engine::Image>();
    // The image component outlives the hidden screen, so the same pointer shows the sprite dropped
    // on close and set again on the second visit.
    EXPECT_EQ(picture->sprite, nullptr);
    C()->ChangeState(State::CAPTURE);
    game.RunSeconds(1.0);
    ASSERT_NE(picture->sprite, nullptr);
    EXPECT_EQ(picture->sprite->width, 540);
}
