/*
 * Checks CVolume's disk cache: BuildDiskCache writes three 8-bit plane-view files, one per axis,
 * and a swap file of raw voxels into the temporary folder, after which the voxels leave memory and
 * come back through LockData. Each test first creates a TempDir and expects every "~vx" file
 * inside it. The tests cover the byte layout of each file, slice reads from files, memory or the
 * swap file alone, rebuilds that keep one saved set, file locks and descriptor counts, and builds
 * or thresholds failed through FaultInjection's write budget. FaultGuard disarms that budget even
 * when an assertion ends a test early.
 */
#include <algorithm>
#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "VolumeFixtures.h"
#include "data/Volume.h"
#include "support/FaultInjection.h"
#include "support/FileOwnership.h"
#include "support/TempDir.h"

namespace {
// Bare file names, sorted, with empty slots dropped, so sets of cache files compare regardless of
// folder and order.
std::vector<std::string> CacheNames(const std::array<std::string, 4>& names)
{
    std::vector<std::string> out;
    for (const std::string& n : names)
        if (!n.empty())
            out.push_back(std::filesystem::path(n).filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

std::string PlaneViewOf(CVolume& vol, int axis, int plane)
{
    const int dims[3] = {vol.m_nDimX, vol.m_nDimY, vol.m_nDimZ};
    // One plane holds the voxels divided by the axis's extent: axis 0 of 3x4x5 gives 60/3 = 20
    // bytes; the 0xEE fill makes unwritten bytes visible.
    std::string out(std::size_t(vol.m_nVoxels / dims[axis]), '\xEE');
    EXPECT_TRUE(vol.ReadPlaneView(axis, plane, reinterpret_cast<std::uint8_t*>(out.data())));
    return out;
}

struct FaultGuard {
    ~FaultGuard() { FaultInjection::Disarm(); }
};

// Counts this process's open descriptors on Linux; whatever the directory iteration itself opens
// is in every count, so before/after differences still hold.
int OpenDescriptorCount()
{
    int n = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator("/proc/self/fd"))
        ++n;
    return n;
}
} // namespace

TEST(DiskCache, PlaneViewFilesHoldTheTabledBytes)
{
    TempDir tmp;
    StatusRecorder status;
    auto vol = MakePatterned(3, 4, 5, 8);
    vol->BuildDiskCache();
    ASSERT_TRUE(vol->HasSwapFile());
    // Plane sizes: axis 0 holds y by z, 4*5 = 20; axis 1 holds z by x, 5*3 = 15; axis 2 holds x by
    // y, 3*4 = 12.
    EXPECT_EQ(vol->m_nPlaneBytes[0], 20);
    EXPECT_EQ(vol->m_nPlaneBytes[1], 15);
    EXPECT_EQ(vol->m_nPlaneBytes[2], 12);
    std::string files[4];
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(std::filesystem::path(vol->m_pszCacheFile[i]).parent_path(), tmp.Path());
        // rfind at position 0 returns 0 only when the name begins with "~vx".
        EXPECT_EQ(std::filesystem::path(vol->m_pszCacheFile[i]).filename().string().rfind("~vx", 0), 0u);
        files[i] = TempDir::Read(vol->m_pszCacheFile[i]);
        // 3*4*5 = 60 voxels at one byte each; 8-bit voxels give a 60-byte swap file as well.
        EXPECT_EQ(files[i].size(), 60u);
    }
    // The voxel (1, 2, 3) at the positions the layout gives.
    const char v123 = char(Pattern(1, 2, 3, 8));
    // For (1, 2, 3): x file 1*20 + 3*4 + 2 = 34, y file 2*15 + 1*5 + 3 = 38, z file 3*12 + 1*4 + 2
    // = 42.
    EXPECT_EQ(files[0][34], v123);
    EXPECT_EQ(files[1][38], v123);
    EXPECT_EQ(files[2][42], v123);
    for (int z = 0; z < 5; ++z)
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 3; ++x) {
                const char v = char(Pattern(x, y, z, 8));
                ASSERT_EQ(files[0][x * 20 + z * 4 + y], v);
                ASSERT_EQ(files[1][y * 15 + x * 5 + z], v);
                ASSERT_EQ(files[2][z * 12 + x * 4 + y], v);
                // The swap file keeps the in-memory order, x fastest, then y, then z.
                ASSERT_EQ(files[3][x + (y + z * 4) * 3], v);
            }
    // Both steps are shown in this order and the status is hidden again at the end.
    EXPECT_EQ(status.owner.ShownTexts(),
              (std::vector<std::string>{"Extracting planar views ...", "Building disk cache ..."}));
    EXPECT_FALSE(status.owner.statuses.back().show);
}

