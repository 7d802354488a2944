/*
 * Exercises the transfer function that a mesh renderer creates for a volume: four point lists are
 * turned by BuildChannel into columns of a shared 256-entry RGBA table. The tests cover the
 * editing calls (AddPoint, MovePoint, FindPoint), the presets that read the attached volume's
 * histogram, and the .tfn save and load path. TfnBytes builds the .tfn byte images that Save must
 * produce and Load must accept or reject. Each test builds its own fixture, so no table or point
 * list is shared between cases.
 */
#include <cstdint>
#include <cstring>
#include <functional>

#include <gtest/gtest.h>

#include "data/Histogram.h"
#include "data/Mesh.h"
#include "data/Volume.h"
#include "support/FaultInjection.h"
#include "render/MeshRenderer.h"
#include "render/TransferFunction.h"
#include "support/TempDir.h"

namespace {
using Points = std::vector<TfPoint>;

// A renderer made for a volume owns the transfer function and its table.
struct TfFixture {
    // Members initialise in declaration order, so the volume must come before the renderer that is
    // given its address. The volume has 64 voxels.
    CVolume volume{4, 4, 4, 8};
    // The fixture reaches m_pTransferFunction through the renderer, so a volume is required here.
    // The next test shows that a mesh or null model leaves that pointer null.
    CMeshRenderer renderer{&volume, nullptr, 10, 10};
    // Bound only after the renderer exists. It stays valid as long as this fixture lives.
    CTransferFunction& tf = *renderer.m_pTransferFunction;

    // The table interleaves four channels per index, so channel c of index i sits at 4*i+c. For
    // example, alpha of index 2 is element 11.
    int Entry(int channel, int i) const { return (*renderer.m_pRgbaTable)[4 * i + channel]; }
    // Gathers one channel's 256 entries in index order so whole columns can be compared at once.
    std::vector<int> Column(int channel) const
    {
        std::vector<int> c;
        for (int i = 0; i < 256; ++i)
            c.push_back(Entry(channel, i));
        return c;
    }
};

// The column a straight ramp from (0,0) to (255,255) must produce.
std::vector<int> Identity()
{
    std::vector<int> v(256);
    for (int i = 0; i < 256; ++i)
        v[i] = i;
    return v;
}

// Copies the value's bytes in host order, so the expected files match what this machine writes and
// reads.
std::string Int32(std::int32_t v)
{
    std::string s(4, '\0');
    std::memcpy(s.data(), &v, 4);
    return s;
}

// A .tfn image: flag, then per channel a count and the pairs given.
std::string TfnBytes(char flag, const std::vector<std::vector<std::int32_t>>& channels)
{
    // The count is pairs, not values: {0,0,255,255} gives count 2 and 20 bytes. Four such channels
    // after the flag make an 81-byte file.
    std::string s(1, flag);
    for (const auto& c : channels) {
        s += Int32(std::int32_t(c.size() / 2));
        for (std::int32_t v : c)
            s += Int32(v);
    }
    return s;
}
} // namespace

// A fresh object has spline mode on, channel 0 current and the channels linked. Every channel
// holds a three-point ramp whose column is the identity.
TEST(CTransferFunction, FreshObjectIsTheIdentityInEveryColumn)
{
    TfFixture f;
    EXPECT_EQ(f.tf.m_bSpline, 1);
    EXPECT_EQ(f.tf.m_nCurrent, 0);
    EXPECT_TRUE(f.tf.m_bLinked);
    for (int c = 0; c < 4; ++c) {
        EXPECT_EQ(f.tf.m_aPoints[c], (Points{{0, 0}, {127, 127}, {255, 255}}));
        EXPECT_EQ(f.Column(c), Identity()) << "column " << c;
    }
}

