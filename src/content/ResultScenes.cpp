#include "content/ResultScenes.h"

#include <functional>
#include <vector>

#include "content/Figures.h"
#include "content/MainScene.h"
#include "content/MemberTemplate.h"
#include "game/LoadSceneScript.h"
#include "game/LoseController.h"
#include "game/LevelUI.h"
#include "game/WinController.h"
#include "platform/audio/Audio.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Template.h"
#include "platform/render/data/Render.h"
#include "platform/storage/Settings.h"
#include "platform/ui/UIRect.h"
#include "wheel/IdleAnimation.h"
#include "wheel/RandomAnimation.h"
#include "wheel/SetWiinAnimation.h"

using namespace engine;

namespace content {
namespace {

const Color kInk = Color::FromHex(0x2B2D42);

// The level's people colour (stored by the palette), or a friendly blue when there is none yet.
Color PeopleColour() {
    if (!Settings::HasKey("rColor")) return Color::FromHex(0x3A86FF);
    return {Settings::GetFloat("rColor", 0), Settings::GetFloat("gColor", 0), Settings::GetFloat("bColor", 0),
            1};
}

// A figure on the stage: where it stands (x, z), its size, and the components that give its animator
// the first trigger (added to the object that carries the animator).
struct StageFigure {
    float x, z, size;
    std::function<void(SceneObject& figure)> dress;
};

// Camera, light and the figures on a round stage.
void Stage(const std::vector<StageFigure>& figures, Color sky) {
    auto& cam = SceneObject::Create("Main Camera");
    cam.tag = "MainCamera";
    cam.transform.SetPosition({0, 2.2f, -6.5f});
    cam.transform.LookAt(Vec3(0, 1.3f, 0));
    auto& c = cam.AddComponent<Camera>();
    c.backgroundColor = sky;
    c.useFog = false;
    auto& sun = SceneObject::Create("Directional Light");
    sun.transform.SetEulerAngles({45, -25, 0});
    sun.AddComponent<Light>();
    RenderSettings::fog = false;

    auto& stage = SceneObject::Create("Stage");
    stage.transform.SetPosition({0, -0.1f, 0});
    stage.transform.SetLocalScale({3.2f, 0.2f, 3.2f});
    auto& r = stage.AddComponent<MeshRenderer>();
    r.mesh = "cylinder";
    r.material = MakeMaterial("stage", Color::FromHex(0xFFFFFF));

    for (size_t i = 0; i < figures.size(); ++i) {
        const StageFigure& f = figures[i];
        auto& holder = SceneObject::Create(i == 0 ? "Figure" : "Figure" + std::to_string(i));
        holder.transform.SetPosition({f.x, 0, f.z});
        holder.transform.SetEulerAngles({0, 180 - 12 * f.x, 0});
        holder.transform.SetLocalScale(Vec3(kFigureHeight * f.size));
        if (SceneObject* figure = Spawn(FigureTemplate(static_cast<int>(i) % kFigureModelCount),
                                        &holder.transform, holder.transform.position(),
                                        holder.transform.rotation()))
            if (auto* anim = figure->GetComponentInChildren<Animator>(true); anim && f.dress)
                f.dress(anim->object());
    }
}

// Title, an optional second line, and the continue button; `beforeLeaving` runs on its click before
// the game scene is loaded.
Text* Screen(const std::string& title, Color titleColor, const std::string& button, Color buttonColor,
             std::function<void()> beforeLeaving = nullptr) {
    auto& canvas = ui::Canvas("Canvas", 0);
    auto& t = ui::Label(canvas, "Title", {360, 250}, {680, 120}, title, 92, titleColor, true);
    t.outline = Color(0, 0, 0, 0.3f);
    auto& line = ui::Label(canvas, "Line", {360, 360}, {680, 70}, "", 48, kInk, true);

    auto& b = ui::BigButton(canvas, "ContinueButton", {360, 1100}, {420, 120}, buttonColor, button, 52);
    auto& load = b.object().AddComponent<LoadSceneScript>();
    load.auSource = &b.object().AddComponent<AudioSource>();
    load.auClip = AudioClips::Get("click");
    Ref<LoadSceneScript> script(load);
    b.onClick.Subscribe([script, beforeLeaving] {
        if (!script) return;
        if (beforeLeaving) beforeLeaving();
        script->ClickOnButtonSound();
        script->SetScene();
    });
    return &line;
}

} // namespace

void BuildWinScene(Scene&) {
    Stage({{0, 0.4f, 1, [](SceneObject& f) { f.AddComponent<IdleAnimation>().isFinish = true; }},
           {-1.5f, 1.6f, 0.8f,
            [](SceneObject& f) {
                auto& a = f.AddComponent<RandomAnimation>();
                a.myAnim = f.GetComponent<Animator>();
                a.isWin = true;
            }},
           {1.5f, 1.6f, 0.8f, [](SceneObject& f) { f.AddComponent<SetWiinAnimation>(); }}},
          Color::FromHex(0xFFE8A3));
    auto& payout = SceneObject::Create("LevelUI").AddComponent<LevelUI>();
    Ref<LevelUI> pay(payout);
    payout.txtBaseMoney = Screen("太棒了!", Color::FromHex(0xFFC93C), "继续", Color::FromHex(0x2ECC71), [pay] {
        if (pay) pay->GetBaseMoney();
    });
    SceneObject::Create("WinController").AddComponent<WinController>();
    AddFadeOverlay(true, PeopleColour());
}

void BuildLoseScene(Scene&) {
    Stage({{0, 0.4f, 1, [](SceneObject& f) { f.AddComponent<IdleAnimation>().isLose = true; }},
           {-1.5f, 1.6f, 0.8f,
            [](SceneObject& f) { f.AddComponent<RandomAnimation>().myAnim = f.GetComponent<Animator>(); }},
           {1.5f, 1.6f, 0.8f, [](SceneObject& f) { f.AddComponent<IdleAnimation>().isLose = true; }}},
          Color::FromHex(0xC9D6E8));
    Text* progress = Screen("失败了", Color::FromHex(0xFF5A5F), "重试", Color::FromHex(0x3A86FF));
    SceneObject::Create("LoseController").AddComponent<LoseController>().txtMain = progress;
    AddFadeOverlay(true, PeopleColour());
}

} // namespace content
