#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TextureFamilies.h"
#include "data/Quaternion.h"
#include "render/StereoPair.h"
#include "render/Tex3DFragShaderRenderer.h"
#include "render/Tex3DPixelMapRenderer.h"
#include "render/Tex3DPlainRenderer.h"
#include "support/VolumeScenes.h"

namespace {
struct Scene : TOffscreenScene<Scene, CTex3DRenderer> {
    // Window rows and columns of a model point seen face-on.
    int Column(float x) const { return int(32 + x * Scale()); }
    int Row(float y) const { return int(32 - y * Scale()); }
    // Pixels per model unit at the volume's centre: 1.75 diagonals away at
    // 30 degrees over 64 pixels.
    float Scale() const { return float(32.0 / (std::tan(15 * std::acos(-1.0) / 180) * 1.75 * renderer->m_fRadius)); }
};

// The 3D texture's texels as the GL holds them (one byte each for
// intensity, four for RGBA), of the texture bound on the active unit.
std::vector<std::uint8_t> Texels(const CTex3DRenderer& r, GLenum format, GLenum type)
{
    const int channels = format == GL_RGBA ? 4 : 1, bytes = type == GL_UNSIGNED_SHORT ? 2 : 1;
    std::vector<std::uint8_t> out(std::size_t(r.m_nTexWidth) * r.m_nTexHeight * r.m_nTexDepth * channels * bytes);
    Gl().PixelStorei(GL_PACK_ALIGNMENT, 1);
    Gl().BindTexture(GL_TEXTURE_3D, r.m_nTexture3D);
    Gl().GetTexImage(GL_TEXTURE_3D, 0, format, type, out.data());
    return out;
}
} // namespace

// The multi-planar planes show the raw intensity, the fragment shader
// switched off: turning each axis toward the viewer shows its plane's value
// whatever colour the table gives it.
TEST(Tex3DRendererGl, MprPlanesShowTheIntensity)
{
    // The point (-3, 3, -5) is voxel (5, 4, 3): each plane shows the ramp's
    // value there.
    const int voxel[3] = {5, 4, 3};
    for (const PlaneAxis& a : kPlaneAxes) {
        auto volume = AxisRamp(a.axis);
        auto s = Scene::Make<CTex3DFragShaderRenderer>(volume.get());
        s->SetTable([](int) { return kRed; });
        s->Frame();
        volume->SetEntryPoint({5.5f - 8, 8 - 4.5f, 3.5f - 8}, -1, -1, -1);
        volume->m_qOrientation = a.FaceOn();
        s->renderer->m_nRenderMode = kRenderMpr;
        s->renderer->OnModeChanged();
        s->Frame();
        // Off the middle, clear of the two planes seen edge-on.
        const int value = AxisRampValue(a.axis, voxel);
        ExpectNear(s->At(kMiddle + 6, kMiddle + 6), {value, value, value, 0}, 2, a.why);
        s->renderer->m_nRenderMode = kRenderNormal;
        s->Frame();
        ExpectNear(s->At(kMiddle + 6, kMiddle + 6), {255, 0, 0, 0}, 2, std::string(a.why) + ": the shader colours");
    }
}

// A volume that is not a cube (32 x 8 x 32, its texture as flat) is drawn
// at its own size: the edges of its 8-voxel height lie 4 units above and
// below the centre, also when it is turned to show its depth.
TEST(Tex3DRendererGl, FlatVolumesKeepTheirShape)
{
    auto volume = MakeVolume(32, 8, 32, 8, [](int, int y, int) { return y < 4 ? 200 : 100; });
    struct Case {
        float turn;
        const char* why;
    };
    for (Case c : {Case{0, "face-on"}, Case{90, "turned a quarter about y"}}) {
        volume->m_qOrientation = AxisAngleToQuat(CVector3(0, 1, 0), c.turn * kDegToRad);
        auto s = Scene::Make<CTex3DPlainRenderer>(volume.get());
        s->Frame();
        // Voxel rows 0..3 are the upper half of the world (y runs the other
        // way), 4..7 the lower; outside y = +-4 nothing.
        const int x = kMiddle;
        EXPECT_GT(s->At(x, s->Row(3.0f)).r, 150) << c.why << ": inside the upper half";
        EXPECT_GT(s->At(x, s->Row(-3.0f)).r, 60) << c.why << ": inside the lower half";
        EXPECT_LT(s->At(x, s->Row(-3.0f)).r, 140) << c.why << ": the lower half is darker";
        // Clear of the near face, which the perspective shows 1.25 times
        // as large, and of the filtered fringe beyond it.
        EXPECT_EQ(s->At(x, s->Row(6.5f)).r, 0) << c.why << ": above the volume";
        EXPECT_EQ(s->At(x, s->Row(-6.5f)).r, 0) << c.why << ": below it";
        // Across, the volume is 32 units wide either way.
        EXPECT_GT(s->At(s->Column(14.0f), kMiddle - 2).r, 150) << c.why << ": near the right edge";
    }
}