// Only a volume gets a transfer function. The palette is still set up, as three bytes per index.
TEST(CTransferFunction, RendererWithoutAVolumeHasNone)
{
    CMesh mesh;
    CMeshRenderer withMesh(&mesh, nullptr, 10, 10);
    CMeshRenderer empty(nullptr, nullptr, 10, 10);
    EXPECT_EQ(withMesh.m_pTransferFunction, nullptr);
    EXPECT_EQ(empty.m_pTransferFunction, nullptr);
    // The palette starts as a grey ramp.
    for (int i : {0, 1, 128, 255})
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ((*empty.m_pBgrPalette)[3 * i + c], i);
}

// Unlinking and selecting channel 3 keeps the build confined to the alpha column. This lets the
// linear path be checked alone.
TEST(CTransferFunction, LinearColumnsTruncate)
{
    TfFixture f;
    f.tf.m_bSpline = 0;
    f.tf.m_bLinked = false;
    f.tf.m_nCurrent = 3;
    f.tf.m_aPoints[3] = {{0, 0}, {255, 255}};
    f.tf.BuildChannel(3, true);
    EXPECT_EQ(f.Column(3), Identity());

    // Slope 2/3 is not exact in single precision: 0, 0.67, 1.33, 2 truncate
    // to 0, 0, 1, 2 where rounding would give 0, 1, 1, 2.
    f.tf.m_aPoints[3] = {{0, 0}, {3, 2}, {255, 255}};
    f.tf.BuildChannel(3, true);
    const std::vector<int> column = f.Column(3);
    EXPECT_EQ(std::vector<int>(column.begin(), column.begin() + 4), (std::vector<int>{0, 0, 1, 2}));
    // The last point must still map exactly, so truncation does not lose the top of the range.
    EXPECT_EQ(f.Entry(3, 255), 255);
}

// Each refused x must return kNoPoint and leave the list exactly as it was. 256 lies past the last
// point at 255.
TEST(CTransferFunction, AddPointRefusesExistingAndOutOfRangeX)
{
    TfFixture f;
    f.tf.m_nCurrent = 3;
    const Points before = f.tf.m_aPoints[3];
    struct Case {
        int x;
        TfPosition want;
        const char* why;
    };
    for (Case c : {Case{127, kNoPoint, "existing x"}, Case{256, kNoPoint, "beyond the last point"},
                   Case{400, kNoPoint, "far beyond"}}) {
        EXPECT_EQ(f.tf.AddPoint(c.x, 10), c.want) << c.why;
        EXPECT_EQ(f.tf.m_aPoints[3], before) << c.why;
    }
    // 50 falls between x 0 and x 127, so it is inserted at index 1 and that index is returned. The
    // column is rebuilt at once: entry 50 lies near the new point's y of 200.
    EXPECT_EQ(f.tf.AddPoint(50, 200), 1);
    EXPECT_EQ(f.tf.m_aPoints[3], (Points{{0, 0}, {50, 200}, {127, 127}, {255, 255}}));
    EXPECT_GT(f.Entry(3, 50), 150);
}

// MovePoint writes the clamped coordinates back through x and y and stores them in the list. End
// points keep their x, and an inner point stays strictly between its neighbours.
TEST(CTransferFunction, MovePointClampsToItsNeighbours)
{
    struct Case {
        TfPosition pos;
        int x, y;
        int wantX, wantY;
        const char* why;
    };
    const Case cases[] = {
        {0, 40, 30, 0, 30, "first point stays at x 0"},
        {4, 100, 30, 255, 30, "last point stays at x 255"},
        {2, 0, 50, 11, 50, "between 10 and 12 only 11"},
        {2, 200, 50, 11, 50, "from the other side too"},
        {1, 10, -5, 10, 0, "y below 0"},
        {1, 10, 300, 10, 255, "y above 255"},
    };
    for (const Case& c : cases) {
        TfFixture f;
        f.tf.m_bLinked = false;
        // With neighbours at 10 and 12, point 2 has only x 11 to stand on, whichever way it is
        // dragged.
        f.tf.m_aPoints[0] = {{0, 0}, {10, 10}, {11, 11}, {12, 12}, {255, 255}};
        f.tf.BuildChannel(0, true);
        int x = c.x, y = c.y;
        f.tf.MovePoint(c.pos, x, y);
        EXPECT_EQ(x, c.wantX) << c.why;
        EXPECT_EQ(y, c.wantY) << c.why;
        EXPECT_EQ(f.tf.m_aPoints[0][std::size_t(c.pos)], (TfPoint{c.wantX, c.wantY})) << c.why;
    }
}

