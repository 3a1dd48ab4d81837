/*
 * Adds up frame time and hands the total to the material.
 */
#include "game/effects/testcircle.h"

#include "engine/core/Scene.h"

void testcircle::Update() {
    timer += scene().deltaTime();
    Material->SetFloat("_InTime", timer);
}