TEST(DiskCache, SixteenBitGreyAndSwapLayout)
{
    TempDir tmp;
    struct Row {
        std::uint16_t value;
        std::uint8_t grey;
    };
    // 16-bit values map to grey by rounding value/257: 32768 gives 127.5, so 128; 128 gives 0.498,
    // so 0, and 129 gives 0.502, so 1; 65406 gives 254 and 65407 gives 255.
    const Row rows[] = {{65535, 255}, {32768, 128}, {257, 1}, {128, 0}, {129, 1}, {0, 0}, {65406, 254}, {65407, 255}};
    const int n = int(std::size(rows));
    CVolume vol(n, 1, 1, 16);
    for (int i = 0; i < n; ++i)
        vol.SetVoxel(i, 0, 0, rows[i].value);
    vol.BuildDiskCache();
    const std::string xs = TempDir::Read(vol.m_pszCacheFile[0]);
    const std::string swap = TempDir::Read(vol.m_pszCacheFile[3]);
    ASSERT_EQ(xs.size(), std::size_t(n));
    ASSERT_EQ(swap.size(), std::size_t(2 * n));
    for (int i = 0; i < n; ++i) {
        EXPECT_EQ(std::uint8_t(xs[i]), rows[i].grey) << rows[i].value;
        // The swap file keeps 16-bit voxels little-endian, low byte first.
        EXPECT_EQ(std::uint8_t(swap[2 * i]) | std::uint8_t(swap[2 * i + 1]) << 8, rows[i].value);
    }
}

TEST(DiskCache, PlaneReadersAgreeWhateverTheSource)
{
    // From the files, from memory without a cache, and from the swap file
    // when a plane-view file is missing: the same slices.
    TempDir tmp;
    for (int bits : {8, 16}) {
        SCOPED_TRACE(bits);
        auto inMemory = MakePatterned(3, 4, 5, bits);
        auto cached = MakePatterned(3, 4, 5, bits);
        cached->BuildDiskCache();
        auto swapOnly = MakePatterned(3, 4, 5, bits);
        swapOnly->BuildDiskCache();
        for (int axis = 0; axis < 3; ++axis)
            swapOnly->m_pCacheFile[axis].reset();
        ASSERT_EQ(swapOnly->m_pData, nullptr);
        const int dims[3] = {3, 4, 5};
        for (int axis = 0; axis < 3; ++axis)
            for (int p = 0; p < dims[axis]; ++p) {
                const std::string want = PlaneViewOf(*cached, axis, p);
                EXPECT_EQ(PlaneViewOf(*inMemory, axis, p), want) << axis << " " << p;
                EXPECT_EQ(PlaneViewOf(*swapOnly, axis, p), want) << axis << " " << p;
            }
        EXPECT_EQ(swapOnly->m_pData, nullptr); // never loaded for a slice
        std::uint8_t dummy[32];
        // Plane 3 is one past the x extent, -1 is negative, and axis 3 does not exist: each read
        // is refused.
        EXPECT_FALSE(cached->ReadPlaneView(0, 3, dummy));
        EXPECT_FALSE(cached->ReadPlaneView(2, -1, dummy));
        EXPECT_FALSE(cached->ReadPlaneView(3, 0, dummy));
    }
    CVolume empty;
    std::uint8_t dummy[4];
    EXPECT_FALSE(empty.ReadPlaneView(0, 0, dummy));
}

