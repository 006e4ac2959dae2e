/*
 * Carries a test through a run of the real game: it prepares a clean engine, boots the content,
 * feeds it pointer input and reads back what happened. SetUp resets the engine and the recorded
 * service data and opens a settings store in a new folder. Launch commits the stored keys before
 * it boots from that same folder, and TearDown shuts the content down before deleting it. The
 * helpers work on the engine's global state, so HoldWheel and ClearPeople act only on objects that
 * already exist, normally after Launch.
 */
#include "support/GameFixture.h"

#include "content/Boot.h"
#include "game/SettingsKeys.h"
#include "platform/audio/Audio.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Screen.h"
#include "platform/frame/FrameRuntime.h"
#include "platform/input/Pointer.h"
#include "platform/physics/RigidBody.h"
#include "platform/services/AdMediation.h"
#include "platform/services/Analytics.h"
#include "platform/services/DebugPanel.h"
#include "platform/services/Haptics.h"
#include "platform/storage/Settings.h"
#include "support/HeadlessGame.h"
#include "wheel/CirlceMover.h"
#include "wheel/ParticleController.h"

void GameFixture::SetUp() {
    dataDir = MakeTempDir("pw-game");
    engine::Engine::Get().Reset(std::make_unique<engine::VirtualClock>(1.0 / 60.0));
    engine::FrameRuntime::Install();
    // TearDown makes no Close call of its own, so a store from an earlier test is closed here
    // before the new one opens.
    engine::Settings::Close();
    engine::Settings::Open(dataDir / "settings.db");
    engine::Screen::SetSize(engine::Screen::kReferenceWidth, engine::Screen::kReferenceHeight);
    engine::AudioListener::SetVolume(1);
    engine::AudioListener::ClearPlays();
    engine::Analytics::Reset();
    engine::Haptics::ResetCounts();
    engine::DebugPanel::Reset();
}

void GameFixture::Launch() {
    engine::Settings::Commit();
    content::BootHeadless(dataDir);
    Frames(2); // the first frame loads the scene, the second starts it
}

void GameFixture::TearDown() {
    content::Shutdown();
    engine::Engine::Get().Reset(std::make_unique<engine::VirtualClock>(1.0 / 60.0));
    engine::Analytics::Reset();
    engine::DebugPanel::Reset();
    // With an error code, a folder that can't be removed raises no exception and doesn't fail the
    // test.
    std::error_code ec;
    std::filesystem::remove_all(dataDir, ec);
}

void GameFixture::AllowBanner() {
    engine::AdNetworkScript fill;
    fill.mode = engine::AdNetworkMode::Fill;
    engine::AdMediation::SetScript(fill);
    engine::Settings::SetInt(keys::kConsentVerified, 1);
    engine::Settings::SetInt(keys::kConsentState, 2);
    engine::Settings::SetInt(keys::kHasAdvertisementConsent, 1);
}

void GameFixture::Press(engine::Vec2 p) {
    engine::PointerDispatcher::Press(engine::PointerDispatcher::ReferenceToWindow(p));
}
void GameFixture::Move(engine::Vec2 p) {
    engine::PointerDispatcher::Move(engine::PointerDispatcher::ReferenceToWindow(p));
}
void GameFixture::Release() {
    engine::PointerDispatcher::Release();
}

void GameFixture::Tap(engine::Vec2 p) {
    // No frame runs between the press and the release.
    Press(p);
    Release();
}

bool GameFixture::Click(const std::string& objectName) {
    return engine::PointerDispatcher::ClickObject(objectName);
}

std::string GameFixture::ActiveSceneName() const {
    auto* s = engine::Scene::Active();
    return s ? s->name() : "";
}

void GameFixture::LoadAndStart(const std::string& name) {
    engine::SceneManager::LoadScene(name);
    Frames(2);
}

void GameFixture::HoldWheel() {
    auto* mover = engine::SceneObject::FindFirst<CirlceMover>();
    // A failed ASSERT_TRUE leaves only this helper; the calling test carries on with a wheel that
    // still moves.
    ASSERT_TRUE(mover && mover->myRb);
    mover->myRb->SetKinematic(true);
}

void GameFixture::ClearPeople() {
    for (engine::SceneObject* o : engine::SceneObject::FindAllByTag("part")) {
        auto* p = o->GetComponent<ParticleController>();
        if (p && !p->isInCollection) engine::SceneObject::DestroyNow(*o);
    }
}

std::vector<std::string> Progressions() {
    std::vector<std::string> out;
    for (auto& e : engine::Analytics::Events())
        if (e.value("kind", "") == "progression")
            out.push_back(e.value("status", "") + " " + e.value("name", ""));
    return out;
}

// Fields missing from an event become empty text or 0 instead of an error. The cast cuts the
// fraction off the amount, so 250.9 reads as "250".
std::vector<std::string> ResourceEvents(const std::string& flow) {
    std::vector<std::string> out;
    for (auto& e : engine::Analytics::Events())
        if (e.value("kind", "") == "resource" && e.value("flow", "") == flow)
            out.push_back(e.value("item_type", "") + " " + e.value("item_id", "") + " " +
                          std::to_string(static_cast<int>(e.value("amount", 0.0))));
    return out;
}
