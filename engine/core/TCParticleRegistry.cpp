/*
 * Keeps a multimap from each effect to the particle systems registered under it, without owning
 * them, and drives them. Update serves one owner for its host, UpdateAll and DrawAll serve systems
 * whose effect has no host, and ResetAll covers every system. The free functions forward to
 * gParticleRegistry and do nothing while it is null.
 */
#include "engine/core/TCParticleRegistry.h"

#include "engine/core/TCEffect.h"
#include "engine/core/TCParticleSystem.h"

TCParticleRegistry* gParticleRegistry = nullptr;

namespace {

// A null owner counts as having no host, so its systems are served by UpdateAll and DrawAll.
bool IsHosted(const TCEffect* owner) { return owner && owner->HasParticleHost(); }

} // namespace

TCParticleRegistry::~TCParticleRegistry()
{
    // Detaching keeps each system's later destructor from calling Remove on this registry after
    // the registry is gone.
    for (auto& [owner, system] : systems_) {
        system->Clear();
        system->DetachFromRegistry();
    }
}

void TCParticleRegistry::Add(const TCEffect* owner, TCParticleSystem* system) { systems_.emplace(owner, system); }

void TCParticleRegistry::Remove(TCParticleSystem* system)
{
    // Only the owner's range is searched, and at most one entry is erased: the first that holds
    // this system.
    auto [first, last] = systems_.equal_range(system->GetOwner());
    for (auto it = first; it != last; ++it)
        if (it->second == system) {
            systems_.erase(it);
            return;
        }
}

void TCParticleRegistry::Update(const TCEffect* owner, float dt)
{
    auto [first, last] = systems_.equal_range(owner);
    for (auto it = first; it != last; ++it)
        it->second->Update(dt);
}

void TCParticleRegistry::UpdateAll(float dt)
{
    for (auto& [owner, system] : systems_)
        if (!IsHosted(owner))
            system->Update(dt);
}

void TCParticleRegistry::DrawAll(Nubra::Graphics& g)
{
    for (auto& [owner, system] : systems_)
        if (!IsHosted(owner))
            system->Draw(g);
}

void TCParticleRegistry::ResetAll()
{
    for (auto& [owner, system] : systems_)
        system->Reset();
}

void UpdateParticlesOf(const TCEffect* owner, float dt)
{
    if (gParticleRegistry)
        gParticleRegistry->Update(owner, dt);
}

void UpdateUnhostedParticles(float dt)
{
    if (gParticleRegistry)
        gParticleRegistry->UpdateAll(dt);
}

void DrawUnhostedParticles(Nubra::Graphics& g)
{
    if (gParticleRegistry)
        gParticleRegistry->DrawAll(g);
}
