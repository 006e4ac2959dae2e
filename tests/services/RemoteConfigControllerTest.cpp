// The remote interstitial delay: what a remote_config.json in the data folder leaves in
// AdManager::InterstitialDelay and in "int_ad_delay" and what each fetch logs, bad files and values,
// files that are not for reading (a FIFO, a device, a huge or deeply nested one), the fixed moment of
// the answer on the virtual clock, the one-hour cache, and the stored value at the next launch.
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "ServicesFixture.h"
#include "game/SettingsKeys.h"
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
    void SetUp() override {
        ServicesTest::SetUp();
        listener = engine::AddLogListener([this](engine::LogLevel, const std::string& line) {
            if (line.rfind("remote config:", 0) == 0) lines.push_back(line);
        });
    }
    void TearDown() override {
        engine::RemoveLogListener(listener);
        ServicesTest::TearDown();
    }
    bool Logged(const std::string& part) const {
        return std::any_of(lines.begin(), lines.end(),
                           [&](const std::string& l) { return l.find(part) != std::string::npos; });
    }
    int listener = 0;
    std::vector<std::string> lines;
    void WriteConfig(const char* text) { std::ofstream(dataDir / "remote_config.json") << text; }
    // Runs frames until the worker's read has come back through the main-thread queue.
    void WaitForFetch(int reads = 1) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (RemoteConfig::fileReads() < reads && std::chrono::steady_clock::now() < until) {
            Frames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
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
        const char* logs; // a part of the fetch's result line
    };
    const Row rows[] = {
        {"forty", R"({"int_ad_delay_android": 40})", 40, 40, false, "int_ad_delay_android = 40 applied"},
        {"no_file", nullptr, 30, 30, false, "the fetch failed; the interstitial delay stays 30 s"},
        {"key_missing_default", R"({"something_else": 3})", 25, 25, false, "= 25 (the default) applied"},
        {"negative_not_validated", R"({"int_ad_delay_android": -5})", -5, -5, false, "delay is -5 s"},
        {"int32_max", R"({"int_ad_delay_android": 2147483647})", 2147483647, 2147483647, false,
         "delay is 2147483647 s"},
        {"malformed", R"({"int_ad_delay_android": 4)", 30, 30, true, "stays 30 s"},
        {"not_an_object", "[40]", 30, 30, true, "stays 30 s"},
        {"text", R"({"int_ad_delay_android": "40"})", 30, 30, true,
         "ignored; the interstitial delay stays 30 s"},
        {"fraction", R"({"int_ad_delay_android": 40.5})", 30, 30, true, "stays 30 s"},
        {"list", R"({"int_ad_delay_android": [40]})", 30, 30, true, "stays 30 s"},
        {"above_32_bits", R"({"int_ad_delay_android": 4294967336})", 30, 30, true, "stays 30 s"},
        {"below_32_bits", R"({"int_ad_delay_android": -2147483649})", 30, 30, true, "stays 30 s"},
        {"above_64_bits", R"({"int_ad_delay_android": 18446744073709551615})", 30, 30, true, "stays 30 s"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        engine::Settings::SetInt(keys::kIntAdDelay, 30);
        if (row.file) WriteConfig(row.file);
        const int errors = engine::LogCount(engine::LogLevel::Error);
        lines.clear();
        Boot();
        EXPECT_EQ(AdManager::InterstitialDelay, 30);
        WaitForFetch();
        EXPECT_EQ(RemoteConfigController::Instance->isRemoteConfigInitialized, true);
        EXPECT_EQ(AdManager::InterstitialDelay, row.delay);
        EXPECT_EQ(engine::Settings::GetInt(keys::kIntAdDelay, 0), row.stored);
        EXPECT_EQ(engine::LogCount(engine::LogLevel::Error) - errors, row.error ? 1 : 0);
        EXPECT_TRUE(Logged(row.logs)) << testing::PrintToString(lines);
        std::filesystem::remove(dataDir / "remote_config.json");
        Restart();
    }
}

