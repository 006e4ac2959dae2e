#include "content/MemberTemplate.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "content/FigureAnimation.h"
#include "content/Figures.h"
#include "content/LevelMaterials.h"
#include "platform/audio/Audio.h"
#include "platform/engine/Engine.h"
#include "platform/engine/SceneObject.h"
#include "platform/physics/BoxCollider.h"
#include "platform/render/data/Render.h"
#include "wheel/ParticleController.h"
#include "wheel/Punch.h"

namespace content {
namespace {

std::string FigureName(int model) {
    return "MemberFigure" + std::to_string(model);
}

// Every model's clothes wear the people material, which the palette recolours at each level start.
void RegisterFigures() {
    for (int m = 0; m < kFigureModelCount; ++m)
        engine::Templates::Register(FigureName(m), [m](engine::SceneObject& root) {
            BuildFigure(root, m, GetLevelMaterials().human);
        });
}

// Bones of the up pose and their turn (Euler degrees): the spine straight (the ring layout bends it),
// the arms stretched out over the head toward the next person on the ring, slightly apart, the
// forearms straight, so the people hold on to each other.
const std::vector<std::pair<const char*, engine::Vec3>>& UpPoseBones() {
    static const std::vector<std::pair<const char*, engine::Vec3>> bones = {
        {"spine.001", {0, 0, 0}}, {"upper_arm.L", {0, 0, -160}}, {"upper_arm.R", {0, 0, 160}},
        {"forearm.L", {0, 0, 0}}, {"forearm.R", {0, 0, 0}},
    };
    return bones;
}

// Levels of detail for a person's animated figure, by its distance from the camera: near, every frame;
// further, every second frame; beyond the fog's start, it holds its pose. Their movements would not
// show at that size in the haze, and animating the dozens of people waiting along the track was most
// of a frame's work. The distance is looked at every few frames, each person on its own beat. The
// still figure of the up pose has no animator, so its animation component is switched off for good.
class FigureLod : public engine::Component {
public:
    static constexpr bool kUpdatesOnlyWhenDrawn = true; // see FigureAnimation
    void Update() override {
        if (!engine::Engine::Get().render) return; // headless: figures do not animate at all
        // At half rate the animation is switched on every second frame (it ticks after this).
        if (halfRate_ && figure_) figure_->SetEnabled(!figure_->IsEnabled());
        if (--wait_ > 0) return;
        wait_ = kEvery;
        halfRate_ = false;
        if (!bound_ && !Bind()) return;
        if (!figure_ || !person_ || !person_->myDownPose || !person_->myDownPose->IsActiveSelf()) return;
        if (!camera_) {
            engine::Camera* main = engine::Camera::Main();
            if (!main) return;
            camera_ = &main->object();
        }
        const engine::Vec3 d = transform().position() - camera_->transform.position();
        const float d2 = glm::dot(d, d);
        halfRate_ = d2 >= kEveryFrameWithin * kEveryFrameWithin && d2 < kAnimateWithin * kAnimateWithin;
        const bool on = d2 < kAnimateWithin * kAnimateWithin;
        if (figure_->IsEnabled() != on) figure_->SetEnabled(on);
    }

    // From the camera (which follows about 18 behind the wheel).
    static constexpr float kEveryFrameWithin = 35.0f;
    static constexpr float kAnimateWithin = 60.0f; // about the fog's start ahead of the wheel
    static constexpr int kEvery = 12;

private:
    bool Bind() {
        person_ = GetComponent<ParticleController>();
        if (!person_ || !person_->myDownPose) return false;
        figure_ = person_->myDownPose->GetComponentInChildren<FigureAnimation>(true);
        if (person_->angleParent)
            if (auto* still = person_->angleParent->GetComponentInChildren<FigureAnimation>(true))
                still->SetEnabled(false);
        bound_ = true;
        return true;
    }

    static inline engine::Ref<engine::SceneObject> camera_; // shared by every person of the scene
    static inline int beat_ = 0;
    engine::Ref<ParticleController> person_;
    engine::Ref<FigureAnimation> figure_;
    bool bound_ = false;
    bool halfRate_ = false;
    int wait_ = 1 + beat_++ % kEvery;
};

void BuildMember(engine::SceneObject& root) {
    using namespace engine;
    root.tag = "part";

    auto& up = SceneObject::Create("UpPose", root);
    auto& angle = SceneObject::Create("AngleParent", up);
    angle.transform.SetLocalPosition({0, -kFigureHeight * 0.5f, 0});
    angle.transform.SetLocalScale(Vec3(kFigureHeight));

    auto& down = SceneObject::Create("DownPose", root);
    down.transform.SetLocalPosition({0, -kStandHeight, 0});
    down.transform.SetLocalScale(Vec3(kFigureHeight));

    auto& skeleton = SceneObject::Create("Skeleton", root);
    skeleton.SetActive(false);

    auto& person = root.AddComponent<ParticleController>();
    person.angleParent = &angle;
    person.myMiddleObject = &angle;
    person.myUpPose = &up;
    person.myDownPose = &down;
    for (auto& [name, euler] : UpPoseBones()) {
        auto& bone = SceneObject::Create(name, skeleton);
        bone.transform.SetLocalEulerAngles(euler);
        person.objectsForTransform.emplace_back(bone);
    }
    for (int m = 0; m < kFigureModelCount; ++m)
        person.pplsList.push_back(FigureTemplate(m));

    auto& voice = root.AddComponent<AudioSource>();
    voice.clip = AudioClips::Get("person");
    voice.volume = 0.6f;

    // Catches the wheel while the person waits on the track (disabled once it joins the ring).
    auto& box = root.AddComponent<BoxCollider>();
    box.SetTrigger(true);
    box.SetSize({0.9f, kFigureHeight, 0.9f});
    box.SetCenter({0, -kStandHeight + kFigureHeight * 0.5f, 0});

    root.AddComponent<FigureLod>();
    // Woken on the track during the run, the person grows out of the haze rather than appearing.
    root.AddComponent<Emerge>();
}

} // namespace

engine::TemplateRef RegisterMemberTemplate() {
    RegisterFigures();
    return engine::Templates::Register(kMemberTemplateName, BuildMember);
}

engine::TemplateRef MemberTemplate() {
    if (!engine::Templates::Has(kMemberTemplateName)) return RegisterMemberTemplate();
    return engine::Templates::Get(kMemberTemplateName);
}

engine::TemplateRef FigureTemplate(int model) {
    if (!engine::Templates::Has(FigureName(0))) RegisterFigures();
    return engine::Templates::Get(FigureName(std::clamp(model, 0, kFigureModelCount - 1)));
}

} // namespace content
