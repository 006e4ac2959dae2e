/*
 * Joins the scene's TrackStreamer at start; waking activates the group, then disables the
 * component so it is not woken again.
 */
#include "level/PieceActivator.h"

#include "level/TrackStreamer.h"

void PieceActivator::Start() {
    TrackStreamer::Ensure().AddActivator(*this);
}

void PieceActivator::Wake() {
    if (sleeping && !sleeping->IsActiveSelf()) sleeping->SetActive(true);
    SetEnabled(false);
}
