#include "platform/web/Browser.h"

#include <emscripten.h>

namespace web {
namespace {

EM_JS(void, pw_vibrate, (int ms), {
    Module.pwVibrations = (Module.pwVibrations || 0) + 1;
    if (typeof navigator != "undefined" && navigator.vibrate) navigator.vibrate(ms);
});

// "noopener": the new tab cannot reach back into the game's page.
EM_JS(void, pw_open_tab, (const char* url), {
    var address = UTF8ToString(url);
    Module.pwOpened = (Module.pwOpened || []).concat([address]);
    window.open(address, "_blank", "noopener");
});

} // namespace

void Vibrate(int ms) {
    pw_vibrate(ms);
}

void OpenInNewTab(const std::string& url) {
    pw_open_tab(url.c_str());
}

double PageMs() {
    return emscripten_get_now();
}

} // namespace web
