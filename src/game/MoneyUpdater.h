#pragma once
// MoneyUpdater: a money label that shows the stored "money" (plain decimal) when its scene starts; the
// label is the UI text on its own object.
#include "platform/engine/Ref.h"
#include "platform/engine/SceneObject.h"

namespace engine {
class Text;
}

class MoneyUpdater : public engine::Component {
public:
    engine::Ref<engine::Text> txtMoney;

    void Start() override;
};
