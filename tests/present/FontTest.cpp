// The UI's font: the build cuts the system's CJK font down to the game's characters, the atlas is
// built from it once and never again, and without the file the system font serves the same glyphs.
#include <imgui.h>

#include <cstdio>
#include <filesystem>
#include <set>
#include <string>

#include "app/AutoPlayer.h"
#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneObject.h"
#include "platform/present/UiDrawer.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/UIRect.h"
#include "support/GameFixture.h"

using namespace engine;
using present::UiDrawer;

namespace {

class FontTest : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        ImGui::CreateContext();
    }
    void TearDown() override {
        ImGui::DestroyContext();
        GameFixture::TearDown();
    }
    static std::set<unsigned> Characters(const char* utf8) {
        const auto cps = present::DecodeUtf8(utf8);
        return {cps.begin(), cps.end()};
    }
};

TEST_F(FontTest, TheCutFontHoldsExactlyTheGamesCharactersThatTheSystemFontHas) {
    namespace fs = std::filesystem;
    ASSERT_TRUE(fs::exists(UiDrawer::GameFontPath())) << "the build makes it (fonttools' pyftsubset)";
    UiDrawer cut;
    ASSERT_TRUE(cut.Init());
    EXPECT_EQ(cut.fontFile(), UiDrawer::GameFontPath());
    const std::set<unsigned> fromCut = cut.glyphs();

    // The same characters drawn from the system font (the fallback's way) give the same glyphs.
    const int warnings = LogCount(LogLevel::Warning);
    UiDrawer whole;
    ASSERT_TRUE(whole.Init("/nonexistent/peoplewheel-cjk.ttf", UiDrawer::SystemFontPath()));
    EXPECT_EQ(whole.fontFile(), UiDrawer::SystemFontPath());
    EXPECT_EQ(LogCount(LogLevel::Warning), warnings + 1) << "the fallback is logged";
    EXPECT_EQ(fromCut, whole.glyphs());

    for (unsigned cp : Characters("关卡 1 等级 完成 0123456789 x+%"))
        EXPECT_TRUE(fromCut.count(cp)) << std::hex << cp;
    EXPECT_GT(fromCut.size(), 400u);
    EXPECT_LT(fs::file_size(UiDrawer::GameFontPath()) * 20, fs::file_size(UiDrawer::SystemFontPath()));
}

TEST_F(FontTest, WithoutEitherFontImGuisOwnIsUsedAndTheErrorLogged) {
    const int errors = LogCount(LogLevel::Error);
    UiDrawer d;
    EXPECT_FALSE(d.Init("/nonexistent/a.ttf", "/nonexistent/b.ttc"));
    EXPECT_EQ(LogCount(LogLevel::Error), errors + 1);
    EXPECT_TRUE(d.fontFile().empty());
    EXPECT_TRUE(d.HasGlyph('A'));
    EXPECT_FALSE(d.HasGlyph(0x5173));
}

TEST_F(FontTest, AnAtlasBuiltAheadOnAWorkerIsTheOneInitTakes) {
    // The window builds its atlas while it starts, before the ImGui context exists: the context is made
    // with it, and Init then builds nothing and gives what building it in place would have given.
    struct Case {
        const char* font;
        const char* fallback;
        bool loaded;
    };
    ImGuiContext* fixture = ImGui::GetCurrentContext();
    for (const Case& c : {Case{UiDrawer::GameFontPath(), UiDrawer::SystemFontPath(), true},
                          Case{"/nonexistent/a.ttf", UiDrawer::SystemFontPath(), true},
                          Case{"/nonexistent/a.ttf", "/nonexistent/b.ttc", false}}) {
        SCOPED_TRACE(c.font + std::string(" / ") + c.fallback);
        UiDrawer inPlace;
        EXPECT_EQ(inPlace.Init(c.font, c.fallback), c.loaded);
        UiDrawer ahead;
        ahead.StartAtlas(c.font, c.fallback);
        ImFontAtlas* atlas = ahead.AtlasBuiltAhead();
        ASSERT_NE(atlas, nullptr);
        ImGuiContext* context = ImGui::CreateContext(atlas);
        ImGui::SetCurrentContext(context);
        EXPECT_EQ(ahead.Init(c.font, c.fallback), c.loaded);
        EXPECT_EQ(ImGui::GetIO().Fonts, atlas);
        EXPECT_EQ(ahead.atlasBuilds(), 1) << "Init built it again";
        EXPECT_EQ(ahead.fontFile(), inPlace.fontFile());
        EXPECT_EQ(ahead.glyphs(), inPlace.glyphs());
        ASSERT_NE(ahead.font(), nullptr);
        EXPECT_EQ(ahead.font()->ContainerAtlas, atlas);
        EXPECT_TRUE(atlas->IsBuilt());
        ImGui::DestroyContext(context);
        ImGui::SetCurrentContext(fixture);
    }
}

TEST_F(FontTest, TheAtlasIsNeverRebuiltAndACharacterItLacksIsReportedOnce) {
    Launch();
    UiDrawer d;
    ASSERT_TRUE(d.Init());
    // U+4E07 appears nowhere in the game, so the cut font lacks it.
    ASSERT_FALSE(Characters(UiDrawer::GameCharacters()).count(0x4E07));
    auto& o = SceneObject::Create("Stray");
    o.AddComponent<UIRect>().Place({360, 640}, {400, 100});
    o.AddComponent<Text>().text = "关卡 \xE4\xB8\x87";
    const int warnings = LogCount(LogLevel::Warning);
    for (int i = 0; i < 3; ++i) {
        d.Prepare({});
        Frames(1);
    }
    EXPECT_EQ(d.atlasBuilds(), 1);
    EXPECT_FALSE(d.HasGlyph(0x4E07));
    EXPECT_EQ(LogCount(LogLevel::Warning), warnings + 1);
}

// What the game shows while a bot plays (consent, menu, runs, result screens, upgrades) is drawn
// from the build's characters: no text is made of characters its sources do not hold.
TEST_F(FontTest, EveryTextOfPlayedLevelsIsInTheGamesCharacters) {
    const std::set<unsigned> have = Characters(UiDrawer::GameCharacters());
    Launch();
    std::FILE* out = std::tmpfile();
    app::AutoPlayer bot(3, app::AutoPlayer::ConsentAnswer::Both, out);
    std::set<std::string> seen;
    for (int frame = 0; frame < 60 * 60 * 3 && !bot.Done(); ++frame) {
        bot.BeforeFrame();
        Frames(1);
        for (Text* t : SceneObject::FindAll<Text>())
            seen.insert(t->text);
    }
    std::fclose(out);
    EXPECT_TRUE(bot.Done());
    EXPECT_GT(seen.size(), 20u);
    for (const std::string& text : seen) {
        for (unsigned cp : present::DecodeUtf8(text)) {
            if (cp < 0x20) continue;
            EXPECT_TRUE(have.count(cp)) << "\"" << text << "\" U+" << std::hex << cp;
        }
    }
}

} // namespace
