// A purchase is one save, checked by killing a process that buys and sells in a loop. Its own
// program: the fork happens before any other test has started threads.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <string>
#include <thread>

#include "application/Controller.h"
#include "application/Counter.h"
#include "economy/ControllerStore.h"
#include "economy/Unlocks.h"
#include "engine/Prefs.h"
#include "framework/Storage.h"
#include "scene/GameHarness.h"

using T = Item::Type;
using S = Item::State;
using C = Item::Category;

// A purchase is one save: killed at any moment, the file holds the gems and the locked item or
// the lower balance and the owned item, never the one without the other.
TEST(StorePurchaseSave, AKillNeverLosesGemsWithNothingBought) {
    const std::string dir =
        (std::filesystem::temp_directory_path() / ("tappori_buykill_" + std::to_string(::getpid()))).string();
    std::filesystem::remove_all(dir);
    std::mt19937 rng(11);
    constexpr int kStart = 100000;
    int checked = 0;
    for (int round = 0; round < 12; ++round) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            GameHarness game;
            GameHarness::Options o;
            o.profileDir = dir;
            o.keepProfile = true;
            o.beforeBuild = [] {
                if (!Storage::HasKey("values.currency")) Storage::SetInt("values.currency", kStart);
            };
            if (!game.Boot(o) || !game.RunUntilState(Controller::State::MENU, 15)) _exit(2);
            Controller* c = game.GetController();
            ControllerStore* catalogue = c->controllers.store;
            // Buys every ball for gems, then sells them all back in one save, for ever.
            for (;;) {
                catalogue->Walk([&](Item& it) {
                    if (it.type == T::BALL && it.category == C::CURRENCY) Unlocks::BuyWithGems(c, it);
                    return false;
                });
                catalogue->Walk([&](Item& it) {
                    if (it.type == T::BALL && it.category == C::CURRENCY && it.state != S::LOCKED) {
                        c->counter->values.currency += it.price;
                        it.state = S::LOCKED;
                        it.Save(true);
                    }
                    return false;
                });
                c->counter->Save();
            }
        }
        std::this_thread::sleep_for(
            std::chrono::milliseconds(std::uniform_int_distribution<int>(400, 1500)(rng)));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);

        ASSERT_TRUE(engine::Prefs::Open(dir + "/prefs.db"));
        if (!engine::Prefs::HasKey("values.currency")) {
            engine::Prefs::Close();  // killed before its first save: nothing to check yet
            continue;
        }
        ++checked;
        int gems = engine::Prefs::GetInt("values.currency");
        // Every ball for gems that the file says is owned was paid for.
        const int prices[] = {100, 150, 200, 250, 300, 350, 400, 450, 500, 600};
        for (int i = 0; i < 10; ++i) {
            const int state = engine::Prefs::GetInt(Item::Key(T::BALL, 2009 + i, "state"));
            if (state == 1 || state == 2) gems += prices[i];
        }
        engine::Prefs::Close();
        EXPECT_EQ(gems, kStart) << "round " << round;
    }
    EXPECT_GE(checked, 8);
    std::filesystem::remove_all(dir);
}