// From (130,131) to the point (127,127) the offsets are 3 and 4, and 3²+4²=25 is not below 25.
// From (130,130) the sum is 18, which is close enough. (0,4) is 4 from (0,0), so point 0 is found.
TEST(CTransferFunction, FindPointNeedsLessThanDistanceFive)
{
    TfFixture f;
    EXPECT_EQ(f.tf.FindPoint(127 + 3, 127 + 4), kNoPoint);
    EXPECT_EQ(f.tf.FindPoint(127 + 3, 127 + 3), 1);
    EXPECT_EQ(f.tf.FindPoint(0, 4), 0);
    EXPECT_EQ(f.tf.FindPoint(60, 60), kNoPoint);
}

// Stretch ramps the current channel from 0 to 255 across the first to last occupied display bins.
// An x is never used twice, and no ramp is made when no bin is occupied.
TEST(CTransferFunction, StretchFollowsTheOccupiedBins)
{
    struct Case {
        int from, to; // occupied display bins, inclusive; from > to for none
        Points want;
        const char* why;
    };
    const Case cases[] = {
        {10, 200, {{0, 0}, {10, 0}, {200, 255}, {255, 255}}, "bins 10..200"},
        {0, 255, {{0, 0}, {255, 255}}, "whole range"},
        {0, 0, {{0, 0}, {1, 255}, {255, 255}}, "only bin 0: the ramp's top steps right"},
        {100, 100, {{0, 0}, {100, 0}, {101, 255}, {255, 255}}, "one bin: no two points on one x"},
        {254, 254, {{0, 0}, {254, 0}, {255, 255}}, "bin 254: no room to step"},
        {255, 255, {{0, 0}, {255, 0}}, "only bin 255"},
        {1, 0, {{0, 0}, {255, 0}}, "empty histogram"},
    };
    for (const Case& c : cases) {
        TfFixture f;
        f.tf.m_bLinked = false;
        // Clears every display bin first, so only from..to count as occupied.
        std::memset(f.volume.m_histogram.m_display, 0, 256);
        for (int i = c.from; i <= c.to; ++i)
            f.volume.m_histogram.m_display[i] = 7;
        f.tf.Stretch();
        EXPECT_EQ(f.tf.m_aPoints[0], c.want) << c.why;
        // In every case the column still starts at 0, because the first point is always (0,0).
        EXPECT_EQ(f.Entry(0, 0), 0) << c.why;
    }
}

namespace {
// An 8-bit volume of 64 voxels with the given values in turn, and its histogram.
std::unique_ptr<CVolume> VolumeOf(const std::vector<std::uint16_t>& values)
{
    // Voxel i goes to x=i%4, y=i/4%4, z=i/16. For example, i=21 lands at (1,1,1). Values repeat
    // cyclically, so {10,120,200} fills voxels with 10,120,200,10 and so on.
    auto v = std::make_unique<CVolume>(4, 4, 4, 8);
    for (int i = 0; i < 64; ++i)
        v->SetVoxel(i % 4, i / 4 % 4, i / 16, values[std::size_t(i) % values.size()]);
    ComputeHistogram(*v, v->m_histogram);
    return v;
}
} // namespace

