/*
 * Tests the particle system: how colour keys are checked and blended, how particles expire, slow
 * down and fit their pool, how bursts end, how drawing tints and blends, and how effects, hosts
 * and the registry share ownership, updates and draws. Each test builds a description from Plain,
 * changes a few fields and advances the system with explicit Update steps in seconds, then reads
 * particles and pool counters back. The fixture sends the log to a per-process temporary file with
 * developer mode on and maps the "dot" texture to a fake image, so log lines can be compared
 * exactly and no image file is read.
 */
#include "engine/core/TCParticleSystem.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "FakeImages.h"
#include "engine/core/Log.h"
#include "engine/core/TCEffect.h"
#include "engine/core/TCParticleRegistry.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"

namespace {

namespace fs = std::filesystem;

// A plain emitter: one particle every 0.1 s at the origin, going right at 100 px/s, living 1 s.
TCParticleDesc Plain()
{
    TCParticleDesc desc;
    desc.texture = "dot";
    desc.emissionDuration = 1.0f;
    desc.rate = 10.0f;
    desc.life = 1.0f;
    desc.speed = 100.0f;
    desc.decayTime = 10.0f;
    return desc;
}

class Particles : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id in the name keeps concurrent test processes from sharing a log.
        log_ = fs::temp_directory_path() / ("particles_" + std::to_string(::getpid()) + ".log");
        SetLogFile(log_.string());
        SetDeveloperMode(true);
        // The texture name Plain uses, mapped to a fake image.
        fake_.table.Add("dot", "dot.png");
    }
    void TearDown() override
    {
        SetDeveloperMode(false);
        SetLogFile("tarrow.log");
        fs::remove(log_);
    }
    std::string Log() const
    {
        std::ifstream in(log_);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    fs::path log_;
    fixtures::FakeImages images_;
    fixtures::FakeTextureTable fake_{images_};
    TCParticleRegistry registry_;
};

