#pragma once
// The consent-dialog state that the local ad mediation service reports when it has initialised, as
// the command line sets it (--consent-region), and, for as long as the service does not raise its
// initialised event itself, the raise: once, 1.5 s of game time after start-up, unless the service
// has raised it by then.
#include <string>

#include "platform/services/AdMediation.h"

namespace app {

// "applies" (and empty: the default), "not-applies", "unknown".
engine::ConsentDialogState ConsentRegion(const std::string& option);

class MediationStartup {
public:
    explicit MediationStartup(engine::ConsentDialogState state);
    ~MediationStartup();
    MediationStartup(const MediationStartup&) = delete;
    MediationStartup& operator=(const MediationStartup&) = delete;
    // Call once before every engine frame.
    void BeforeFrame();

private:
    engine::ConsentDialogState state_;
    int subscription_ = 0;
    bool raised_ = false;
};

} // namespace app