TEST(DiskCache, RebuildsKeepOneSavedSetAndDestructionRemovesAll)
{
    TempDir tmp;
    std::vector<std::string> first, second;
    {
        auto vol = MakePatterned(3, 4, 5, 16);
        vol->BuildDiskCache();
        first = CacheNames(vol->m_pszCacheFile);
        // A rebuild moves the current set into the saved slot; the next one deletes that saved set
        // and saves the one it replaces.
        vol->BuildDiskCache(); // on a swapped-out volume
        second = CacheNames(vol->m_pszCacheFile);
        EXPECT_EQ(CacheNames(vol->m_pszSavedCacheFile), first);
        vol->BuildDiskCache();
        std::vector<std::string> expect = second;
        for (const std::string& n : CacheNames(vol->m_pszCacheFile))
            expect.push_back(n);
        std::sort(expect.begin(), expect.end());
        // After three builds only the second and third sets remain, 8 files; the first is gone.
        EXPECT_EQ(tmp.FilesStartingWith("~vx"), expect);
        EXPECT_EQ(CacheNames(vol->m_pszSavedCacheFile), second);
        // The voxels survived the rebuilds of a swapped-out volume.
        EXPECT_EQ(vol->GetVoxel(2, 3, 4), Pattern(2, 3, 4, 16));
        std::uint8_t* data = vol->LockData();
        ASSERT_NE(data, nullptr);
        EXPECT_EQ(data[0] | data[1] << 8, Pattern(0, 0, 0, 16));
        vol->UnlockData();
    }
    EXPECT_TRUE(tmp.FilesStartingWith("~vx").empty());
    EXPECT_EQ(first.size(), 4u);
    EXPECT_EQ(second.size(), 4u);
}

// A running program's cache files must survive the start-up sweep of
// another one that cannot see its process id (a container sharing the
// temporary folder): the volume holds a lock on every file it has on disk,
// the saved set's as well, with one descriptor per file and no more.
TEST(DiskCache, EveryFileOnDiskIsHeldLockedByOneDescriptor)
{
    TempDir tmp;
    FaultGuard guard;
    const int before = OpenDescriptorCount();
    std::optional<int> swept;
    std::string why;
    // Each file must be locked and the descriptor count must rise by exactly the file count, so no
    // file is held twice.
    const auto allLocked = [&](std::size_t files) {
        const std::vector<std::string> names = tmp.FilesStartingWith("~vx");
        EXPECT_EQ(names.size(), files);
        for (const std::string& n : names)
            EXPECT_TRUE(HeldLocked(tmp.File(n))) << n;
        EXPECT_EQ(OpenDescriptorCount(), before + int(files));
    };
    {
        auto vol = MakePatterned(3, 4, 5, 8);
        vol->BuildDiskCache();
        allLocked(4);
        vol->BuildDiskCache();
        allLocked(8);
        // The sweep runs in a child that cannot see this process id; swept stays empty when no new
        // PID namespace can be made, with why holding the reason.
        swept = RunInNewPidNamespace(
            [] {
                CVolume::RemoveOrphanedCacheFiles();
                return 0;
            },
            why);
        // A sweep that could not run counts as 0 here; the skip at the end reports it.
        EXPECT_EQ(swept.value_or(0), 0);
        allLocked(8);
        EXPECT_EQ(vol->GetVoxel(1, 2, 3), Pattern(1, 2, 3, 8));
        // A rebuild that fails drops its new files and the older saved set.
        FaultInjection::ArmWriteBudget(100);
        vol->BuildDiskCache();
        FaultInjection::Disarm();
        allLocked(4);
    }
    EXPECT_TRUE(tmp.FilesStartingWith("~vx").empty());
    EXPECT_EQ(OpenDescriptorCount(), before);
    if (!swept) {
        GTEST_SKIP() << "all but the sweep from another PID namespace: " << why;
    }
}

TEST(DiskCache, SwappedOutVoxelAccessUsesTheSwapFile)
{
    TempDir tmp;
    auto vol = MakePatterned(3, 4, 5, 16);
    vol->BuildDiskCache();
    // Once built, the voxels are out of memory and nothing holds a lock.
    ASSERT_EQ(vol->m_pData, nullptr);
    EXPECT_EQ(vol->m_nLockCount, 0);
    EXPECT_EQ(vol->GetVoxel(1, 2, 3), Pattern(1, 2, 3, 16));
    // x = 3 is one past the extent; reads outside the volume give 0.
    EXPECT_EQ(vol->GetVoxel(3, 0, 0), 0);
    EXPECT_EQ(vol->GetVoxel(-1, 0, 0), 0);
    // Writes to a swapped-out volume go to the swap file, so m_pData stays null.
    vol->SetVoxel(1, 2, 3, 0xBEEF);
    vol->SetVoxel(-1, 2, 3, 0x1111); // outside: writes nothing
    vol->SetVoxel(3, 4, 5, 0x1111);
    EXPECT_EQ(vol->m_pData, nullptr);
    EXPECT_EQ(vol->GetVoxel(1, 2, 3), 0xBEEF);
    // The plane views keep the values of the last build.
    std::uint8_t plane[20];
    ASSERT_TRUE(vol->ReadPlaneView(0, 1, plane));
    // On the x = 1 plane, (y 2, z 3) sits at z*4 + y = 14; the grey is the value from before the
    // write.
    EXPECT_EQ(plane[3 * 4 + 2], std::uint8_t(Pattern(1, 2, 3, 16) / 257));

    std::uint8_t* data = vol->LockData();
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(vol->m_nLockCount, 1);
    // Voxel (1, 2, 3) has index 1 + (2 + 3*4)*3 = 43, so bytes 86 and 87.
    const int i = 1 + (2 + 3 * 4) * 3;
    EXPECT_EQ(data[2 * i] | data[2 * i + 1] << 8, 0xBEEF);
    // 120 bytes is the whole 16-bit volume; the first voxel matches the swap file's first two
    // bytes.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(data), 120).substr(0, 2),
              TempDir::Read(vol->m_pszCacheFile[3]).substr(0, 2));
    vol->UnlockData();
}

