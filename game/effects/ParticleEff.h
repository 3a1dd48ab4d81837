// Sits on a pooled particle effect and gives the copy back to the pool once it has played.
#pragma once

#include "engine/core/Component.h"
#include "engine/render/ParticleSystem.h"

class ParticleEff : public engine::Component, public engine::ParticleStopListener {
public:
    void OnParticleSystemStopped() override;
};
