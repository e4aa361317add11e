/*
 * Steps one particle system by hand and compares its particles with values worked out from the
 * settings. The fixture seeds the random stream and fixes gravity and the frame time at 1/60 s
 * before each test, so runs repeat and 60 updates make one second. Tests set the ranges first and
 * then emit or play, since a burst draws its particles from them.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/App.h"
#include "engine/Clock.h"
#include "engine/Particles.h"
#include "engine/Physics.h"
#include "engine/Scene.h"
#include "tests/support/AllocationCount.h"

using namespace engine;

namespace {

class ParticlesTest : public ::testing::Test {
protected:
    void SetUp() override {
        Random::InitState(7);
        Physics::gravity = {0, -9.81f, 0};
        Clock::deltaTime = 1.0f / 60.0f;
        GameObject* g = scene.CreateObject("splash");
        g->transform.localPosition = {1, 2, 3};
        ps = g->AddComponent<ParticleSystem>();
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) ps->Update();
    }
    Scene scene;
    ParticleSystem* ps = nullptr;
};

TEST_F(ParticlesTest, BurstSpawnsAtTheObjectInsideTheConeWithDrawnRanges) {
    ps->spreadAngle = 30;
    ps->startSpeedMin = 2;
    ps->startSpeedMax = 4;
    ps->startSizeMin = 0.1f;
    ps->startSizeMax = 0.2f;
    ps->Emit(100);
    ASSERT_EQ(ps->AliveCount(), 100);
    float minCos = 1;
    for (int i = 0; i < 100; ++i) {
        const auto& p = ps->particles[i];
        EXPECT_EQ(p.position, Vec3(1, 2, 3));
        float speed = p.velocity.Length();
        EXPECT_GE(speed, 2 - 1e-4f);
        EXPECT_LE(speed, 4 + 1e-4f);
        EXPECT_GE(p.size, 0.1f - 1e-6f);
        EXPECT_LE(p.size, 0.2f + 1e-6f);
        EXPECT_GE(p.maxLife, ps->lifetimeMin - 1e-6f);
        EXPECT_LE(p.maxLife, ps->lifetimeMax + 1e-6f);
        minCos = std::min(minCos, p.velocity.y / speed);
    }
    // Upward velocity over speed is the cosine of the angle from straight up, so the smallest one
    // belongs to the widest particle: at least 0.866 for 30 degrees, while below 0.966 proves one
    // passed 15.
    EXPECT_GE(minCos, std::cos(30 * kDeg2Rad) - 1e-4f);
    EXPECT_LT(minCos, std::cos(15 * kDeg2Rad)) << "directions spread over the cone";

    ps->Emit(ParticleSystem::kMaxParticles);
    EXPECT_EQ(ps->AliveCount(), ParticleSystem::kMaxParticles);
}

TEST_F(ParticlesTest, ParticlesFallWithScaledGravityAndFadeTowardsTheEnd) {
    ps->spreadAngle = 0;
    ps->startSpeedMin = ps->startSpeedMax = 0;
    ps->lifetimeMin = ps->lifetimeMax = 2;
    ps->gravityModifier = 0.5f;
    ps->startColor = {1, 0, 0, 1};
    ps->endColor = {0, 0, 1, 0};
    ps->Emit(1);
    // Sixty frames are one second, half of the two-second life, so the colours meet midway and
    // half gravity gives a speed of 4.905. The position has a wider tolerance because summed
    // per-frame moves differ from the exact curve by about 0.04.
    Frames(60);
    const auto& p = ps->particles[0];
    EXPECT_NEAR(p.velocity.y, -4.905f, 1e-3f);
    EXPECT_NEAR(p.position.y, 2 - 0.5f * 4.905f, 0.05f);
    EXPECT_NEAR(p.color.r, 0.5f, 1e-3f);
    EXPECT_NEAR(p.color.a, 0.5f, 1e-3f);
    EXPECT_NEAR(p.size, p.startSize * (1 + (ps->endSizeFactor - 1) * 0.5f), 1e-4f);
}

TEST_F(ParticlesTest, ContinuousEmissionStaysBoundedAndDiesOutWhenStopped) {
    ps->emissionRate = 120;
    ps->lifetimeMin = ps->lifetimeMax = 0.5f;
    ps->Play();
    Frames(30);  // warm-up
    size_t before = testing_alloc::Count();
    int most = 0;
    for (int i = 0; i < 600; ++i) {
        ps->Update();
        most = std::max(most, ps->AliveCount());
    }
    EXPECT_EQ(testing_alloc::Count(), before);
    EXPECT_GE(most, 55);
    EXPECT_LE(most, 61);  // 120/s living 0.5 s
    EXPECT_TRUE(ps->IsAlive());

    ps->Stop();
    // 31 frames are about 0.517 s, just past the 0.5 s life of a particle born in the last playing
    // frame.
    Frames(31);
    EXPECT_EQ(ps->AliveCount(), 0);
    EXPECT_FALSE(ps->IsAlive());
}

}  // namespace