// What is not a small regular file is not read: the fetch fails at its moment with one error logged,
// the delay is kept, and nothing hangs (a FIFO has no writer), fills memory (a device) or overflows a
// stack (deep nesting).
TEST_F(RemoteDelay, OnlyASmallRegularFileIsRead) {
    const auto file = [&] { return dataDir / "remote_config.json"; };
    const std::string value = R"("int_ad_delay_android": 40)";
    const auto nested = [&](int depth) {
        return "{" + value + R"(, "deep": )" + std::string(depth, '[') + std::string(depth, ']') + "}";
    };
    struct Row {
        const char* name;
        std::function<void()> make;
        bool read; // the value is taken
    };
    const Row rows[] = {
        {"fifo", [&] { ASSERT_EQ(mkfifo(file().c_str(), 0600), 0); }, false},
        {"link_to_an_endless_device", [&] { std::filesystem::create_symlink("/dev/zero", file()); }, false},
        {"folder", [&] { std::filesystem::create_directory(file()); }, false},
        {"too_large",
         [&] {
             std::ofstream(file()) << "{" << value << std::string(RemoteConfig::kMaxFileBytes, ' ') << "}";
         },
         false},
        {"largest",
         [&] {
             std::ofstream(file()) << "{" << value << std::string(RemoteConfig::kMaxFileBytes - 28, ' ')
                                   << "}";
         },
         true},
        {"nested_far_too_deep", [&] { std::ofstream(file()) << nested(30000); }, false},
        {"nested_one_too_deep", [&] { std::ofstream(file()) << nested(RemoteConfig::kMaxDepth + 1); }, false},
        {"nested_as_deep_as_allowed", [&] { std::ofstream(file()) << nested(RemoteConfig::kMaxDepth); },
         true},
        {"link_to_a_file",
         [&] {
             std::ofstream(dataDir / "elsewhere.json") << "{" << value << "}";
             std::filesystem::create_symlink(dataDir / "elsewhere.json", file());
         },
         true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        engine::Settings::SetInt(keys::kIntAdDelay, 30);
        row.make();
        const int errors = engine::LogCount(engine::LogLevel::Error);
        Boot();
        WaitForFetch();
        EXPECT_EQ(RemoteConfig::lastFetchStatus(),
                  row.read ? engine::LastFetchStatus::Success : engine::LastFetchStatus::Failure);
        EXPECT_EQ(AdManager::InterstitialDelay, row.read ? 40 : 30);
        EXPECT_EQ(engine::LogCount(engine::LogLevel::Error) - errors, row.read ? 0 : 1);
        Restart();
        std::filesystem::remove_all(file());
    }
}

// On the virtual clock the answer comes kAnswerSeconds of game time after the fetch was asked for,
// however soon the file has been read, so a headless run takes the value at the same frame anywhere.
TEST_F(RemoteDelay, AnsweredAtAFixedMomentOfGameTime) {
    WriteConfig(R"({"int_ad_delay_android": 40})");
    Boot();
    for (int i = 0; i < 60 && !RemoteConfigController::Instance->isRemoteConfigInitialized; ++i)
        Frames(1);
    ASSERT_TRUE(RemoteConfigController::Instance->isRemoteConfigInitialized);
    const double askedAt = engine::Time::unscaledNow();
    double answeredAt = -1;
    while (answeredAt < 0 && engine::Time::unscaledNow() < askedAt + 2) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2)); // the worker has long finished
        Frames(1);
        if (AdManager::InterstitialDelay == 40) answeredAt = engine::Time::unscaledNow();
    }
    EXPECT_GE(answeredAt, askedAt + RemoteConfig::kAnswerSeconds - 1e-9);
    EXPECT_LT(answeredAt, askedAt + RemoteConfig::kAnswerSeconds + 1.5 / 60);
}

TEST(RemoteConfigDocument, ObjectsOfBoundedDepth) {
    struct Row {
        std::string text;
        bool ok;
    };
    const Row rows[] = {
        {R"({"a": 1, "b": {"c": [1, 2]}})", true},
        {"{}", true},
        {"", false},
        {"[]", false},
        {"40", false},
        {"{\"a\": 1} trailing", false},
        {"{\"a\": " + std::string(RemoteConfig::kMaxDepth, '[') + std::string(RemoteConfig::kMaxDepth, ']') +
             "}",
         true},
        {"{\"a\": " + std::string(RemoteConfig::kMaxDepth + 1, '{') + "}", false},
        {std::string(200000, '['), false},
    };
    for (const Row& row : rows) {
        std::map<std::string, nlohmann::json> values{{"kept", 1}};
        std::string error;
        EXPECT_EQ(RemoteConfig::ParseDocument(row.text, values, error), row.ok) << row.text.substr(0, 60);
        EXPECT_EQ(error.empty(), row.ok);
        if (!row.ok) {
            EXPECT_TRUE(values.count("kept")); // left as it was
        }
    }
}

TEST_F(RemoteDelay, StoredValueStartsTheNextLaunch) {
    WriteConfig(R"({"int_ad_delay_android": 40})");
    Boot();
    WaitForFetch();
    ASSERT_EQ(engine::Settings::GetInt(keys::kIntAdDelay, 0), 40);
    // The next launch, without the file: 40 from the store before any fetch, and after the failed one.
    Restart();
    std::filesystem::remove(dataDir / "remote_config.json");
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
    WriteConfig(R"({"int_ad_delay_android": 50})");
    RemoteConfigController::Instance->FetchDataAsync();
    Seconds(RemoteConfig::kAnswerSeconds + 0.1);
    EXPECT_EQ(RemoteConfig::lastFetchStatus(), engine::LastFetchStatus::Success);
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
