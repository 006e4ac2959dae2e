// Shadows in the game scene, read back from an off-screen frame: the ring standing on the track at
// the start casts a shadow onto the track around its feet, at both qualities, and shadows only ever
// darken. Skipped when no GL context can be made.
#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>

#include "content/MemberTemplate.h"
#include "game/SettingsKeys.h"
#include "platform/present/Presenter.h"
#include "platform/render/data/Render.h"
#include "platform/render/gl/Gl.h"
#include "platform/render/gl/Renderer.h"
#include "platform/storage/Settings.h"
#include "support/GameFixture.h"
#include "wheel/CircleStack.h"
#include "wheel/ParticleController.h"

using namespace engine;

namespace {

constexpr int kW = 360, kH = 640;

struct Frame {
    std::vector<unsigned char> rgba; // bottom row first, as GL reads it
    int Luma(int x, int y) const {
        const size_t i = (static_cast<size_t>(y) * kW + x) * 4;
        return (rgba[i] * 3 + rgba[i + 1] * 6 + rgba[i + 2]) / 10;
    }
};

class ShadowTest : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        present::WindowOptions o;
        o.width = 64;
        o.height = 64;
        o.virtualClock = true;
        if (!presenter.Open(o)) GTEST_SKIP() << "no display for a GL context";
        ASSERT_TRUE(renderer.Init());
        glGenFramebuffers(1, &fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glGenRenderbuffers(2, buffers);
        glBindRenderbuffer(GL_RENDERBUFFER, buffers[0]);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, kW, kH);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, buffers[0]);
        glBindRenderbuffer(GL_RENDERBUFFER, buffers[1]);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, kW, kH);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, buffers[1]);
        ASSERT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }
    void TearDown() override {
        if (presenter.isOpen()) {
            renderer.Shutdown();
            glDeleteFramebuffers(1, &fbo);
            glDeleteRenderbuffers(2, buffers);
        }
        presenter.Close();
        GameFixture::TearDown();
        RenderSettings::Reset();
    }

    Frame Draw(ShadowQuality quality) {
        RenderSettings::shadows = quality;
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        renderer.Render(kW, kH);
        Frame f;
        f.rgba.resize(static_cast<size_t>(kW) * kH * 4);
        glReadBuffer(GL_COLOR_ATTACHMENT0);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, kW, kH, GL_RGBA, GL_UNSIGNED_BYTE, f.rgba.data());
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        return f;
    }

    // Where a world point lands in the frame (x right, y up from the bottom row), as the renderer
    // projects it for the main camera (the world is straight at the start).
    static Vec2 Project(const Vec3& p) {
        const Camera* cam = Camera::Main();
        const Mat4 world = glm::translate(Mat4(1.0f), cam->transform().position()) *
                           glm::mat4_cast(cam->transform().rotation());
        const Mat4 view = glm::scale(Mat4(1.0f), Vec3(1, 1, -1)) * glm::inverse(world);
        const Mat4 proj =
            glm::perspective(glm::radians(cam->fieldOfView), float(kW) / kH, cam->nearPlane, cam->farPlane);
        const Vec4 c = proj * view * Vec4(p, 1);
        return {(c.x / c.w * 0.5f + 0.5f) * kW, (c.y / c.w * 0.5f + 0.5f) * kH};
    }

    present::Presenter presenter;
    render::Renderer renderer;
    GLuint fbo = 0, buffers[2] = {0, 0};
};

TEST_F(ShadowTest, TheRingCastsAShadowOnTheTrackUnderItAtBothQualities) {
    Settings::SetInt(keys::kUpUnitsLevel, 5); // six members stand in the start formation
    Launch();
    Frames(30);
    auto& ring = Get<CircleStack>();
    ASSERT_EQ(ring.myParticles.size(), 6u);
    // The formation's feet on the track, and a box of track around them (2 units beyond it all round).
    float x0 = 1e9f, x1 = -1e9f, z0 = 1e9f, z1 = -1e9f, ground = 0;
    for (auto& m : ring.myParticles) {
        const Vec3 p = m->transform.position();
        x0 = std::min(x0, p.x), x1 = std::max(x1, p.x), z0 = std::min(z0, p.z), z1 = std::max(z1, p.z);
        ground = p.y - content::kStandHeight;
    }
    const Vec2 a = Project({x0 - 2, ground, z0 - 2}), b = Project({x1 + 2, ground, z1 + 3});
    const int bx0 = std::clamp(int(std::min(a.x, b.x)), 0, kW - 1),
              bx1 = std::clamp(int(std::max(a.x, b.x)), 0, kW - 1);
    const int by0 = std::clamp(int(std::min(a.y, b.y)), 0, kH - 1),
              by1 = std::clamp(int(std::max(a.y, b.y)), 0, kH - 1);
    ASSERT_GT(bx1 - bx0, 20);
    ASSERT_GT(by1 - by0, 10);
    // The track's own colour, on the track well to the side of the ring.
    const Frame plain = Draw(ShadowQuality::Off);
    const Vec2 side = Project({x1 + 3.5f, ground, (z0 + z1) * 0.5f});
    const int trackLuma = plain.Luma(int(side.x), int(side.y));
    EXPECT_GT(renderer.stats().triangles, 0);
    EXPECT_EQ(renderer.stats().shadowTriangles, 0) << "no shadow map without shadows";

    for (ShadowQuality q : {ShadowQuality::High, ShadowQuality::Low}) {
        SCOPED_TRACE(q == ShadowQuality::High ? "high" : "low");
        const Frame shaded = Draw(q);
        EXPECT_GT(renderer.stats().shadowTriangles, 0) << "the figures' triangles go into the map";
        int darkerOnTrack = 0, brighter = 0;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                const int before = plain.Luma(x, y), after = shaded.Luma(x, y);
                brighter += after > before + 2;
                const bool inBox = x >= bx0 && x <= bx1 && y >= by0 && y <= by1;
                // A track pixel (its colour without shadows is the track's) that the shadow darkens.
                if (inBox && std::abs(before - trackLuma) <= 6 && after < before - 12) ++darkerOnTrack;
            }
        EXPECT_EQ(brighter, 0) << "a shadow never brightens";
        EXPECT_GT(darkerOnTrack, 60) << "the track under the ring is shaded";
    }
}

} // namespace
