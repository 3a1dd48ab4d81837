// Returns a finished particle copy to the scene's pool.
#include "game/effects/ParticleEff.h"

#include "engine/core/ObjectPool.h"
#include "engine/core/Scene.h"

void ParticleEff::OnParticleSystemStopped() {
    scene().pool().Release(gameObject());
}
