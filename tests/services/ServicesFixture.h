#pragma once
// A headless game whose "Main" scene holds only the service objects, with the service layers reset
// and the data folder pointed at the test's own folder.
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/HeadlessGame.h"

class ServicesTest : public HeadlessGame {
protected:
    void SetUp() override;
    void TearDown() override;

    // Stores a consent decision as the consent screens would.
    void StoreConsent(bool analytics, bool advertisement = true);
    // Loads "Main" and runs up to and including the first frame of its components.
    void Boot();
    // A restart of the game: everything torn down, the store reopened, the service layers reset.
    void Restart();

    // The records of analytics.jsonl (none when the file does not exist).
    std::vector<nlohmann::json> FileEvents() const;
    std::vector<nlohmann::json> FileEvents(const std::string& kind) const;
    bool AnalyticsFileExists() const;
};
