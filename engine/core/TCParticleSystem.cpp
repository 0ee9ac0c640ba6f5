/*
 * Runs one 2-D particle emitter. Particles live in pool_ memory, are tracked by pointer in
 * particles_, are moved and recoloured on each Update, and are drawn as the tinted texture. The
 * constructor copies the description, checks its colour keys, caps the particle count and
 * registers the system; the destructor unregisters it before returning the particles. Emit spends
 * accumulated time at the emission rate until maxCount_ particles have been emitted in all, and
 * after that the system stays quiet until Start. Reset and Clear both return every particle, and
 * Clear also releases the pool and the texture.
 */
#include "engine/core/TCParticleSystem.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "engine/core/EngineHelpers.h"
#include "engine/core/Log.h"
#include "engine/core/TCParticleRegistry.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"

namespace {

constexpr float kDegreesToRadians = 0.017453292f;

float Random01() { return RandomFloat(0.0f, 1.0f); }

// A linear blend of two channel values, truncated: from 0 to 255 at f 0.5 gives 127.
int Mix(int from, int to, float f) { return int(float(from) + float(to - from) * f); }

} // namespace

// Declaration order matters here: desc_ is set before CheckKeys reads it, and maxCount_ is set
// before the pool is sized from it.
TCParticleSystem::TCParticleSystem(const TCParticleDesc& desc, const TCEffect* owner, TCParticleRegistry* registry)
    : desc_(desc), owner_(owner), registry_(registry), keysValid_(CheckKeys()), maxCount_(MaxCountFor(desc)),
      pool_(sizeof(Particle), size_t(maxCount_) + 1), texture_(FindTexture(desc.texture))
{
    // Reserving the cap up front keeps push_back in EmitOne from reallocating, since Emit never
    // lets the count pass maxCount_.
    particles_.reserve(size_t(maxCount_));
    texture_.Lock();
    if (registry_)
        registry_->Add(owner_, this);
}

TCParticleSystem::~TCParticleSystem()
{
    if (registry_)
        registry_->Remove(this);
    ReturnAll();
}

bool TCParticleSystem::CheckKeys() const
{
    const std::vector<TCParticleColourKey>& keys = desc_.keys;
    if (keys.empty())
        return true; // no keys: white, as intended
    // A valid table needs at least two keys, the first at age 0 and the last at age 1 or beyond.
    // Failing any check leaves the particles white.
    if (keys.size() < 2) {
        WriteLog("ERROR: [PS: ] age color count less than 2 !..");
        return false;
    }
    if (keys.front().age != 0.0f) {
        WriteLog("ERROR: [PS: ] first color age must be equal to 0!..");
        return false;
    }
    if (keys.back().age < 1.0f) {
        WriteLog("ERROR: [PS: ] last color age must be greater than 1!..");
        return false;
    }
    return true;
}

int TCParticleSystem::MaxCountFor(const TCParticleDesc& desc) const
{
    // The cap is what one emission period yields: rate 10 for 1 second gives 10. A product of 2000
    // gives 1024 with a warning, and a negative or NaN product gives 0.
    const float wanted = std::round(desc.rate * desc.emissionDuration);
    if (!(wanted >= 0.0f) || wanted > float(kMaxParticles)) {
        WriteLog("WARNING: [PS: %s] %g particles asked for (rate %g, duration %g); kept within 0..%d",
                 desc.texture.c_str(), double(wanted), double(desc.rate), double(desc.emissionDuration),
                 kMaxParticles);
        return wanted > 0.0f ? kMaxParticles : 0;
    }
    return int(wanted);
}

float TCParticleSystem::Randomised(float value, unsigned flag) const
{
    if (!(desc_.flags & flag))
        return value;
    // With randomness 0.2, a value of 10 becomes anything from 8 to 12. Without the flag the value
    // is returned as is.
    return value * (1.0f + desc_.randomness * (2.0f * Random01() - 1.0f));
}

