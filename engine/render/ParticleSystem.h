// A burst particle emitter with a play/stop lifecycle and a notification when it stops.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Color.h"
#include "engine/render/Renderer.h"
#include "engine/render/Sprite.h"

namespace engine {

// Implemented by a component that wants to hear when a particle system on its own object
// stops (the pooled-effect pattern: give the object back once its particles are done).
class ParticleStopListener {
public:
    virtual void OnParticleSystemStopped() = 0;

protected:
    ~ParticleStopListener() = default;
};

// One live particle, in world space.
struct Particle {
    Vector3 position;
    Vector3 velocity;
    float age = 0;       // seconds since it was emitted
    float lifetime = 0;  // it dies when age reaches this
    float size = 0;
    Color color;
};

// Each cycle of `duration` seconds starts with a burst of `burstCount` particles at the
// object's world position, flying out in the xy plane. A non-looping system stops emitting
// after one cycle and stops once its last particle has died; a looping one runs until
// Stop(). Time is the scene's game time, advanced in Update, so the system only runs while
// it is enabled and its object is active.
//
// On stopping (naturally or by Stop()) it calls `onStopped`, then OnParticleSystemStopped()
// on every live component of its object that is a ParticleStopListener. Disabling the
// component or deactivating its object clears it without notifying anyone.
class ParticleSystem : public Renderer {
public:
    float duration = 1;  // seconds per cycle
    bool loop = false;
    bool playOnAwake = false;  // play whenever the component becomes enabled
    int burstCount = 10;
    float startLifetime = 1;  // seconds
    float startSpeed = 2;     // world units per second; each particle gets 50-100 % of it
    float startSize = 0.2f;   // world units
    float gravity = 0;        // world units per second squared, pulling towards -y
    Color startColor = Color::white();
    Sprite sprite;  // what each particle is drawn with
    // Seeds the particles' directions and speeds; each Play draws the next numbers, so
    // replaying a system gives a new pattern while runs stay repeatable. Read at the first Play.
    std::uint32_t randomSeed = 1;

    std::function<void()> onStopped;

    // Starts from the beginning with a fresh burst (also when already playing).
    void Play();
    // Ends emission and clears the particles now; notifies if it was playing.
    void Stop();
    bool isPlaying() const { return playing_; }
    // Seconds into the current cycle.
    float time() const { return elapsed_; }

    // Valid until the next Update, Play or Stop.
    const std::vector<Particle>& particles() const { return particles_; }
    int particleCount() const { return static_cast<int>(particles_.size()); }

protected:
    void OnEnable() override;
    void Update() override;
    void OnDisable() override;

private:
    void Emit();
    float NextUnit();  // [0, 1)
    void NotifyStopped();

    bool playing_ = false;
    bool emitting_ = false;
    float elapsed_ = 0;
    std::uint64_t rngState_ = 0;
    bool seeded_ = false;
    std::vector<Particle> particles_;
};

}  // namespace engine
