// Piece catalogues and hand-made level files with absurd numbers: refused with an error naming the
// field, or cut at what one level may hold; never built as they stand.
#include <gmock/gmock.h>

#include "content/LevelData.h"
#include "content/LevelPieces.h"
#include "platform/engine/Log.h"

using namespace content;

namespace {

// Splices the given JSON members verbatim into the second floor, so they must be valid JSON. The
// first floor is sound, and the chances 1 and 0 already sum to 1, which leaves the spliced fields
// as the only thing to refuse.
std::string Catalogue(const std::string& floorFields) {
    return R"({"floors": [{"name": "start", "length": 10, "humans": 0, "chance": 1},
                          {"name": "bad", "humans": 0, "chance": 0, )" +
           floorFields + R"(}], "troubles": []})";
}

TEST(HostileLevelData, PieceNumbersOutsideTheirLimitsAreRefused) {
    // 2e9 fits an int, so its refusal shows that length has a tighter limit of its own, while
    // 2147483648 is one past the int range. 1e39 is beyond what a float can hold.
    const struct {
        const char* fields;
        const char* named; // the error names this field
    } cases[] = {
        {R"("length": 0)", "length"},
        {R"("length": -5)", "length"},
        {R"("length": 2e9)", "length"},
        {R"("length": 2147483648)", "length"},
        {R"("length": 10.5)", "length"},
        {R"("length": "10")", "length"},
        {R"("length": 10, "rise": 1e9)", "rise"},
        {R"("length": 10, "people": [{"x": 0, "z": 1, "tower": 100000000}])", "tower"},
        {R"("length": 10, "money": [{"x": 0, "z": 1, "count": 100000000}])", "count"},
        {R"("length": 10, "money": [{"x": 1e39, "z": 1}])", "x"},
        {R"("length": 10, "bricks": 0)", "bricks"},
        {R"("length": 10, "gap": -1)", "gap"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fields);
        std::string error;
        EXPECT_FALSE(ParsePieces(Catalogue(c.fields), &error));
        // The quotes are part of the match: a bare x could be found in other words of the message.
        EXPECT_THAT(error, ::testing::HasSubstr(std::string("'") + c.named + "'"));
        EXPECT_THAT(error, ::testing::HasSubstr("piece 'bad'"));
    }
    std::string error;
    // Small but legal numbers must still pass: a length of 1 and a row of 100 coins.
    auto ok = ParsePieces(Catalogue(R"("length": 1, "money": [{"x": 0, "z": 0, "count": 100}])"), &error);
    ASSERT_TRUE(ok) << error;
    EXPECT_EQ(ok->floors[1].length, 1);
}

TEST(HostileLevelData, AHandmadeLevelHoldsNoMoreThanALevelMay) {
    std::string error;
    // One absurd row refuses the whole level, unlike too many legal rows, which are cut further
    // down.
    EXPECT_FALSE(ParseHandmadeLevel(R"({"pieces": [], "money": [{"x": 0, "z": 5, "count": 1e8}]})", &error));
    EXPECT_THAT(error, ::testing::HasSubstr("'count'"));
    EXPECT_FALSE(ParseHandmadeLevel(R"({"pieces": [], "people": [{"x": 0, "z": 5, "tower": 1e8}]})", &error));
    EXPECT_THAT(error, ::testing::HasSubstr("'tower'"));

    // Rows past the level's coin limit, pieces past its piece limit: the rest is left out, logged.
    std::string money, pieces;
    // Each row holds the most a row may, so only the sum is too large. The division rounds down,
    // and the 5 extra rows still overshoot by more than four full rows.
    for (int i = 0; i < kMaxLevelCoins / kMaxRowCoins + 5; ++i)
        money +=
            std::string(i ? "," : "") + R"({"x": 0, "z": 5, "count": )" + std::to_string(kMaxRowCoins) + "}";
    for (int i = 0; i < kMaxLevelPieces + 50; ++i)
        pieces += std::string(i ? "," : "") + "\"start\"";
    const int errors = engine::LogCount(engine::LogLevel::Error);
    auto level = ParseHandmadeLevel(
        R"({"name": "big", "pieces": [)" + pieces + R"(], "money": [)" + money + "]}", &error);
    ASSERT_TRUE(level) << error;
    // One error for the coins and one for the pieces, however many entries are dropped.
    EXPECT_EQ(engine::LogCount(engine::LogLevel::Error), errors + 2);
    EXPECT_EQ(level->pieces.size(), static_cast<size_t>(kMaxLevelPieces));
    int coins = 0;
    for (const auto& row : level->money)
        coins += row.count;
    // The total lands exactly on the limit, even if that means a row is kept only in part.
    EXPECT_EQ(coins, kMaxLevelCoins);
}

TEST(HostileLevelData, ABWeightsMustBeWholeNumbersInTheIntRange) {
    std::string error;
    // In order: one above the int range, a fraction, a number in quotes, one below the range.
    for (const char* weight : {"2147483648", "1.5", "\"1\"", "-2147483649"}) {
        SCOPED_TRACE(weight);
        EXPECT_FALSE(ParseRoundsConfig(
            std::string(R"({"tests": [{"name": "T", "variants": [{"name": "A", "value": 0, "weight": )") +
                weight + "}]}], \"tables\": []}",
            &error));
        EXPECT_THAT(error, ::testing::HasSubstr("'weight'"));
    }
    // The largest int itself is accepted, so the upper bound is inclusive.
    EXPECT_TRUE(ParseRoundsConfig(
        R"({"tests": [{"name": "T", "variants": [{"name": "A", "value": 0, "weight": 2147483647}]}], "tables": []})",
        &error));
}

} // namespace
