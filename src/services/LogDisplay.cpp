/*
 * Fills one line of the on-screen log: the severity is turned into a colour first, then the title,
 * its colour and the message go to the two labels.
 */
#include "services/LogDisplay.h"

#include <stdexcept>

#include "platform/engine/Wiring.h"
#include "platform/ui/Graphics.h"

namespace Quorvex {

engine::Color LogDisplay::ColorOf(LogType logType) {
    switch (logType) {
    case LogType::Log:
        return {0, 1, 0, 1};
    case LogType::Warning:
        return {1, 0.92f, 0.016f, 1};
    case LogType::Error:
        return {1, 0, 0, 1};
    }
    // Reached by a value cast from outside the three enumerators; ShowLog asks for the colour
    // before touching a label.
    throw std::out_of_range("logType");
}

void LogDisplay::ListWiring(engine::Wiring& w) const {
    w.Need("txtLogTitle", txtLogTitle);
    w.Need("txtLogContent", txtLogContent);
}

void LogDisplay::ShowLog(LogType logType, const std::string& title, const std::string& message) {
    const engine::Color colour = ColorOf(logType);
    txtLogTitle->text = title;
    txtLogTitle->color = colour;
    txtLogContent->text = message;
}

} // namespace Quorvex