TEST(DiskCache, LockCountAroundTheCache)
{
    TempDir tmp;
    auto vol = MakePatterned(3, 4, 5, 8);
    vol->BuildDiskCache();
    ASSERT_NE(vol->LockData(), nullptr);
    ASSERT_NE(vol->LockData(), nullptr);
    EXPECT_EQ(vol->m_nLockCount, 2);
    vol->UnlockData();
    // Locks nest: the first unlock keeps the data, the last one drops it again.
    EXPECT_NE(vol->m_pData, nullptr);
    vol->UnlockData();
    EXPECT_EQ(vol->m_pData, nullptr);
    // An unlock with nothing locked leaves the count at 0.
    vol->UnlockData();
    EXPECT_EQ(vol->m_nLockCount, 0);

    // Locked once before the build: still in memory after it, until the
    // next unlock.
    auto locked = MakePatterned(3, 4, 5, 8);
    locked->LockData();
    locked->BuildDiskCache();
    EXPECT_NE(locked->m_pData, nullptr);
    EXPECT_EQ(locked->m_nLockCount, 1);
    locked->UnlockData();
    EXPECT_EQ(locked->m_pData, nullptr);
    EXPECT_EQ(locked->GetVoxel(2, 1, 4), Pattern(2, 1, 4, 8));
}

TEST(DiskCache, ShortSwapFileLoadsNothing)
{
    TempDir tmp;
    auto vol = MakePatterned(3, 4, 5, 16);
    vol->BuildDiskCache();
    const auto before = CacheNames(vol->m_pszCacheFile);
    // 119 bytes, one short of the 120 the volume needs, so the swap file cannot be loaded.
    std::filesystem::resize_file(vol->m_pszCacheFile[3], 119);
    EXPECT_EQ(vol->LockData(), nullptr);
    EXPECT_EQ(vol->m_pData, nullptr);
    // A failed lock does not count.
    EXPECT_EQ(vol->m_nLockCount, 0);
    // With nothing to lock the rebuild does nothing: the set stays as it was.
    vol->BuildDiskCache();
    EXPECT_EQ(CacheNames(vol->m_pszCacheFile), before);
    EXPECT_TRUE(vol->m_pszSavedCacheFile[0].empty());
    EXPECT_EQ(tmp.FilesStartingWith("~vx").size(), 4u);
}

TEST(DiskCache, FailedBuildKeepsVoxelsAndLeavesNoNewFiles)
{
    // The write budget runs out inside each of the four files in turn (the
    // plane-view files are 60 bytes, the swap file 120).
    struct Row {
        const char* name;
        std::int64_t budget; // bytes allowed before writes fail
    };
    const Row rows[] = {
        {"first plane", 0},     {"inside x file", 30},     {"inside y file", 70},
        {"inside z file", 150}, {"inside swap file", 200}, {"last swap byte", 299},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        TempDir tmp;
        FaultGuard guard;
        auto vol = MakePatterned(3, 4, 5, 16);
        FaultInjection::ArmWriteBudget(r.budget);
        vol->BuildDiskCache();
        FaultInjection::Disarm();
        EXPECT_FALSE(vol->HasSwapFile());
        EXPECT_TRUE(tmp.FilesStartingWith("~vx").empty());
        // Every cache file name is cleared, not just the swap file's.
        for (const std::string& n : vol->m_pszCacheFile)
            EXPECT_TRUE(n.empty());
        // A volume without a cache: voxels in memory for good, slices from them.
        ASSERT_NE(vol->m_pData, nullptr);
        EXPECT_EQ(vol->m_nLockCount, 0);
        // Without a cache, the last unlock keeps the voxels in memory.
        vol->LockData();
        vol->UnlockData();
        ASSERT_NE(vol->m_pData, nullptr);
        EXPECT_EQ(vol->GetVoxel(2, 3, 4), Pattern(2, 3, 4, 16));
        std::uint8_t plane[15];
        ASSERT_TRUE(vol->ReadPlaneView(1, 3, plane));
        // Axis 1 at y = 3 puts (x 2, z 4) at x*5 + z = 14.
        EXPECT_EQ(plane[2 * 5 + 4], std::uint8_t(Pattern(2, 3, 4, 16) / 257));
    }
}