void TCParticleSystem::SetPosition(double x, double y)
{
    x_ = x;
    y_ = y;
}

void TCParticleSystem::SetDrift(double x, double y)
{
    desc_.driftX = x;
    desc_.driftY = y;
}

void TCParticleSystem::Start()
{
    emitting_ = true;
    emitted_ = 0;
    accumulator_ = 0.0f;
}

void TCParticleSystem::Update(float dt)
{
    for (size_t i = 0; i < particles_.size();) {
        Particle* particle = particles_[i];
        particle->age += dt;
        // A particle without a life is gone at once, even in a step of no time.
        if (particle->age > particle->life || particle->life <= 0.0f) {
            // The dead particle is swapped with the last entry and popped. Removal is constant
            // time, the order of particles is not kept, and i is not advanced, so the moved-in
            // particle is visited next.
            particles_[i] = particles_.back();
            particles_.pop_back();
            particle->~Particle();
            pool_.Free(particle);
            continue;
        }
        Age(*particle, dt);
        ++i;
    }
    if (emitting_)
        Emit(dt);
}

void TCParticleSystem::Age(Particle& particle, float dt) const
{
    particle.countdown = std::max(0.0f, particle.countdown - dt);
    // The speed share falls linearly from 1 to 0 as the countdown runs out. With decayTime 1, a
    // particle moves at half its speed after 0.5 s, while the drift still applies in full.
    const float share = desc_.decayTime > 0.0f ? particle.countdown / desc_.decayTime : 0.0f;
    particle.x += double(share * particle.speed * particle.dirX * dt) + double(dt) * desc_.driftX;
    particle.y += double(share * particle.speed * particle.dirY * dt) + double(dt) * desc_.driftY;

    if (!keysValid_ || desc_.keys.empty())
        return; // stays white
    const std::vector<TCParticleColourKey>& keys = desc_.keys;
    const int last = int(keys.size()) - 1;
    const float at = particle.age / particle.life;
    // key only moves forward as the age fraction grows. With keys at 0, 0.5 and 1 and at 0.75, key
    // advances to 2, keys 1 and 2 are blended, and f is 0.5.
    while (particle.key < last && keys[size_t(particle.key)].age <= at)
        ++particle.key;
    const int next = std::clamp(particle.key, 1, last);
    const TCParticleColourKey& from = keys[size_t(next - 1)];
    const TCParticleColourKey& to = keys[size_t(next)];
    const float span = to.age - from.age;
    const float f = span > 0.0f ? std::clamp((at - from.age) / span, 0.0f, 1.0f) : 1.0f;
    particle.colour = Nubra::Color(Mix(from.colour.red, to.colour.red, f), Mix(from.colour.green, to.colour.green, f),
                                   Mix(from.colour.blue, to.colour.blue, f), Mix(from.colour.alpha, to.colour.alpha, f));
}

// Particles are due at the (possibly randomised) rate; those due while the system is full are
// dropped, so a full system does not burst when room comes back.
void TCParticleSystem::Emit(float dt)
{
    const float rate = Randomised(desc_.rate, TCParticleDesc::RandomRate);
    if (rate <= 0.0f)
        return;
    accumulator_ += dt;
    // Trace: rate 10 and dt 0.25 give 2 due and leave 0.05 s in the accumulator. The two are
    // subtracted before the loop, so they are spent even if the loop stops early.
    const int due = int(accumulator_ * rate);
    accumulator_ -= float(due) / rate;
    for (int i = 0; i < due && emitted_ < maxCount_; ++i) {
        if (int(particles_.size()) >= maxCount_)
            break;
        EmitOne();
        ++emitted_;
    }
    // emitted_ counts every emission since Start, so the system stops after maxCount_ in all, even
    // when older particles have died.
    if (emitted_ >= maxCount_)
        emitting_ = false;
}