TEST_F(Particles, BadColourKeysAreReportedAndDrawWhite)
{
    const Nubra::Color red(255, 0, 0), blue(0, 0, 255);
    struct Case {
        std::vector<TCParticleColourKey> keys;
        const char* message;
    };
    // A single key, a first age above 0 or a last age below 1 each log their own error, and no
    // keys log nothing. In every case the particle is drawn white.
    const Case cases[] = {
        {{{0.0f, red}}, "ERROR: [PS: ] age color count less than 2 !..\n"},
        {{{0.1f, red}, {1.0f, blue}}, "ERROR: [PS: ] first color age must be equal to 0!..\n"},
        {{{0.0f, red}, {0.5f, blue}}, "ERROR: [PS: ] last color age must be greater than 1!..\n"},
        {{}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        // Empties the log so each case's message is compared on its own.
        std::ofstream(log_, std::ios::trunc).close();
        TCParticleDesc desc = Plain();
        desc.keys = c.keys;
        TCParticleSystem system(desc, nullptr, nullptr);
        EXPECT_EQ(Log(), c.message);
        system.Update(0.1f); // emits one
        system.Stop();
        system.Update(0.7f); // past the last key's age of the short table
        ASSERT_EQ(system.GetCount(), 1);
        for (const TCParticleSystem::Particle* particle : system.GetParticles())
            EXPECT_EQ(particle->colour, Nubra::Color::White);
    }
}

TEST_F(Particles, ColoursRunThroughTheKeysFromTheFirstDraw)
{
    TCParticleDesc desc = Plain();
    desc.keys = {{0.0f, Nubra::Color(200, 0, 0, 255)}, {0.5f, Nubra::Color(0, 100, 0, 255)}, {1.0f, Nubra::Color(0, 0, 50, 0)}};
    TCParticleSystem system(desc, nullptr, nullptr);
    EXPECT_TRUE(system.HasValidKeys());
    system.Update(0.1f);
    ASSERT_EQ(system.GetCount(), 1);
    const TCParticleSystem::Particle& particle = *system.GetParticles()[0];
    EXPECT_EQ(particle.colour, Nubra::Color(200, 0, 0, 255)) << "a new particle wears the first key";
    EXPECT_EQ(particle.scale, 1.0f);
    system.Stop();
    system.Update(0.25f);
    // A new particle starts at age 0, so it is now 0.25, halfway from the first key to the second:
    // red (200 + 0) / 2 = 100, green (0 + 100) / 2 = 50.
    EXPECT_EQ(particle.colour, Nubra::Color(100, 50, 0, 255));
    system.Update(0.5f);
    // Age 0.75, halfway between the last two keys: green 50, blue 25, alpha (255 + 0) / 2 = 127.5,
    // kept as 127.
    EXPECT_EQ(particle.colour, Nubra::Color(0, 50, 25, 127)) << "components truncated";
}

TEST_F(Particles, AnExpiredParticleIsReplacedByTheLast)
{
    TCParticleSystem system(Plain(), nullptr, nullptr);
    for (int i = 0; i < 3; ++i)
        system.Update(0.1f);
    ASSERT_EQ(system.GetCount(), 3);
    // Ages are about 0.2, 0.1 and 0 here, oldest first.
    const auto middle = system.GetParticles()[1], newest = system.GetParticles()[2];
    system.Stop();
    system.Update(0.85f); // the oldest reaches 1.05 s
    // The expired particle at index 0 is replaced by moving the last one into its slot, giving
    // newest then middle, and its pool block is given back.
    EXPECT_EQ(system.GetParticles(), (std::vector<TCParticleSystem::Particle*>{newest, middle}));
    EXPECT_EQ(system.GetPool().GetUsed(), 2u);

    TCParticleDesc lifeless = Plain();
    lifeless.life = 0.0f;
    TCParticleSystem none(lifeless, nullptr, nullptr);
    // With a life of 0, the particle emitted here is already due to end.
    none.Update(0.1f);
    none.Update(0.0f); // a paused step still ends it
    EXPECT_EQ(none.GetCount(), 0);
}

TEST_F(Particles, SpeedDecaysToTheDriftAlone)
{
    for (float decay : {0.5f, 0.0f}) {
        SCOPED_TRACE(decay);
        TCParticleDesc desc = Plain();
        desc.life = 10.0f;
        desc.decayTime = decay;
        desc.driftX = 3.0;
        desc.driftY = -2.0;
        TCParticleSystem system(desc, nullptr, nullptr);
        system.Update(0.1f);
        system.Stop();
        const TCParticleSystem::Particle& particle = *system.GetParticles()[0];
        system.Update(0.25f);
        const double x = particle.x, y = particle.y;
        // A decay time of 0 must still give finite positions.
        EXPECT_TRUE(std::isfinite(x) && std::isfinite(y));
        if (decay == 0.0f)
            EXPECT_NEAR(x, 0.25 * 3.0, 1e-5) << "no decay time: the particle only drifts";
        else
            EXPECT_NEAR(x, 0.5 * 100.0 * 0.25 + 0.25 * 3.0, 1e-4) << "half its speed left";
        system.Update(0.5f); // the countdown runs out
        // With the speed gone, only the drift moves it: 0.5 × 3 = 1.5 in x and 0.5 × -2 = -1 in y.
        EXPECT_NEAR(particle.x - x, 0.5 * 3.0, 1e-5);
        EXPECT_NEAR(particle.y - y, 0.5 * -2.0, 1e-5);
    }
}

TEST_F(Particles, SteadyEmissionStaysInThePool)
{
    TCParticleDesc desc = Plain();
    desc.rate = 100.0f;
    desc.life = 0.5f;
    desc.flags = TCParticleDesc::RandomLife | TCParticleDesc::RandomRate | TCParticleDesc::RandomSpeed;
    desc.randomness = 0.5f;
    TCParticleSystem system(desc, nullptr, nullptr);
    // The capacity follows rate × emission duration, 100 × 1 = 100, and does not depend on life.
    EXPECT_EQ(system.GetMaxCount(), 100);
    for (int step = 0; step < 1000; ++step) {
        // Restarting whenever the burst ends keeps emission going for all 16 s of steps.
        if (!system.IsEmitting())
            system.Start();
        system.Update(0.016f);
        ASSERT_LE(system.GetCount(), system.GetMaxCount());
        // No request ever asked the pool for more blocks than it holds.
        ASSERT_EQ(system.GetPool().GetOverflow(), 0u);
    }
    EXPECT_GT(system.GetCount(), 20);
}

TEST_F(Particles, TheParticleCountIsKeptWithinBounds)
{
    struct Case {
        float rate, duration;
        int max;
    };
    // A negative duration gives 0. A huge rate over 10 s is capped at kMaxParticles. 10 × 1.26 =
    // 12.6 rounds up to 13.
    for (const Case& c : {Case{10.0f, -1.0f, 0}, Case{1e6f, 10.0f, TCParticleSystem::kMaxParticles}, Case{10.0f, 1.26f, 13}}) {
        TCParticleDesc desc = Plain();
        desc.rate = c.rate;
        desc.emissionDuration = c.duration;
        TCParticleSystem system(desc, nullptr, nullptr);
        EXPECT_EQ(system.GetMaxCount(), c.max) << c.rate << " x " << c.duration;
        // The pool always has one block more than the maximum count.
        EXPECT_EQ(system.GetPool().GetBlockCount(), size_t(c.max) + 1);
        system.Update(1.0f);
        EXPECT_LE(system.GetCount(), c.max);
    }
    // At least one of the cases logs a warning.
    EXPECT_NE(Log().find("WARNING: "), std::string::npos);
}

TEST_F(Particles, ABurstEndsAfterItsCountAndResetSilences)
{
    TCParticleSystem system(Plain(), nullptr, nullptr);
    for (int i = 0; i < 30; ++i)
        system.Update(0.1f);
    // Plain emits ten in its one second and then stops; by 3 s each of them has outlived its 1 s
    // life.
    EXPECT_FALSE(system.IsEmitting()) << "ten particles in one second";
    EXPECT_EQ(system.GetCount(), 0);
    system.Start();
    system.Update(0.1f);
    EXPECT_EQ(system.GetCount(), 1);
    system.Reset();
    system.Update(0.5f);
    // After Reset, half a second emits nothing and the pool is empty.
    EXPECT_EQ(system.GetCount(), 0);
    EXPECT_EQ(system.GetPool().GetUsed(), 0u);
}

TEST_F(Particles, DrawingTintsTheTextureAroundEachParticle)
{
    TCParticleDesc desc = Plain();
    // With no speed, the particle stays at the emitter's position.
    desc.speed = 0.0f;
    desc.keys = {{0.0f, Nubra::Color(255, 0, 0, 255)}, {1.0f, Nubra::Color(255, 0, 0, 255)}};
    TCParticleSystem system(desc, nullptr, nullptr);
    system.SetPosition(20, 10);
    system.Update(0.1f);
    Nubra::MemoryImage screen;
    screen.Create(40, 20);
    Nubra::Graphics g(&screen);
    g.SetColor(Nubra::Color(1, 2, 3));
    system.Draw(g);
    // Drawing leaves the colourise flag off and keeps the colour that was set beforehand.
    EXPECT_FALSE(g.GetColorizeImages()) << "the context is left as it was";
    EXPECT_EQ(g.GetColor(), Nubra::Color(1, 2, 3));
    const uint32_t* bits = screen.GetBits();
    // Reads pixels as 0xAARRGGBB: alpha 255 and green 0, with red above 250.
    const auto red = [](uint32_t pixel) { return (pixel & 0xFF00FF00u) == 0xFF000000u && (pixel >> 16 & 0xFF) > 250; };
    EXPECT_TRUE(red(bits[10 * 40 + 20])) << "the 8 x 8 dot is centred on the particle";
    // The dot covers x 16 to 23 and y 6 to 13 around (20, 10). (16, 6) is its first pixel, while
    // (15, 5) and (24, 10) lie just outside.
    EXPECT_TRUE(red(bits[6 * 40 + 16]));
    EXPECT_EQ(bits[5 * 40 + 15], 0u);
    EXPECT_EQ(bits[10 * 40 + 24], 0u);
}

TEST_F(Particles, EffectsOwnTheirSystemsAndTheRegistryFollows)
{
    auto effect = std::make_unique<TCEffect>("stars");
    TCParticleSystem* system =
        effect->AdoptParticleSystem(kBindFirstParticleSystem, std::make_unique<TCParticleSystem>(Plain(), effect.get(), &registry_));
    effect->AdoptParticleSystem(kBindLastParticleSystem, std::make_unique<TCParticleSystem>(Plain(), effect.get(), &registry_));
    EXPECT_EQ(effect->GetBinding(kBindFirstParticleSystem), system);
    EXPECT_EQ(effect->AdoptParticleSystem(kBindGraphics, nullptr), nullptr) << "not a particle binding";
    // Systems built with the registry register themselves under their effect.
    EXPECT_EQ(registry_.Count(effect.get()), 2u);

    // Has no effect, but is still in the registry.
    TCParticleSystem stranger(Plain(), nullptr, &registry_);
    registry_.Update(effect.get(), 0.1f);
    EXPECT_EQ(system->GetCount(), 1);
    EXPECT_EQ(stranger.GetCount(), 0) << "only the effect's own systems advance";
    registry_.UpdateAll(0.1f);
    // UpdateAll also reaches systems that have no effect.
    EXPECT_EQ(stranger.GetCount(), 1);
    registry_.ResetAll();
    EXPECT_EQ(system->GetCount(), 0);
    EXPECT_EQ(stranger.GetCount(), 0);

    // Destroying the effect destroys both of its systems, which leave the registry; only the
    // stranger remains.
    effect.reset();
    EXPECT_EQ(registry_.Count(), 1u);
}

TEST_F(Particles, HostedSystemsAreLeftToTheirHost)
{
    // A widget or item part advances and draws its effect's systems itself; the registry's sweep
    // must not give them a second step or a second draw.
    TCEffect hosted("part"), free("object");
    hosted.SetParticleHost(true);
    TCParticleDesc desc = Plain();
    desc.speed = 0.0f;
    TCParticleSystem mine(desc, &hosted, &registry_), other(desc, &free, &registry_);
    mine.SetPosition(10, 10);
    other.SetPosition(30, 10);
    registry_.Update(&hosted, 0.1f);
    registry_.UpdateAll(0.1f);
    // Update for its own effect gives the hosted system its one step, and UpdateAll skips it; the
    // free system gets its step from UpdateAll.
    EXPECT_EQ(mine.GetCount(), 1) << "one step from its host only";
    EXPECT_EQ(other.GetCount(), 1);

    Nubra::MemoryImage screen;
    screen.Create(40, 20);
    Nubra::Graphics g(&screen);
    registry_.DrawAll(g);
    EXPECT_EQ(screen.GetBits()[10 * 40 + 10], 0u) << "the host draws its own";
    EXPECT_NE(screen.GetBits()[10 * 40 + 30], 0u);
}

TEST_F(Particles, AdditiveParticlesAddTheirLight)
{
    TCParticleDesc desc = Plain();
    desc.speed = 0.0f;
    desc.keys = {{0.0f, Nubra::Color(0, 0, 200, 255)}, {1.0f, Nubra::Color(0, 0, 200, 255)}};
    const auto blueOver = [&](unsigned flags) {
        desc.flags = flags;
        TCParticleSystem system(desc, nullptr, nullptr);
        system.SetPosition(20, 10);
        system.Update(0.1f);
        Nubra::MemoryImage screen;
        screen.Create(40, 20);
        Nubra::Graphics g(&screen);
        g.SetColor(Nubra::Color(200, 0, 0));
        g.FillRect(0, 0, 40, 20);
        system.Draw(g);
        EXPECT_EQ(g.GetDrawMode(), Nubra::DRAWMODE_NORMAL) << "the context's mode is given back";
        const uint32_t pixel = screen.GetBits()[10 * 40 + 20];
        return Nubra::Color(int(pixel >> 16 & 0xFF), int(pixel >> 8 & 0xFF), int(pixel & 0xFF));
    };
    // The same opaque blue dot drawn at (20, 10) over a red fill, once normally and once
    // additively.
    const Nubra::Color normal = blueOver(0), additive = blueOver(TCParticleDesc::Additive);
    EXPECT_EQ(normal.red, 0) << "a normal particle covers the red";
    // Additive drawing keeps the red 200 underneath and adds the blue on top.
    EXPECT_EQ(additive.red, 200) << "an additive one adds to it";
    EXPECT_GT(normal.blue, 190);
    EXPECT_GT(additive.blue, 190);
}

TEST_F(Particles, ASystemMayOutliveItsRegistry)
{
    auto registry = std::make_unique<TCParticleRegistry>();
    TCParticleSystem system(Plain(), nullptr, registry.get());
    system.Update(0.1f);
    // After the first update, the texture has one holder.
    EXPECT_EQ(images_.Holders("dot.png"), 1);
    registry.reset();
    // Losing the registry empties the system.
    EXPECT_EQ(system.GetCount(), 0);
    EXPECT_EQ(images_.Holders("dot.png"), 0) << "the texture is let go with the registry";
    // Stepping the system without its registry must still run.
    system.Update(0.1f);
}

} // namespace
