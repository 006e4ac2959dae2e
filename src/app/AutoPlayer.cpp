#include "app/AutoPlayer.h"

#include <algorithm>
#include <cmath>

#include "game/MainController.h"
#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Screen.h"
#include "platform/engine/Time.h"
#include "platform/input/Pointer.h"
#include "platform/physics/Collider.h"
#include "platform/services/AdMediation.h"
#include "platform/storage/Settings.h"
#include "platform/ui/UIRect.h"
#include "wheel/CircleStack.h"
#include "wheel/CirlceMover.h"
#include "wheel/FingerRaycaster.h"
#include "wheel/ParticleController.h"

using namespace engine;

namespace app {
namespace {

int LiveMembers(const CircleStack& s) {
    return static_cast<int>(std::count_if(s.myParticles.begin(), s.myParticles.end(),
                                          [](const Ref<SceneObject>& m) { return m.IsAlive(); }));
}

// A point (reference layout) where the play area itself is the front-most target.
bool PlayAreaPoint(Vec2& out) {
    auto* fr = SceneObject::FindFirst<FingerRaycaster>();
    if (!fr) return false;
    for (float y : {900.0f, 800.0f, 1000.0f, 700.0f, 600.0f, 1100.0f, 500.0f})
        for (float x : {360.0f, 300.0f, 420.0f, 200.0f, 520.0f}) {
            SceneObject* hit = PointerDispatcher::HitTest(PointerDispatcher::ReferenceToWindow({x, y}));
            if (hit && hit->transform.IsChildOf(fr->transform())) {
                out = {x, y};
                return true;
            }
        }
    return false;
}

} // namespace

void AutoPlayer::PressAt(float x, float y) {
    pointerX_ = x;
    pointerY_ = y;
    PointerDispatcher::Press(PointerDispatcher::ReferenceToWindow({x, y}));
    pressed_ = true;
}

void AutoPlayer::BeforeFrame() {
    Scene* active = Scene::Active();
    if (!active || Done()) return;
    if (active->name() != scene_) {
        scene_ = active->name();
        sceneStart_ = Time::now();
        pressed_ = false;
        clicked_ = false;
        if (scene_ == "Main") {
            started_ = reported_ = false;
            level_ = Settings::GetInt("level", 0) + 1;
            moneyAtStart_ = Settings::GetInt("money", 0);
            levelStart_ = Time::now();
            membersStart_ = membersMax_ = finishCounter_ = moneyPicked_ = 0;
            wallStart_ = std::chrono::steady_clock::now();
        } else if (scene_ == "Win" || scene_ == "Lose") {
            OnResult(scene_);
        }
    }
    if (AdMediation::IsFullscreenAdOnScreen()) {
        // An ad covers the game: wait for it, and close it as a player would once it offers to close.
        if (auto ad = AdMediation::FullscreenAd(); ad && ad->closeOffered) AdMediation::CloseAd();
        return;
    }
    if (scene_ == "Main")
        InGame();
    else if ((scene_ == "Win" || scene_ == "Lose") && !clicked_ &&
             Time::now() - sceneStart_ > 1.5) {
        // Take the result screen's way on, as a player would: press and release on the button.
        if (SceneObject* b = SceneObject::FindByName("ContinueButton")) {
            if (auto* r = b->GetComponent<UIRect>()) {
                const Vec2 c = r->ReferenceRect().center();
                PointerDispatcher::Press(PointerDispatcher::ReferenceToWindow(c));
                PointerDispatcher::Release();
                clicked_ = true;
            }
        }
    }
}

void AutoPlayer::Gather() {
    targets_.clear();
    CircleStack* stack = stack_.get();
    for (SceneObject* o : SceneObject::FindAllByTag("part")) {
        auto* p = o->GetComponent<ParticleController>();
        auto* c = o->GetComponent<Collider>();
        // Only a person whose trigger is on can be taken; companions come with it.
        if (!p || p->isInCollection || !c || !c->IsEnabled()) continue;
        if (stack && o->transform.IsChildOf(stack->transform())) continue;
        targets_.push_back({o, o->transform.position(), 1.0f + static_cast<float>(p->myChild.size()), true});
    }
    for (SceneObject* o : SceneObject::FindAllByTag("trampoline"))
        targets_.push_back({o, o->transform.position(), 2.5f, false});
    for (SceneObject* o : SceneObject::FindAllByTag("money"))
        targets_.push_back({o, o->transform.position(), 0.25f, false});
    gatheredAt_ = Time::now();
}

float AutoPlayer::ChooseX(const Vec3& w) const {
    float bestX = 0, bestScore = -1e9f;
    for (const Target& t : targets_) {
        SceneObject* o = t.object.get();
        if (!o || !o->IsActive()) continue;
        if (t.person) {
            auto* p = o->GetComponent<ParticleController>();
            if (!p || p->isInCollection) continue;
        }
        const float dz = t.position.z - w.z;
        if (dz < 1.5f || dz > 45 || std::abs(t.position.y - w.y) > 8) continue;
        const float x = std::clamp(t.position.x, -4.0f, 4.0f);
        // The wheel crosses the track in about half a second: further targets are reachable anywhere.
        if (std::abs(x - w.x) > dz + 1.0f) continue;
        const float score = t.value - dz / 12.0f;
        if (score > bestScore) {
            bestScore = score;
            bestX = x;
        }
    }
    return bestX;
}

void AutoPlayer::InGame() {
    if (!mover_ || !stack_ || !cntrl_) {
        mover_ = SceneObject::FindFirst<CirlceMover>();
        stack_ = SceneObject::FindFirst<CircleStack>();
        cntrl_ = SceneObject::FindFirst<MainController>();
    }
    CirlceMover* mover = mover_.get();
    CircleStack* stack = stack_.get();
    MainController* cntrl = cntrl_.get();
    if (!mover || !stack || !cntrl) return;
    const double t = Time::now() - levelStart_;
    if (t > kLevelTimeLimit && !stuck_) {
        LogError("autoplay: level " + std::to_string(level_) + " did not end within " +
                 std::to_string(static_cast<int>(kLevelTimeLimit)) + " s");
        stuck_ = true;
        played_ = levels_;
        return;
    }
    if (started_) {
        const int n = LiveMembers(*stack);
        membersMax_ = std::max(membersMax_, n);
        finishCounter_ = stack->finishCounter;
        moneyPicked_ = mover->moneyLevelIncome;
    }
    if (!started_) {
        if (t < 0.5) return;
        Vec2 p;
        if (!PlayAreaPoint(p)) return;
        membersStart_ = membersMax_ = LiveMembers(*stack);
        PressAt(p.x, p.y);
        started_ = true;
        return;
    }
    if (!cntrl->isGame) return;

    if (gatheredAt_ < levelStart_ || Time::now() - gatheredAt_ > 0.5) Gather();
    const float targetX = ChooseX(mover->transform().position());
    const float diff = targetX - mover->lastTargetPos;
    // A move of more than 2 pixels sets the steering; 1 pixel stops it.
    float dx = std::abs(diff) < 0.3f ? (pointerX_ > 360 ? -1.0f : 1.0f) : (diff > 0 ? 3.0f : -3.0f);
    if (!pressed_ || pointerX_ + dx < 20 || pointerX_ + dx > 700) {
        if (pressed_) PointerDispatcher::Release();
        Vec2 p;
        if (!PlayAreaPoint(p)) return;
        PressAt(p.x, p.y);
        return;
    }
    pointerX_ += dx;
    PointerDispatcher::Move(PointerDispatcher::ReferenceToWindow({pointerX_, pointerY_}));
}

void AutoPlayer::OnResult(const std::string& scene) {
    if (reported_) return;
    reported_ = true;
    const bool win = scene == "Win";
    if (pressed_) PointerDispatcher::Release();
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart_).count();
    const float income = Settings::GetFloat("income", 0);
    const float multiplier = win ? Settings::GetFloat("moneyMultiplier", 0) : 0.0f;
    std::fprintf(out_,
                 "{\"level\": %d, \"result\": \"%s\", \"members_start\": %d, \"members_max\": %d, "
                 "\"finish_counter\": %d, \"money_picked\": %d, \"income\": %.2f, \"multiplier\": %.2f, "
                 "\"game_seconds\": %.2f, \"wall_seconds\": %.3f, \"money\": %d}\n",
                 level_, win ? "win" : "lose", membersStart_, membersMax_, finishCounter_, moneyPicked_,
                 income, multiplier, Time::now() - levelStart_, wall, moneyAtStart_);
    std::fflush(out_);
    ++played_;
    if (win) ++wins_;
}

} // namespace app
