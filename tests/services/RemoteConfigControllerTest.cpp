// The remote interstitial delay: what a remote_config.json in the data folder leaves in
// AdManager::InterstitialDelay and in "int_ad_delay", bad files and values, the one-hour cache, and the
// stored value at the next launch.
#include <chrono>
#include <fstream>
#include <thread>

#include "ServicesFixture.h"
#include "platform/engine/Log.h"
#include "platform/services/RemoteConfig.h"
#include "platform/storage/Settings.h"
#include "services/AdManager.h"
#include "services/RemoteConfigController.h"

using engine::RemoteConfig;
using Quorvex::AdManager;
using Quorvex::RemoteConfigController;

namespace {

class RemoteDelay : public ServicesTest {
protected:
    // The temporary stream closes at the end of the statement, so the file is complete before a
    // fetch can read it. An existing file is overwritten.
    void WriteConfig(const char* text) { std::ofstream(dataDir / "remote_config.json") << text; }
    // Runs frames until the worker's read has come back through the main-thread queue.
    void WaitForFetch(int reads = 1) {
        // After five seconds the wait gives up without failing; the checks in the calling test
        // then report the missing result.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (RemoteConfig::fileReads() < reads && std::chrono::steady_clock::now() < until) {
            Frames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // The read is counted apart from the delivery of its result, so one more frame lets the
        // queue hand the value over.
        Frames(1);
    }
};

TEST_F(RemoteDelay, FileValuesAndWhatTheyLeave) {
    struct Row {
        const char* name;
        const char* file; // nullptr: no file
        int delay;        // AdManager::InterstitialDelay afterwards (30 was stored before)
        int stored;       // "int_ad_delay" afterwards
        bool error;       // an error is logged
    };
    // A readable object without the key gives the default of 25, not the stored 30, whereas a
    // failed read or a bad value keeps 30. The large numbers catch silent narrowing: 4294967336 is
    // 2^32 + 40 and would pass for a valid 40 if cut to 32 bits.
    const Row rows[] = {
        {"forty", R"({"int_ad_delay_android": 40})", 40, 40, false},
        {"no_file", nullptr, 30, 30, false},
        {"key_missing_default", R"({"something_else": 3})", 25, 25, false},
        {"negative_not_validated", R"({"int_ad_delay_android": -5})", -5, -5, false},
        {"int32_max", R"({"int_ad_delay_android": 2147483647})", 2147483647, 2147483647, false},
        {"malformed", R"({"int_ad_delay_android": 4)", 30, 30, true},
        {"not_an_object", "[40]", 30, 30, true},
        {"text", R"({"int_ad_delay_android": "40"})", 30, 30, true},
        {"fraction", R"({"int_ad_delay_android": 40.5})", 30, 30, true},
        {"list", R"({"int_ad_delay_android": [40]})", 30, 30, true},
        {"above_32_bits", R"({"int_ad_delay_android": 4294967336})", 30, 30, true},
        {"below_32_bits", R"({"int_ad_delay_android": -2147483649})", 30, 30, true},
        {"above_64_bits", R"({"int_ad_delay_android": 18446744073709551615})", 30, 30, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        engine::Settings::SetInt("int_ad_delay", 30);
        if (row.file) WriteConfig(row.file);
        const int errors = engine::LogCount(engine::LogLevel::Error);
        Boot();
        // Before the fetch the stored 30 is already in use, not the default of 25.
        EXPECT_EQ(AdManager::InterstitialDelay, 30);
        WaitForFetch();
        EXPECT_EQ(RemoteConfigController::Instance->isRemoteConfigInitialized, true);
        EXPECT_EQ(AdManager::InterstitialDelay, row.delay);
        EXPECT_EQ(engine::Settings::GetInt("int_ad_delay", 0), row.stored);
        EXPECT_EQ(engine::LogCount(engine::LogLevel::Error) > errors, row.error);
        // Without this the "no_file" row would read the file of the row before it. Removing a file
        // that is not there is no error.
        std::filesystem::remove(dataDir / "remote_config.json");
        Restart();
    }
}

TEST_F(RemoteDelay, StoredValueStartsTheNextLaunch) {
    WriteConfig(R"({"int_ad_delay_android": 40})");
    Boot();
    WaitForFetch();
    ASSERT_EQ(engine::Settings::GetInt("int_ad_delay", 0), 40);
    // The next launch, without the file: 40 from the store before any fetch, and after the failed one.
    Restart();
    std::filesystem::remove(dataDir / "remote_config.json");
    // The static keeps its value across a restart within one process. Setting it to 25 by hand
    // makes sure that the 40 seen after Boot was loaded from the store.
    AdManager::InterstitialDelay = 25;
    Boot();
    EXPECT_EQ(AdManager::InterstitialDelay, 40);
    WaitForFetch();
    EXPECT_EQ(RemoteConfig::lastFetchStatus(), engine::LastFetchStatus::Failure);
    EXPECT_EQ(AdManager::InterstitialDelay, 40);
}

TEST_F(RemoteDelay, FetchWithinTheHourComesFromTheCache) {
    WriteConfig(R"({"int_ad_delay_android": 40})");
    Boot();
    WaitForFetch();
    // The file now differs from the cached value, so a second read would show up both as a delay
    // of 50 and as a read count of 2.
    WriteConfig(R"({"int_ad_delay_android": 50})");
    RemoteConfigController::Instance->FetchDataAsync();
    Frames(2);
    EXPECT_EQ(RemoteConfig::fileReads(), 1);
    EXPECT_EQ(AdManager::InterstitialDelay, 40);
}

TEST_F(RemoteDelay, NothingWithoutTheCloudPlatform) {
    WriteConfig(R"({"int_ad_delay_android": 40})");
    // Set before Boot, so that the start already finds the platform missing.
    engine::CloudPlatform::SetDependencyStatus(engine::DependencyStatus::UnavailableMissing);
    Boot();
    // There is no read to wait for, so a fixed number of frames gives a wrongly started fetch the
    // time to show itself.
    Frames(10);
    auto& c = *RemoteConfigController::Instance;
    EXPECT_EQ(c.dependencyStatus, engine::DependencyStatus::UnavailableMissing);
    EXPECT_FALSE(c.isRemoteConfigInitialized);
    EXPECT_EQ(RemoteConfig::fileReads(), 0);
    // Nothing was stored beforehand, so the default of 25 stays although a usable file with 40 is
    // present.
    EXPECT_EQ(AdManager::InterstitialDelay, 25);
    EXPECT_EQ(engine::Messaging::TokenReceived().Count(), 0u);
}

} // namespace
