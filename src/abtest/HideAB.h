#pragma once
// A marker beside the A/B manager; it has no fields and no behaviour.
#include "platform/engine/Component.h"

class HideAB : public engine::Component {};