// Trim, crop and downsample attach the renderer to a new volume and delete
// the old one: the presets must read the new volume's histogram (run under
// AddressSanitizer, a stale one is a use after free). The points stay.
TEST(CTransferFunction, PresetsFollowTheAttachedVolume)
{
    auto first = VolumeOf({10, 120, 200});
    auto second = VolumeOf({50, 60, 60, 60});
    std::uint8_t firstLut[256], secondLut[256];
    EqualiseLUT(firstLut, first->m_histogram);
    EqualiseLUT(secondLut, second->m_histogram);
    // The two lookup tables must differ, otherwise the test could not tell which histogram
    // Equalise read.
    ASSERT_NE(std::vector<int>(firstLut, firstLut + 256), std::vector<int>(secondLut, secondLut + 256));

    CMeshRenderer renderer(first.get(), nullptr, 10, 10);
    CTransferFunction& tf = *renderer.m_pTransferFunction;
    tf.m_bLinked = false;
    tf.m_nCurrent = 3;
    // On channel 3 alone, the negative reverses each point's y on the three-point ramp.
    tf.MakeNegative();
    renderer.AttachModel(second.get());
    // Deleting the first volume before any preset runs makes any stale histogram read a use after
    // free.
    first.reset();
    EXPECT_EQ(tf.m_aPoints[3], (Points{{0, 255}, {127, 127}, {255, 0}})) << "points kept";

    tf.Stretch();
    // The second volume holds only 50 and 60, so the ramp runs from x 50 to x 60.
    EXPECT_EQ(tf.m_aPoints[3], (Points{{0, 0}, {50, 0}, {60, 255}, {255, 255}}));
    tf.m_nCurrent = 1;
    tf.Equalise();
    // Equalise sets one point per x, whose y is the equalisation table of the attached volume.
    ASSERT_EQ(tf.m_aPoints[1].size(), 256u);
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(tf.m_aPoints[1][i], (TfPoint{i, secondLut[i]})) << i;

    // A mesh has no histogram: the presets leave the points alone.
    CMesh mesh;
    // The transfer function survives the switch to a mesh, but with no histogram both presets are
    // no-ops.
    renderer.AttachModel(&mesh);
    second.reset();
    const Points before = tf.m_aPoints[1];
    tf.Stretch();
    tf.Equalise();
    EXPECT_EQ(tf.m_aPoints[1], before);
}

// Linked mode is the default and channel 0 is current, so moving point 1 of red rewrites green and
// blue. Alpha is left as set.
TEST(CTransferFunction, LinkedModeCopiesRedToGreenAndBlue)
{
    TfFixture f;
    f.tf.m_aPoints[3] = {{0, 255}, {255, 0}};
    f.tf.BuildChannel(3, true);
    const std::vector<int> alpha = f.Column(3);
    int x = 100, y = 10;
    f.tf.MovePoint(1, x, y);
    EXPECT_EQ(f.tf.m_aPoints[0], (Points{{0, 0}, {100, 10}, {255, 255}}));
    for (int c : {1, 2}) {
        EXPECT_EQ(f.tf.m_aPoints[c], f.tf.m_aPoints[0]);
        EXPECT_EQ(f.Column(c), f.Column(0));
    }
    EXPECT_NE(f.Column(0), Identity());
    EXPECT_EQ(f.Column(3), alpha);
}

TEST(CTransferFunction, SplineArraysFollowALinkedCopy)
{
    TfFixture f;
    f.tf.m_bLinked = false;
    f.tf.m_aPoints[0] = {{0, 0}, {40, 200}, {90, 30}, {170, 220}, {255, 255}};
    f.tf.BuildChannel(0, true);
    // Copies channel 0's five points to the linked channels.
    f.tf.LinkChannels();
    // A build without re-allocation on the copied list must fit it.
    f.tf.BuildChannel(1, false);
    EXPECT_EQ(f.tf.m_spline[1].x.size(), 5u);
    EXPECT_EQ(f.Column(1), f.Column(0));
}

