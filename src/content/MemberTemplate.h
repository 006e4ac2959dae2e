#pragma once
// The person template ("Member"): one person of the game, standing on the track or riding the ring.
//
//   Member (tag "part"; ParticleController, AudioSource with the person's own sound, trigger box, and
//           levels of detail for the animation: from 35 units from the camera it moves every second
//           frame, from 60 it holds its pose)
//     UpPose      > AngleParent > the still figure copy (made on enable), lying centred on the root
//     DownPose    > the animated figure copy (made on enable), feet kStandHeight below the root
//     Skeleton    (inactive) the reference skeleton of the up pose: arms out, holding the ring
//
// A person stands on the floor when its root is kStandHeight above the floor, the height of the
// ring's centre in the start formation, so members standing in the formation and people waiting on
// the track look alike. Figures are the figure models 0 .. kFigureModelCount - 1 (templates
// "MemberFigure0" ...), scaled to kFigureHeight.
#include <string>

#include "platform/engine/Template.h"

namespace content {

inline constexpr const char* kMemberTemplateName = "Member";
inline constexpr float kStandHeight = 1.15f;
inline constexpr float kFigureHeight = 1.8f;

// Registers the person template and the figure models it uses; returns the person template.
engine::TemplateRef RegisterMemberTemplate();
// The registered person template (registering it on first use).
engine::TemplateRef MemberTemplate();
// The template of figure model `model` (registering the set on first use).
engine::TemplateRef FigureTemplate(int model);

} // namespace content
