/*
 * Timer callbacks that run particle systems held by an effect. Two callbacks create their systems
 * on demand and aim them, and two draw or reset whatever systems the effect holds. Systems live in
 * the effect under ids from kBindFirstParticleSystem to kBindLastParticleSystem. SystemOf builds
 * one from a description the first time an id is asked for and hands it to the effect through
 * AdoptParticleSystem. The goal callback bursts small and big stars from the centre of the bound
 * widget, and the worker callback keeps smoke going at a point read from the effect's bindings
 * until its range completes.
 */
#include "engine/ui/ParticleEffectCallbacks.h"

#include <memory>

#include "engine/core/TCEffect.h"
#include "engine/core/TCParticleRegistry.h"
#include "engine/core/TCParticleSystem.h"
#include "engine/core/TCTimer.h"
#include "engine/ui/TCCandyWidget.h"
#include "framework/graphics/Graphics.h"

namespace {

constexpr int kSmallStars = kBindFirstParticleSystem;
constexpr int kBigStars = kBindFirstParticleSystem + 1;
constexpr int kSmoke = kBindFirstParticleSystem;
// Binding ids under which the worker callback reads its origin point, clip width and mirror flag.
enum PartValue { kPartOrigin = 264, kPartClipWidth = 265, kPartMirror = 266 };
// Negative y moves up. The value is used both in the smoke description and in the drift set on
// each worker call.
constexpr double kSmokeRise = -12.0; // pixels per second, up

template <class Fn>
void ForEachSystem(const TCEffect& effect, Fn fn)
{
    // The id range includes both ends. Ids with no system are skipped, so callers need not know
    // which systems were made.
    for (int id = kBindFirstParticleSystem; id <= kBindLastParticleSystem; ++id)
        if (TCParticleSystem* system = effect.GetParticleSystem(id))
            fn(*system);
}

// The effect's system of that id; the description is made only when the system is, not on every
// call of a range.
template <class MakeDesc>
TCParticleSystem& SystemOf(TCEffect& effect, int id, MakeDesc makeDesc)
{
    if (TCParticleSystem* system = effect.GetParticleSystem(id))
        return *system;
    // Ownership passes to the effect. The new system is built with the effect as its owner and
    // with the global registry.
    return *effect.AdoptParticleSystem(id, std::make_unique<TCParticleSystem>(makeDesc(), &effect, gParticleRegistry));
}

template <class T>
T* Bound(const TCEffect& effect, int id)
{
    // There is no type check, so the caller must name the type that was bound under that id. Every
    // caller here tests the result for null before using it.
    return static_cast<T*>(effect.GetBinding(id));
}

} // namespace

// Big stars live longer (1.4 s against 1.0 s) but are slower and fewer (150 against 260 px/s, 30
// against 90 per second). Both sizes emit for 0.4 s in every direction from a 12-pixel circle,
// fading from white through yellow to transparent orange.
TCParticleDesc GoalStarDesc(bool big)
{
    TCParticleDesc desc;
    desc.texture = big ? "fx_goal_star_big" : "fx_goal_star_small";
    desc.keys = {{0.0f, Nubra::Color(255, 255, 255, 255)},
                 {0.4f, Nubra::Color(255, 236, 120, 255)},
                 {1.0f, Nubra::Color(255, 180, 0, 0)}};
    desc.emissionDuration = 0.4f;
    desc.life = big ? 1.4f : 1.0f;
    desc.speed = big ? 150.0f : 260.0f;
    desc.rate = big ? 30.0f : 90.0f;
    desc.shape = TCParticleDesc::Circle;
    desc.shapeWidth = desc.shapeHeight = 12.0f;
    desc.direction = 90.0f;
    desc.spread = 360.0f;
    desc.decayTime = 0.8f;
    desc.randomness = 0.35f;
    desc.flags = TCParticleDesc::RandomSpeed | TCParticleDesc::RandomLife | TCParticleDesc::Additive;
    desc.driftY = 40.0; // they sink as they fade
    return desc;
}