// Each malformed list is built for channel 2 only. The other columns must keep the sentinel 77,
// and lists with fewer than two points must write nothing.
TEST(CTransferFunction, ColumnsOfBrokenPointListsStayInsideTheTable)
{
    struct Case {
        Points pts;
        const char* why;
    };
    const Case cases[] = {
        {{}, "no point"},
        {{{40, 100}}, "one point"},
        {{{0, 0}, {0, 255}, {255, 255}}, "equal x at the start"},
        {{{0, 0}, {100, 50}, {100, 60}, {255, 255}}, "equal x in the middle"},
        {{{255, 0}, {0, 255}}, "falling x"},
        {{{-1000, 0}, {5000, 2000000000}}, "far outside the table"},
        {{{-2147483647 - 1, -5}, {2147483647, 2147483647}}, "extreme values"},
    };
    for (const Case& c : cases)
        for (std::uint8_t spline : {0, 1}) {
            TfFixture f;
            f.renderer.m_pRgbaTable->fill(77);
            f.tf.m_bSpline = spline;
            f.tf.m_aPoints[2] = c.pts;
            // Varies the re-allocation flag with spline mode and point count, so both build paths
            // meet each broken list.
            f.tf.BuildChannel(2, spline == 1 && c.pts.size() % 2 == 0);
            for (int ch : {0, 1, 3})
                EXPECT_EQ(f.Column(ch), std::vector<int>(256, 77)) << c.why << " spline " << int(spline);
            if (c.pts.size() < 2) {
                EXPECT_EQ(f.Column(2), std::vector<int>(256, 77)) << c.why << " writes nothing";
            }
        }
}

TEST(CTransferFunction, SaveAndLoadRoundTrip)
{
    TempDir dir;
    TfFixture a;
    a.tf.m_bSpline = 0;
    a.tf.m_aPoints[0] = {{0, 5}, {80, 90}, {255, 250}};
    a.tf.m_aPoints[1] = {{0, 0}, {255, 0}};
    a.tf.m_aPoints[2] = {{0, 255}, {30, 31}, {31, 32}, {255, 1}};
    a.tf.m_aPoints[3] = {{0, 0}, {255, 255}};
    for (int c = 0; c < 4; ++c)
        a.tf.BuildChannel(c, true);
    const std::string path = dir.File("curve.tfn");
    // Save writes the flag byte, then each channel's count and pairs, exactly as TfnBytes lays
    // them out.
    ASSERT_TRUE(a.tf.Save(path));
    EXPECT_EQ(TempDir::Read(path), TfnBytes(0, {{0, 5, 80, 90, 255, 250},
                                               {0, 0, 255, 0},
                                               {0, 255, 30, 31, 31, 32, 255, 1},
                                               {0, 0, 255, 255}}));
    // No file beginning with a dot is left behind in the folder after a successful save.
    EXPECT_EQ(dir.FilesStartingWith("."), std::vector<std::string>{});

    TfFixture b;
    b.tf.m_nCurrent = 2;
    // Load replaces the flag and points but leaves the current channel as it was.
    ASSERT_TRUE(b.tf.Load(path));
    EXPECT_EQ(b.tf.m_bSpline, 0);
    EXPECT_EQ(b.tf.m_nCurrent, 2);
    for (int c = 0; c < 4; ++c) {
        EXPECT_EQ(b.tf.m_aPoints[c], a.tf.m_aPoints[c]);
        EXPECT_EQ(b.Column(c), a.Column(c));
    }
}

TEST(CTransferFunction, LoadChangesNothingUnlessTheFileIsWhole)
{
    TempDir dir;
    const std::vector<std::int32_t> ramp = {0, 0, 255, 255};
    // Four ramps make an 81-byte file: the flag, then 20 bytes per channel.
    const std::string whole = TfnBytes(0, {ramp, ramp, ramp, ramp});
    struct Case {
        std::string bytes;
        bool ok;
        const char* why;
    };
    // 1+4+16+2 ends two bytes into the second count. substr(5) drops the flag and the first count
    // so a new count can be spliced in. 0x10000000 pairs need far more bytes than the file holds.
    const Case cases[] = {
        {"", false, "empty file"},
        {whole.substr(0, whole.size() - 1), false, "last point cut short"},
        {whole.substr(0, 1 + 4 + 16 + 2), false, "second count cut short"},
        {std::string(1, '\0') + Int32(-1) + whole.substr(5), false, "negative count"},
        {std::string(1, '\0') + Int32(0x10000000) + whole.substr(5), false, "count beyond the file"},
        {whole + "trailing", true, "bytes after the last channel are ignored"},
        {TfnBytes(1, {{}, {}, {}, {}}), true, "zero counts are allowed"},
    };
    for (const Case& c : cases) {
        TfFixture f;
        const auto before = f.tf.m_aPoints[0];
        ASSERT_EQ(f.tf.Load(dir.Write("c.tfn", c.bytes)), c.ok) << c.why;
        // A failed load must leave the spline flag, all four lists and the table untouched.
        if (!c.ok) {
            EXPECT_EQ(f.tf.m_bSpline, 1) << c.why;
            for (int ch = 0; ch < 4; ++ch)
                EXPECT_EQ(f.tf.m_aPoints[ch], before) << c.why;
            EXPECT_EQ(f.Column(0), Identity()) << c.why;
        }
    }
    TfFixture f;
    // A file that does not exist fails like a damaged one.
    EXPECT_FALSE(f.tf.Load(dir.File("missing.tfn")));
}

