/*
 * Puts the product name, in capitals, in place of the app placeholder in the object's label when
 * the component is created; text set later is not touched.
 */
#include "services/AppNameUpdator.h"

#include <cctype>

#include "platform/engine/Application.h"
#include "platform/engine/SceneObject.h"
#include "platform/ui/Graphics.h"

namespace Quorvex::GDPR {
namespace {
// The search resumes behind the inserted text, so a replacement that contains `from` cannot loop.
// `from` must not be empty.
std::string ReplaceAll(std::string s, const std::string& from, const std::string& to) {
    for (std::size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
        s.replace(at, from.size(), to);
    return s;
}
} // namespace

std::string AppNameUpdator::WithAppName(const std::string& text, const std::string& productName) {
    std::string upper = productName;
    // std::toupper is undefined for negative char values, hence the cast.
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // Only one spelling is replaced per text; the capital one wins.
    if (text.find("THIS APP") != std::string::npos) return ReplaceAll(text, "THIS APP", upper);
    if (text.find("This App") != std::string::npos) return ReplaceAll(text, "This App", upper);
    return text;
}

void AppNameUpdator::OnCreate() {
    if (auto* label = GetComponent<engine::Text>())
        label->text = WithAppName(label->text, engine::Application::productName());
}

} // namespace Quorvex::GDPR
