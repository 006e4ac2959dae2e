#pragma once
// A headless game whose "Main" scene holds only the service objects, with the service layers reset
// and the data folder pointed at the test's own folder.
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/services/AdMediation.h"
#include "support/HeadlessGame.h"

class ServicesTest : public HeadlessGame {
protected:
    void SetUp() override;
    void TearDown() override;

    // Stores a consent decision as the consent screens would.
    void StoreConsent(bool analytics, bool advertisement = true);
    // "Main" also carries the consent windows (as the game's first scene does).
    void UseConsentWindows();
    // The ad mediation service reports that it has initialised, with this consent-dialog state; then
    // one frame.
    void MediationInitialized(engine::ConsentDialogState state);
    // An object of that name is active in the hierarchy.
    bool Shown(const std::string& name);
    // A player's press and release on the middle of the named object, then one frame; false (and no
    // press) when it is not shown or something else is in front of it.
    bool Press(const std::string& name);
    // Loads "Main" and runs up to and including the first frame of its components.
    void Boot();
    // A restart of the game: everything torn down, the store reopened, the service layers reset.
    void Restart();

    // The records of analytics.jsonl (none when the file does not exist).
    std::vector<nlohmann::json> FileEvents() const;
    std::vector<nlohmann::json> FileEvents(const std::string& kind) const;
    bool AnalyticsFileExists() const;
};