// A slow, sparse plume: 6 particles per second for 2 s from a 10x4 box within 30 degrees. It fades
// in to alpha 180 at 0.2 of life and back out to 0.
TCParticleDesc WorkSmokeDesc()
{
    TCParticleDesc desc;
    desc.texture = "fx_work_smoke";
    desc.keys = {{0.0f, Nubra::Color(255, 255, 255, 0)},
                 {0.2f, Nubra::Color(240, 240, 240, 180)},
                 {1.0f, Nubra::Color(200, 200, 200, 0)}};
    desc.emissionDuration = 2.0f;
    desc.life = 1.6f;
    desc.speed = 30.0f;
    desc.rate = 6.0f;
    desc.shape = TCParticleDesc::Box;
    desc.shapeWidth = 10.0f;
    desc.shapeHeight = 4.0f;
    desc.direction = 90.0f;
    desc.spread = 30.0f;
    desc.decayTime = 1.0f;
    desc.randomness = 0.3f;
    desc.flags = TCParticleDesc::RandomSpeed | TCParticleDesc::RandomLife | TCParticleDesc::RandomRate;
    desc.driftY = kSmokeRise;
    return desc;
}

int RenderPSFunc(TCEffect* effect)
{
    // With no graphics bound, or no effect, nothing is drawn; the callback returns 1 either way.
    Nubra::Graphics* g = effect ? Bound<Nubra::Graphics>(*effect, kBindGraphics) : nullptr;
    if (g)
        ForEachSystem(*effect, [g](TCParticleSystem& system) { system.Draw(*g); });
    return 1;
}

int StopPSFunc(TCEffect* effect)
{
    if (effect)
        ForEachSystem(*effect, [](TCParticleSystem& system) { system.Reset(); });
    return 1;
}

int FuncOnGoalExpertPSEffect(const TCCallbackRecord* record)
{
    if (!record || !record->effect)
        return 1;
    TCEffect& effect = *record->effect;
    // This must be read before SystemOf creates the small stars. Otherwise a first call would
    // never count as fresh, and a range entered with progress above zero would never set the stars
    // off.
    const bool fresh = !effect.GetParticleSystem(kSmallStars);
    TCParticleSystem& small = SystemOf(effect, kSmallStars, [] { return GoalStarDesc(false); });
    TCParticleSystem& big = SystemOf(effect, kBigStars, [] { return GoalStarDesc(true); });
    // A range calls on with its progress; only its entry (or a point) sets the stars off.
    if (!fresh && record->kind == TCTimerControl::Range && record->progress > 0.0f)
        return 1;
    // Stars start at the widget's centre in its own coordinates, so a 200x80 widget gives (100,
    // 40). Without a bound widget they start at (0, 0).
    const auto* widget = Bound<TCCandyWidget>(effect, kBindWidget);
    const double x = widget ? widget->width / 2.0 : 0.0, y = widget ? widget->height / 2.0 : 0.0;
    // Both systems are reset, moved and started together, so each trigger starts both bursts over.
    for (TCParticleSystem* system : {&small, &big}) {
        system->Reset();
        system->SetPosition(x, y);
        system->Start();
    }
    return 1;
}

int FuncOnWorkerWorkingPSEffect(const TCCallbackRecord* record)
{
    if (!record || !record->effect)
        return 1;
    TCEffect& effect = *record->effect;
    TCParticleSystem& smoke = SystemOf(effect, kSmoke, WorkSmokeDesc);
    // At the end of the range the plume only stops emitting. Any other call re-aims it.
    if (record->kind == TCTimerControl::Range && record->progress >= 1.0f) {
        smoke.Stop();
        return 1;
    }
    const auto* origin = Bound<Nubra::Point>(effect, kPartOrigin);
    const int* width = Bound<int>(effect, kPartClipWidth);
    const bool* mirror = Bound<bool>(effect, kPartMirror);
    const Nubra::Point at = origin ? *origin : Nubra::Point();
    // The smoke sits at the middle of the clip: an origin of (50, 300) with width 80 gives (90,
    // 300). Any missing binding counts as zero.
    smoke.SetPosition(at.x + (width ? *width / 2.0 : 0.0), at.y);
    // Mirrored clips drift right at 10 and others drift left at -10, while the rise stays
    // kSmokeRise.
    smoke.SetDrift(mirror && *mirror ? 10.0 : -10.0, kSmokeRise);
    // Starting only when not already emitting keeps repeated range calls from restarting the plume
    // on every step.
    if (!smoke.IsEmitting())
        smoke.Start();
    return 1;
}