TEST(DiskCache, FailedRebuildOfSwappedOutVolumeKeepsItsVoxels)
{
    TempDir tmp;
    FaultGuard guard;
    auto vol = MakePatterned(3, 4, 5, 8);
    vol->BuildDiskCache();
    const auto old = CacheNames(vol->m_pszCacheFile);
    ASSERT_EQ(vol->m_pData, nullptr);
    // 100 bytes end the build in the second plane-view file.
    FaultInjection::ArmWriteBudget(100);
    vol->BuildDiskCache();
    FaultInjection::Disarm();
    EXPECT_FALSE(vol->HasSwapFile());
    // The failed rebuild loaded the swapped-out voxels back into memory for good.
    ASSERT_NE(vol->m_pData, nullptr);
    EXPECT_EQ(vol->GetVoxel(1, 2, 3), Pattern(1, 2, 3, 8));
    // Only the previous set remains, as the saved set, until destruction.
    EXPECT_EQ(tmp.FilesStartingWith("~vx"), old);
    vol.reset();
    EXPECT_TRUE(tmp.FilesStartingWith("~vx").empty());
}

// The last unlock drops the voxels of a cached volume: a threshold must
// write what it changed to the swap file and the plane views, in place,
// whether it loaded the voxels itself or a caller holds them.
TEST(DiskCache, ThresholdOfACachedVolumeReachesTheCache)
{
    struct Case {
        int bits;
        bool callerLocks;
        float fraction; // cutoffs 64, 16384, and 0 (nothing changes)
    };
    const Case cases[] = {{8, false, 0.25f}, {16, false, 0.25f}, {8, true, 0.25f}, {16, true, 0.25f}, {8, false, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bits << " bits, caller locks " << c.callerLocks << ", " << c.fraction);
        TempDir tmp;
        const int dx = 3, dy = 4, dz = 5;
        // 0.25 of 256 gives 64 and of 65536 gives 16384; voxels at or below the cutoff are
        // expected as 0.
        const std::uint32_t cutoff = std::uint32_t(c.fraction * (c.bits == 16 ? 65536 : 256));
        auto want = [&](int x, int y, int z) {
            const std::uint16_t v = Pattern(x, y, z, c.bits);
            return v <= cutoff ? std::uint16_t(0) : v;
        };
        auto vol = MakePatterned(dx, dy, dz, c.bits);
        vol->BuildDiskCache();
        const auto names = CacheNames(vol->m_pszCacheFile);
        if (c.callerLocks) {
            // With the caller's lock held, Threshold works on voxels already in memory instead of
            // loading them itself.
            ASSERT_NE(vol->LockData(), nullptr);
        }
        vol->Threshold(c.fraction);
        if (c.callerLocks)
            vol->UnlockData();
        ASSERT_EQ(vol->m_pData, nullptr);
        // The write-back goes into the existing files, so no saved set appears.
        EXPECT_EQ(CacheNames(vol->m_pszCacheFile), names) << "the set is written over, not replaced";
        EXPECT_TRUE(vol->m_pszSavedCacheFile[0].empty());

        // The same pattern thresholded without a cache gives the histogram the cached volume must
        // match.
        auto twin = MakePatterned(dx, dy, dz, c.bits);
        twin->Threshold(c.fraction);
        int zeroed = 0;
        for (int z = 0; z < dz; ++z)
            for (int y = 0; y < dy; ++y)
                for (int x = 0; x < dx; ++x) {
                    ASSERT_EQ(vol->GetVoxel(x, y, z), want(x, y, z)) << x << "," << y << "," << z;
                    zeroed += want(x, y, z) == 0;
                    // The expected grey for 16 bits is the thresholded value divided by 257.
                    const char grey = char(c.bits == 16 ? want(x, y, z) / 257 : want(x, y, z));
                    ASSERT_EQ(PlaneViewOf(*vol, 0, x)[z * dy + y], grey);
                    ASSERT_EQ(PlaneViewOf(*vol, 1, y)[x * dz + z], grey);
                    ASSERT_EQ(PlaneViewOf(*vol, 2, z)[x * dy + y], grey);
                }
        EXPECT_EQ(zeroed > 0, c.fraction > 0);
        CHistogram h, expected;
        ComputeHistogram(*vol, h);
        ComputeHistogram(*twin, expected);
        EXPECT_EQ(h.m_counts[0], std::uint32_t(zeroed));
        EXPECT_TRUE(std::equal(h.m_counts, h.m_counts + 256, expected.m_counts));
        EXPECT_EQ(h.m_nMin, expected.m_nMin);
        EXPECT_EQ(h.m_nMax, expected.m_nMax);
    }
}