void TCParticleSystem::EmitOne()
{
    auto* particle = new (pool_.Alloc()) Particle{};
    particle->life = Randomised(desc_.life, TCParticleDesc::RandomLife);
    particle->speed = Randomised(desc_.speed, TCParticleDesc::RandomSpeed);
    particle->age = 0.0f;
    particle->key = 0;
    particle->countdown = desc_.decayTime;
    particle->scale = 1.0f;
    // Drawn before its first step: it already wears its first colour.
    particle->colour = keysValid_ && !desc_.keys.empty() ? desc_.keys.front().colour : Nubra::Color::White;
    if (desc_.shape == TCParticleDesc::Circle) {
        // A circle puts the particle on the outline of the ellipse with radii shapeWidth and
        // shapeHeight, at a random angle. A box puts it anywhere within the box centred on the
        // emitter.
        const float around = Random01() * 360.0f * kDegreesToRadians;
        particle->x = x_ + double(std::cos(around) * desc_.shapeWidth);
        particle->y = y_ - double(std::sin(around) * desc_.shapeHeight);
    } else {
        particle->x = x_ + double((Random01() - 0.5f) * desc_.shapeWidth);
        particle->y = y_ + double((Random01() - 0.5f) * desc_.shapeHeight);
    }
    const float angle = (desc_.direction + (Random01() - 0.5f) * desc_.spread) * kDegreesToRadians;
    particle->dirX = std::cos(angle);
    // The sine is negated because the description counts angles with y up: direction 90 gives dirY
    // -1, towards smaller y.
    particle->dirY = -std::sin(angle);
    particles_.push_back(particle);
}

void TCParticleSystem::Draw(Nubra::Graphics& g)
{
    Nubra::MemoryImage* image = texture_ ? texture_.GetImage() : nullptr;
    if (!image || particles_.empty())
        return;
    // The graphics state is saved here and restored in reverse at the end, so the caller's colour,
    // draw mode and flags survive the call.
    const bool colorize = g.GetColorizeImages();
    const bool fastStretch = g.fastStretch;
    const Nubra::Color colour = g.GetColor();
    const int mode = g.GetDrawMode();
    g.SetColorizeImages(true);
    g.SetFastStretch(true); // the filtered stretch draws untinted
    g.SetDrawMode(desc_.flags & TCParticleDesc::Additive ? Nubra::DRAWMODE_ADDITIVE : Nubra::DRAWMODE_NORMAL);
    const Nubra::Rect source(0, 0, image->GetWidth(), image->GetHeight());
    for (const Particle* particle : particles_) {
        const double width = double(source.width) * double(particle->scale);
        const double height = double(source.height) * double(particle->scale);
        // The texture is centred on the particle: a 16x16 texture at scale 1 and position (100,
        // 50) has its top left at (92, 42).
        const int left = int(std::lround(particle->x - width / 2)), top = int(std::lround(particle->y - height / 2));
        g.SetColor(particle->colour);
        // The stretch knows no additive mode: a particle of the texture's own size is blitted.
        if (particle->scale == 1.0f)
            g.DrawImage(image, left, top, source);
        else
            g.DrawImage(image, Nubra::Rect(left, top, int(std::lround(width)), int(std::lround(height))), source);
    }
    g.SetDrawMode(mode);
    g.SetColor(colour);
    g.SetFastStretch(fastStretch);
    g.SetColorizeImages(colorize);
}

void TCParticleSystem::ReturnAll()
{
    for (Particle* particle : particles_) {
        particle->~Particle();
        pool_.Free(particle);
    }
    particles_.clear();
}

void TCParticleSystem::Reset()
{
    // Unlike Clear, Reset keeps the pool and the texture, so Start can emit again.
    ReturnAll();
    accumulator_ = 0.0f;
    emitted_ = 0;
    emitting_ = false;
}

void TCParticleSystem::Clear()
{
    ReturnAll();
    // ReturnAll runs first, so no particle still points into the pool when it is released.
    pool_.Release();
    texture_.Reset();
    emitting_ = false;
}