// The texture holds the volume centred and flipped as the staging put it,
// 16 bits kept or rescaled.
TEST(Tex3DRendererGl, TextureHoldsTheCentredVolume)
{
    const int dx = 3, dy = 5, dz = 2; // pads to 4 x 8 x 2, offsets 0, 1, 0
    DrawEachStaging<Scene, CTex3DPlainRenderer>(dx, dy, dz, [&](const Staging& c, const Scene& s) {
        const auto img = Texels(*s.renderer, GL_RED, c.Type());
        for (int slice = 0; slice < 2; ++slice)
            for (int row = 0; row < 8; ++row)
                for (int col = 0; col < 4; ++col) {
                    const int x = col, y = 8 - 1 - 1 - row, z = slice;
                    const bool inside = x < dx && y >= 0 && y < dy;
                    const int want = inside ? c.Texel(x, y, z) : 0;
                    const std::size_t i = std::size_t(col + (slice * 8 + row) * 4);
                    ASSERT_EQ(c.Read(img, i), want) << c.why << " texel " << col << "," << row << "," << slice;
                }
    });
}

// With an alpha column of all 0 the pixel maps upload a texture whose
// alpha is 0 everywhere, and nothing is drawn.
TEST(Tex3DRendererGl, ZeroAlphaColumnGivesClearTexels)
{
    auto volume = TwoHalves();
    auto s = Scene::Make<CTex3DPixelMapRenderer>(volume.get());
    s->SetTable([](int i) { return std::uint32_t(i) << 24 | std::uint32_t(255 - i) << 8; });
    s->Frame();
    const auto texels = Texels(*s->renderer, GL_RGBA, GL_UNSIGNED_BYTE);
    int red = 0;
    for (std::size_t i = 0; i < texels.size(); i += 4) {
        ASSERT_EQ(texels[i + 3], 0) << "texel " << i / 4;
        red += texels[i] > 0;
    }
    EXPECT_GT(red, 1000) << "the colour channels are there";
    for (int y = 0; y < 64; y += 7)
        for (int x = 0; x < 64; x += 7)
            ASSERT_EQ(s->At(x, y).r, 0) << x << "," << y;
}

// The line overlays (the multi-planar frames, the cut-plane box and the
// trajectory) are drawn untextured from the first frame on, although the
// build of that frame left 3D texturing on: frame 1 shows as many of their
// pixels as frame 2. The volume is empty, so no slice covers them.
TEST(Tex3DRendererGl, LineOverlaysOnTheFirstFrame)
{
    struct Overlay {
        int mode;
        bool trajectory;
        const char* why;
    };
    const Overlay overlays[] = {
        {kRenderMpr, false, "multi-planar frames"},
        {kRenderCutPlanes, false, "cut-plane box"},
        {kRenderNormal, true, "trajectory"},
    };
    struct Case {
        const char* what;
        std::function<std::unique_ptr<Scene>(CModel*)> make;
    };
    const Case cases[] = {
        {"plain", Scene::Make<CTex3DPlainRenderer>},
        {"pixel maps", Scene::Make<CTex3DPixelMapRenderer>},
        {"ATI fragment shader", Scene::Make<CTex3DFragShaderRenderer>},
    };
    // Blue lines, or the yellow trajectory.
    auto lines = [](const Scene& s, bool yellow) {
        int n = 0;
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x) {
                const Rgba c = s.At(x, y);
                n += yellow ? c.r > 100 && c.g > 100 && c.b < 60 : c.b > 100 && c.r < 60 && c.g < 60;
            }
        return n;
    };
    for (const Case& c : cases)
        for (const Overlay& o : overlays) {
            auto volume = MakeVolume(16, 16, 16, 8, [](int, int, int) { return 0; });
            volume->SetEntryPoint({0, 0, 0}, -1, -1, -1);
            volume->m_bShowTrajectory = o.trajectory;
            volume->m_qOrientation = AxisAngleToQuat(CVector3(0.3f, 1, 0.2f), 30 * kDegToRad);
            auto s = c.make(volume.get());
            s->SetTable(Identity);
            s->renderer->m_nRenderMode = o.mode;
            s->renderer->OnModeChanged();
            const std::string why = std::string(c.what) + ", " + o.why;
            s->Frame();
            const int first = lines(*s, o.trajectory);
            s->Frame();
            const int second = lines(*s, o.trajectory);
            EXPECT_GT(second, 20) << why;
            EXPECT_EQ(first, second) << why;
        }
}