// Points beyond the graph are held on it as they are read; every other
// list is kept as it is. Whatever was read, the columns are those of the
// held points, and clicks and drags (markers pulled far off the square)
// keep every point on the graph without overflowing.
TEST(CTransferFunction, LoadHoldsPointsOnTheGraph)
{
    constexpr std::int32_t kMin = INT32_MIN, kMax = INT32_MAX;
    struct Case {
        std::vector<std::int32_t> file; // x, y pairs, the same in every channel
        Points want;
        const char* why;
    };
    // Each coordinate is clamped to 0..255 on its own, for example -1 to 0 and 300 to 255. Order,
    // duplicates and short lists are kept as read.
    const Case cases[] = {
        {{kMin, kMin, kMax, kMax}, {{0, 0}, {255, 255}}, "extreme values"},
        {{kMin, kMax, 5, 6, kMax, kMin}, {{0, 255}, {5, 6}, {255, 0}}, "extreme values crossed"},
        {{-1, 256, 128, -1, 256, 300}, {{0, 255}, {128, 0}, {255, 255}}, "just outside in x and y"},
        {{0, 0, 200, 10, 100, 20, 255, 255}, {{0, 0}, {200, 10}, {100, 20}, {255, 255}}, "unsorted x"},
        {{0, 0, 100, 0, 0, 50, 255, 255}, {{0, 0}, {100, 0}, {0, 50}, {255, 255}}, "x falls back to 0"},
        {{0, 0, 0, 255, 255, 255}, {{0, 0}, {0, 255}, {255, 255}}, "duplicate x"},
        {{}, {}, "zero counts"},
        {{40, 100}, {{40, 100}}, "one point"},
    };
    TempDir dir;
    for (const Case& c : cases)
        for (char flag : {0, 1}) {
            SCOPED_TRACE(std::string(c.why) + (flag ? ", spline" : ", linear"));
            TfFixture f;
            ASSERT_TRUE(f.tf.Load(dir.Write("c.tfn", TfnBytes(flag, {c.file, c.file, c.file, c.file}))));
            // A second fixture given the expected points directly yields the columns the loaded
            // object must match.
            TfFixture held;
            held.tf.m_bSpline = std::uint8_t(flag);
            for (int ch = 0; ch < 4; ++ch) {
                EXPECT_EQ(f.tf.m_aPoints[ch], c.want) << ch;
                held.tf.m_aPoints[ch] = c.want;
                held.tf.BuildChannel(ch, true);
                EXPECT_EQ(f.Column(ch), held.Column(ch)) << ch;
            }
            for (int ch = 0; ch < 4; ++ch) {
                f.tf.m_nCurrent = ch;
                // Only channel 0 is linked, so edits there spread to 1 and 2 while the others are
                // edited alone.
                f.tf.m_bLinked = ch == 0;
                for (std::size_t i = 0; i < f.tf.m_aPoints[ch].size(); ++i) {
                    const TfPoint p = f.tf.m_aPoints[ch][i];
                    EXPECT_NE(f.tf.FindPoint(p.x, p.y), kNoPoint) << ch << " " << i;
                    // Drags to the extreme corners must come back clamped without overflow, even
                    // on unsorted or duplicate lists.
                    for (auto [x, y] : {std::pair{kMin, kMax}, std::pair{kMax, kMin}, std::pair{kMin, kMin}}) {
                        f.tf.MovePoint(TfPosition(i), x, y);
                        EXPECT_TRUE(x >= 0 && x <= 255 && y >= 0 && y <= 255) << ch << " " << i;
                    }
                }
                // A click at the extreme corner finds no point and must not overflow the distance
                // check.
                EXPECT_EQ(f.tf.FindPoint(kMin, kMin), kNoPoint);
                // Whether the point is added or refused, every point must stay on the graph.
                f.tf.AddPoint(128, 128);
                for (const TfPoint& p : f.tf.m_aPoints[ch])
                    EXPECT_TRUE(p.x >= 0 && p.x <= 255 && p.y >= 0 && p.y <= 255) << ch;
            }
        }
}