// Should the write-back fail, the thresholded voxels stay in memory as those
// of a volume without a cache.
TEST(DiskCache, FailedThresholdWriteBackKeepsTheVoxels)
{
    TempDir tmp;
    FaultGuard guard;
    auto vol = MakePatterned(3, 4, 5, 8);
    vol->BuildDiskCache();
    // 30 bytes fail the write-back inside its first file.
    FaultInjection::ArmWriteBudget(30);
    vol->Threshold(0.25f);
    FaultInjection::Disarm();
    EXPECT_FALSE(vol->HasSwapFile());
    ASSERT_NE(vol->m_pData, nullptr);
    EXPECT_EQ(vol->m_nLockCount, 0);
    // (0, 0, 0) reads 0, so the threshold was applied in memory; (2, 3, 4), above the cutoff,
    // keeps its value.
    EXPECT_EQ(vol->GetVoxel(0, 0, 0), 0);
    EXPECT_EQ(vol->GetVoxel(2, 3, 4), Pattern(2, 3, 4, 8));
    EXPECT_TRUE(tmp.FilesStartingWith("~vx").empty());
}

TEST(DiskCache, LargeVolumeWrittenInSeveralBatches)
{
    // About 10 MB of 8-bit voxels: every plane-view file is extracted and
    // written in more than one batch, the last one short.
    TempDir tmp;
    // 256*256*160 = 10,485,760 one-byte voxels.
    const int dx = 256, dy = 256, dz = 160;
    CVolume vol(dx, dy, dz, 8);
    // Values mod 251 avoid a pattern that repeats with the 256-wide rows.
    auto value = [](int x, int y, int z) { return std::uint8_t((x * 7 + y * 13 + z * 29) % 251); };
    for (int z = 0; z < dz; ++z)
        for (int y = 0; y < dy; ++y)
            for (int x = 0; x < dx; ++x)
                vol.m_pData[x + (std::size_t(y) + std::size_t(z) * dy) * dx] = value(x, y, z);
    vol.BuildDiskCache();
    ASSERT_TRUE(vol.HasSwapFile());
    std::string files[3];
    for (int i = 0; i < 3; ++i) {
        files[i] = TempDir::Read(vol.m_pszCacheFile[i]);
        ASSERT_EQ(files[i].size(), std::size_t(dx) * dy * dz);
    }
    // Plane sizes: y by z gives 40960, z by x 40960, x by y 65536.
    const std::size_t px = std::size_t(dy) * dz, py = std::size_t(dz) * dx, pz = std::size_t(dx) * dy;
    std::string want[3] = {std::string(files[0].size(), '\0'), std::string(files[1].size(), '\0'),
                           std::string(files[2].size(), '\0')};
    for (int z = 0; z < dz; ++z)
        for (int y = 0; y < dy; ++y)
            for (int x = 0; x < dx; ++x) {
                const char v = char(value(x, y, z));
                want[0][x * px + std::size_t(z) * dy + y] = v;
                want[1][y * py + std::size_t(x) * dz + z] = v;
                want[2][z * pz + std::size_t(x) * dy + y] = v;
            }
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(files[i] == want[i]) << "plane-view file " << i;
}
