// The command line's values arrive typed: the program takes the consent region, the bot's answer and
// profile and the ad network's script from the options as they were parsed, and a value that names
// nothing is an error.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/Options.h"

namespace {

// Builds a writable argv from a private copy of the arguments and hands it to the real parser. The
// pointers in argv refer to that copy, which is gone once this returns.
std::optional<app::Options> Parse(std::vector<std::string> args, std::string& error) {
    // The program name takes slot 0, as in a real argv. It goes in before any pointer is taken,
    // since an insertion moves the strings.
    args.insert(args.begin(), "peoplewheel");
    std::vector<char*> argv;
    argv.reserve(args.size() + 1);
    // By reference, so each pointer refers to the string held in args and not to a loop copy that
    // dies at once.
    for (auto& a : args)
        argv.push_back(a.data());
    return app::ParseOptions(static_cast<int>(argv.size()), argv.data(), error);
}

TEST(ConsentOptions, ValuesAndErrors) {
    using Answer = app::AutoPlayer::ConsentAnswer;
    using Region = engine::ConsentDialogState;
    struct Row {
        std::vector<std::string> args;
        bool ok;
        // Empty means that no region was given, which differs from the explicit Region::Unknown.
        std::optional<Region> region;
        Answer answer;
        bool debug;
    };
    // In the refused rows only `ok` counts; the other fields are fillers. A lone
    // "--consent-region" covers an option whose value is missing.
    const Row rows[] = {
        {{}, true, std::nullopt, Answer::Both, false},
        {{"--consent-region", "applies"}, true, Region::Applies, Answer::Both, false},
        {{"--consent-region", "not-applies", "--debug"}, true, Region::DoesNotApply, Answer::Both, true},
        {{"--consent-region", "unknown", "--autoplay-consent", "none"},
         true,
         Region::Unknown,
         Answer::None,
         false},
        {{"--autoplay-consent", "analytics-only"}, true, std::nullopt, Answer::AnalyticsOnly, false},
        {{"--autoplay-consent", "both"}, true, std::nullopt, Answer::Both, false},
        {{"--consent-region", "eu"}, false, std::nullopt, Answer::Both, false},
        {{"--consent-region"}, false, std::nullopt, Answer::Both, false},
        {{"--autoplay-consent", "ads-only"}, false, std::nullopt, Answer::Both, false},
    };
    for (const Row& row : rows) {
        std::string error;
        auto o = Parse(row.args, error);
        const std::string trace = row.args.empty() ? "(none)" : row.args[0] + " ...";
        // Fatal, because the checks below dereference `o`: a mismatch ends the whole test and
        // leaves the later rows unrun.
        ASSERT_EQ(o.has_value(), row.ok) << trace;
        if (!row.ok) {
            EXPECT_FALSE(error.empty()) << trace;
            continue;
        }
        EXPECT_EQ(o->consentRegion, row.region) << trace;
        EXPECT_EQ(o->autoplayConsent, row.answer) << trace;
        EXPECT_EQ(o->debug, row.debug) << trace;
    }
}

TEST(Options, AdsAndBotProfileArriveTyped) {
    using engine::AdNetworkMode;
    using engine::RewardedOutcome;
    struct Row {
        std::vector<std::string> args;
        bool ok;
        AdNetworkMode mode;
        // Order matters: the vectors are compared element by element, so "close,display-fail" must
        // give Close and then DisplayFail.
        std::vector<RewardedOutcome> rewarded;
        const char* profile;
    };
    // A list of outcomes leaves the mode at Fill, and a mode word leaves the list empty. The empty
    // item in "close,,close" refuses the whole value.
    const Row rows[] = {
        {{}, true, AdNetworkMode::Fill, {}, "perfect"},
        {{"--ads", "nofill", "--autoplay-profile", "human"}, true, AdNetworkMode::NoFill, {}, "human"},
        {{"--ads", "offline"}, true, AdNetworkMode::Offline, {}, "perfect"},
        {{"--ads", "close,display-fail"},
         true,
         AdNetworkMode::Fill,
         {RewardedOutcome::Close, RewardedOutcome::DisplayFail},
         "perfect"},
        {{"--ads", "sometimes"}, false, AdNetworkMode::Fill, {}, ""},
        {{"--ads", "close,,close"}, false, AdNetworkMode::Fill, {}, ""},
        {{"--autoplay-profile", "lazy"}, false, AdNetworkMode::Fill, {}, ""},
        {{"--autoplay-profile"}, false, AdNetworkMode::Fill, {}, ""},
    };
    for (const Row& row : rows) {
        std::string error;
        const auto o = Parse(row.args, error);
        // The last argument is usually the value under test, so it tells apart rows that share an
        // option.
        const std::string trace = row.args.empty() ? "(none)" : row.args.back();
        ASSERT_EQ(o.has_value(), row.ok) << trace << ": " << error;
        if (!row.ok) {
            EXPECT_FALSE(error.empty()) << trace;
            continue;
        }
        EXPECT_EQ(o->ads.mode, row.mode) << trace;
        EXPECT_EQ(o->ads.rewarded, row.rewarded) << trace;
        EXPECT_EQ(o->autoplayProfile.name, row.profile) << trace;
    }
    // The table compares only the profile's name; this parse checks that the name also brings its
    // figures.
    std::string error;
    const auto human = Parse({"--autoplay-profile", "human"}, error);
    ASSERT_TRUE(human);
    EXPECT_GT(human->autoplayProfile.reaction, 0) << "the human profile reacts late";
}

} // namespace

// The 3D view's render scale: a share of the window's pixels from a quarter to all of them.
TEST(Options, RenderScaleTakesAShareFromAQuarterToOne) {
    struct Row {
        std::vector<std::string> args;
        bool ok;
        float scale;
    };
    // Both bounds are accepted, 0.25 and 1, while 0.2 and 1.5 fall outside. "nan" has its own row
    // because it compares false with every bound, so a plain below-or-above test would let it
    // through.
    const Row rows[] = {
        {{}, true, render::kDefaultRenderScale},   {{"--render-scale", "0.7"}, true, 0.7f},
        {{"--render-scale", "0.25"}, true, 0.25f}, {{"--render-scale", "1"}, true, 1.0f},
        {{"--render-scale", "0.2"}, false, 0},     {{"--render-scale", "1.5"}, false, 0},
        {{"--render-scale", "0"}, false, 0},       {{"--render-scale", "nan"}, false, 0},
        {{"--render-scale", "half"}, false, 0},    {{"--render-scale"}, false, 0},
    };
    for (const Row& row : rows) {
        std::string error;
        const auto o = Parse(row.args, error);
        const std::string trace = row.args.empty() ? "(none)" : row.args.back();
        ASSERT_EQ(o.has_value(), row.ok) << trace << ": " << error;
        if (!row.ok) {
            // Stricter than a non-empty message: the error must name the option that was refused.
            EXPECT_NE(error.find("--render-scale"), std::string::npos) << trace;
            continue;
        }
        // Compares within a few units in the last place, as 0.7 has no exact float form.
        EXPECT_FLOAT_EQ(o->renderScale, row.scale) << trace;
    }
}
