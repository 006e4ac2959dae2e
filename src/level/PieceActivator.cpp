/*
 * Joins the scene's TrackStreamer at start and, when that calls Wake, switches the sleeping group
 * on and disables itself.
 */
#include "level/PieceActivator.h"

#include "level/TrackStreamer.h"
#include "platform/engine/Wiring.h"

void PieceActivator::ListWiring(engine::Wiring& w) const {
    w.Need("sleeping", sleeping);
}

void PieceActivator::Start() {
    TrackStreamer::Ensure().AddActivator(*this);
}

void PieceActivator::Wake() {
    if (!sleeping->IsActiveSelf()) sleeping->SetActive(true);
    SetEnabled(false);
}
