// Particle emission, ageing and the stop notification.
#include "engine/render/ParticleSystem.h"

#include <cmath>
#include <numbers>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"

namespace engine {

// A restart drops the old particles without notifying, and leaves the random sequence where it
// was.
void ParticleSystem::Play() {
    particles_.clear();
    playing_ = true;
    emitting_ = true;
    elapsed_ = 0;
    Emit();
}

void ParticleSystem::Stop() {
    if (!playing_) return;
    // State is cleared before notifying, so a listener may call Play and keep its new burst, and a
    // nested Stop returns at once.
    playing_ = false;
    emitting_ = false;
    elapsed_ = 0;
    particles_.clear();
    NotifyStopped();
}

void ParticleSystem::OnEnable() {
    if (playOnAwake) Play();
}

void ParticleSystem::OnDisable() {
    playing_ = false;
    emitting_ = false;
    elapsed_ = 0;
    particles_.clear();
}

void ParticleSystem::Update() {
    if (!playing_) return;
    const float dt = scene().deltaTime();
    for (Particle& p : particles_) {
        p.age += dt;
        // Velocity changes before position: from rest, with gravity 10 and dt 0.1, y velocity
        // becomes -1 and the particle drops 0.1 this frame.
        p.velocity.y -= gravity * dt;
        p.position += p.velocity * dt;
    }
    // The dead go before any new burst, which therefore starts at age 0 and is first aged next
    // frame.
    std::erase_if(particles_, [](const Particle& p) { return p.age >= p.lifetime; });

    if (emitting_) {
        elapsed_ += dt;
        if (duration <= 0) {
            emitting_ = loop;  // a zero-length loop would burst forever in one frame
        } else if (loop) {
            // A long frame can span several cycles: with duration 1, elapsed 2.5 gives two bursts
            // and leaves 0.5.
            while (elapsed_ >= duration) {
                elapsed_ -= duration;
                Emit();
            }
        } else if (elapsed_ >= duration) {
            elapsed_ = duration;
            emitting_ = false;
        }
    }
    // A looping system between bursts may have no particles, yet it keeps playing because
    // emitting_ is still true.
    if (!emitting_ && particles_.empty()) {
        playing_ = false;
        NotifyStopped();
    }
}

void ParticleSystem::Emit() {
    if (!seeded_) {
        rngState_ = randomSeed;
        seeded_ = true;
    }
    const Vector3 origin = transform().position();
    for (int i = 0; i < burstCount; ++i) {
        const float angle = NextUnit() * 2 * std::numbers::pi_v<float>;
        const float speed = startSpeed * (0.5f + 0.5f * NextUnit());
        Particle p;
        p.position = origin;
        p.velocity = Vector3(std::cos(angle) * speed, std::sin(angle) * speed, 0);
        p.lifetime = startLifetime;
        p.size = startSize;
        p.color = startColor;
        particles_.push_back(p);
    }
}

float ParticleSystem::NextUnit() {
    // SplitMix64: tiny, seedable, independent of the game's shared generator.
    std::uint64_t z = (rngState_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    // The top 24 bits fit a float exactly, so the largest result is (2^24 - 1) / 2^24, just below
    // 1.
    return static_cast<float>(z >> 40) / static_cast<float>(1ull << 24);
}

void ParticleSystem::NotifyStopped() {
    Scene& s = scene();
    Handle<ParticleSystem> self = s.HandleOf(*this);
    if (onStopped) {
        auto callback = onStopped;  // the callback may replace itself
        callback();
        // The callback may have destroyed this system, so the handle is tested before any member
        // is touched.
        if (!self || pendingDestroy()) return;
    }
    // Handles, since a listener may add, remove or destroy components of this object.
    std::vector<Handle<Component>> listeners;
    for (const auto& c : gameObject().components()) {
        if (dynamic_cast<ParticleStopListener*>(c.get()) != nullptr) {
            listeners.push_back(s.HandleOf(*c));
        }
    }
    for (const Handle<Component>& h : listeners) {
        Component* c = h.get();
        // Checked just before each call, since an earlier listener may have destroyed this one;
        // listeners added meanwhile are not called.
        if (c == nullptr || c->pendingDestroy()) continue;
        dynamic_cast<ParticleStopListener*>(c)->OnParticleSystemStopped();
    }
}

}  // namespace engine
