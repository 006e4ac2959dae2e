#include "level/PieceActivator.h"

#include "level/FloorConfig.h"

void PieceActivator::FixedUpdate() {
    auto* config = GetComponent<FloorConfig>();
    if (!config || !config->circleTransform) return;
    if (object().transform.position().z - config->circleTransform->transform.position().z < wakeDistance)
        Wake();
}

void PieceActivator::Wake() {
    if (sleeping && !sleeping->IsActiveSelf()) sleeping->SetActive(true);
    SetEnabled(false);
}
