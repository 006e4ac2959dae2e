#pragma once
// LogDisplay: one line of the on-screen log, a title and a message. ShowLog sets both labels and
// colours the title green (Log), yellow (Warning) or red (Error); any other LogType throws
// std::out_of_range naming "logType".
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/engine/Ref.h"
#include "services/LogType.h"

namespace engine {
class Text;
}

namespace Quorvex {

class LogDisplay : public engine::Component {
public:
    engine::Ref<engine::Text> txtLogTitle;
    engine::Ref<engine::Text> txtLogContent;

    // Both labels are set by the line's template.
    void ListWiring(engine::Wiring& wiring) const override;
    void ShowLog(LogType logType, const std::string& title, const std::string& message);

    static engine::Color ColorOf(LogType logType);
};

} // namespace Quorvex
