#pragma once
// LoseController (scene "Lose"): before the first frame shows the progress reached ("lastProgress" x
// 100 with the fraction dropped, followed by "% 完成"), reports the failure to analytics and to the
// service hub (one-based level); "level" stays as it is.
#include <string>

#include "platform/engine/Ref.h"
#include "platform/engine/SceneObject.h"

namespace engine {
class Text;
}

class LoseController : public engine::Component {
public:
    engine::Ref<engine::Text> txtMain;

    // The progress label is set by the lose scene.
    void ListWiring(engine::Wiring& wiring) const override;
    void Start() override;
    // The progress text for a stored progress fraction.
    static std::string ProgressText(float lastProgress);
};