// Zoomed in, the slices narrowed to the frustum still cover it at every
// depth, in every mode that slices the volume, flat or curved, in the view
// and in each eye of the stereo window: the frame is the one the slices
// drawn whole give. The volume is a long box seen end-on whose only voxels
// form a wall at one end. At the far end only slices beyond mid depth show
// anything, where the frustum is wider than where it was measured; at the
// near end only the nearer slices, which an eye whose frustum lies wholly
// beside its axis sees nearer the axis than the farthest. Zoomed in, the
// wall fills the view. The tables make the frame independent of where the
// samples fall: the normal and cut-plane views see one grey, opaque
// wherever a voxel is, and MIP the wall's value, which its inside holds.
TEST(Tex3DRendererGl, ZoomedSlicesCoverTheFrustumAtEveryDepth)
{
    // 16 x 16 x 128 voxels, the wall 8 thick: the far one's near face lies
    // 1.25 times as deep as mid depth.
    struct Wall {
        int z0, z1;
        const char* why;
    };
    const Wall walls[] = {{0, 8, "far wall"}, {120, 128, "near wall"}};
    struct Mode {
        int mode;
        std::uint32_t (*table)(int);
        const char* why;
    };
    const auto opaqueGrey = [](int i) { return i > 0 ? 0xC8C8C8FFu : 0xC8C8C800u; };
    const Mode modes[] = {
        {kRenderNormal, opaqueGrey, "normal"},
        {kRenderMip, Identity, "MIP"},
        {kRenderCutPlanes, opaqueGrey, "cut planes"},
    };
    struct Zoom {
        int wheel;
        int lit; // pixels that show the wall, at the least
        const char* why;
    };
    // At the start the far wall is some 6 pixels across; 140 steps in, at 2
    // degrees, it fills the view and half the stereo window or more; 148
    // steps in, at 0.4 degrees, the eyes' frustums lie beside their axes.
    const Zoom zooms[] = {{0, 30, "unzoomed"}, {140, 64 * 64, "zoomed in"}, {148, 64 * 64, "zoomed in farther"}};
    // The stereo window draws each eye through a frustum off the eye's axis
    // and of its own aspect: in a window twice as wide as the view, side by
    // side each eye is as wide as the view, the anaglyph twice as wide.
    struct View {
        int method; // kView: the view itself
        const char* why;
    };
    constexpr int kView = -1;
    const View views[] = {{kView, "view"}, {kStereoDualViewports, "side by side"}, {kStereoAnaglyph, "anaglyph"}};
    SliceOptions options;
    for (const Wall& w : walls) {
        auto volume = MakeVolume(16, 16, 128, 8, [&](int, int, int z) { return z >= w.z0 && z < w.z1 ? 200 : 0; });
        for (bool quads : {true, false}) {
            options.s.m_bUseQuads = quads;
            auto s = Scene::Make<CTex3DFragShaderRenderer>(volume.get());
            s->Frame();
            CTex3DRenderer& r = *s->renderer;
            // The stereo window, and the pair as it draws it when it opens.
            COffscreenSurface window(128, 64);
            auto draw = [&](const View& v) {
                if (v.method == kView) {
                    s->Frame();
                    return s->pixels;
                }
                const StereoDistances d = StereoBaseDistances(r.m_dNear, 1.5f);
                StereoGeometry g;
                EXPECT_TRUE(ComputeStereoGeometry({&r.m_CameraLookAt, r.m_dFovY, r.m_dNear, r.m_dFar},
                                                  window.Width(), window.Height(), v.method, d.focal, d.separation,
                                                  g));
                StereoPairRequest request;
                request.geometry = &g;
                request.method = v.method;
                request.glasses = kGlassesRedCyan;
                RenderStereoPair(&r, &window, request);
                std::vector<GLubyte> pixels(std::size_t(window.Width()) * window.Height() * 4);
                Gl().ReadPixels(0, 0, window.Width(), window.Height(), GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
                return pixels;
            };
            for (const Mode& m : modes)
                for (const Zoom& z : zooms)
                    for (const View& v : views) {
                        const std::string why = std::string(w.why) + ", " + (quads ? "quads, " : "shells, ") + m.why +
                                                ", " + z.why + ", " + v.why;
                        s->SetTable(m.table);
                        r.m_nRenderMode = m.mode;
                        r.OnModeChanged();
                        r.Zoom(z.wheel);
                        const std::vector<GLubyte> narrowed = draw(v);
                        // A frustum wider than the volume leaves the slices whole.
                        r.m_dFrustumWidth = r.m_dFrustumHeight = 10.0 * r.m_fRadius;
                        const std::vector<GLubyte> whole = draw(v);
                        int lit = 0;
                        for (std::size_t i = 0; i < whole.size(); i += 4)
                            lit += std::abs(whole[i] - 200) <= 2;
                        EXPECT_GE(lit, z.lit) << why << ": the wall seen";
                        const PixelDiff diff = ComparePixels(narrowed, whole, 2);
                        EXPECT_EQ(diff.differing, 0) << why << ": " << diff;
                    }
        }
    }
}