// Whatever the program writes loads back unchanged: every preset, the
// linked grey curves and either spline flag.
TEST(CTransferFunction, FilesTheProgramWritesLoadUnchanged)
{
    struct Case {
        const char* why;
        std::function<void(CTransferFunction&)> make;
    };
    const Case cases[] = {
        {"fresh", [](CTransferFunction&) {}},
        {"negative", [](CTransferFunction& tf) { tf.MakeNegative(); }},
        {"stretch", [](CTransferFunction& tf) { tf.Stretch(); }},
        {"equalise", [](CTransferFunction& tf) { tf.Equalise(); }},
        {"reset all", [](CTransferFunction& tf) { tf.ResetAll(); }},
        {"linked grey, edited",
         [](CTransferFunction& tf) {
             int x = 3, y = 250;
             // AddPoint inserts at index 1 between x 0 and x 127. MovePoint then clamps that point
             // between its neighbours.
             tf.MovePoint(tf.AddPoint(90, 20), x, y);
         }},
        {"alpha edited, linear",
         [](CTransferFunction& tf) {
             tf.m_bSpline = 0;
             tf.m_bLinked = false;
             // Resetting alpha first gives a known two-end ramp for the linear edits.
             tf.m_nCurrent = CTransferFunction::kAlpha;
             tf.ResetCurrent();
             tf.AddPoint(254, 0);
             tf.AddPoint(1, 255);
         }},
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        TfFixture a;
        for (int i = 0; i < 256; ++i)
            a.volume.m_histogram.m_display[i] = std::uint8_t(i >= 30 && i <= 90 ? i : 0);
        c.make(a.tf);
        const std::string path = dir.File("written.tfn");
        ASSERT_TRUE(a.tf.Save(path));
        TfFixture b;
        // Starting b from the negative means a match can only come from the loaded file.
        b.tf.MakeNegative();
        ASSERT_TRUE(b.tf.Load(path));
        EXPECT_EQ(b.tf.m_bSpline, a.tf.m_bSpline);
        for (int ch = 0; ch < 4; ++ch) {
            EXPECT_EQ(b.tf.m_aPoints[ch], a.tf.m_aPoints[ch]) << ch;
            EXPECT_EQ(b.Column(ch), a.Column(ch)) << ch;
        }
    }
}

TEST(CTransferFunction, FailedSaveKeepsTheOldFile)
{
    TempDir dir;
    const std::string path = dir.Write("keep.tfn", "old contents");
    TfFixture f;
    // With the write budget armed, Save must fail while the file on disk keeps its earlier
    // contents.
    FaultInjection::ArmWriteBudget(10);
    EXPECT_FALSE(f.tf.Save(path));
    // Disarming before any further write keeps later writes from failing.
    FaultInjection::Disarm();
    EXPECT_EQ(TempDir::Read(path), "old contents");
    EXPECT_EQ(dir.FilesStartingWith("."), std::vector<std::string>{});
    // A path inside a folder that does not exist fails to save.
    EXPECT_FALSE(f.tf.Save(dir.File("no/such/folder.tfn")));
}
