// meshoptimizer's decimation from the command line, the peer that
// bench/peers/decimate_peers.py alternates with ours (decimate_mesh) and
// VTK's: the same raw mesh in, the same target count, the result written the
// same way.
//
//   peer_meshopt VERTICES INDICES PERCENT OUT_PREFIX
//       simplifies the mesh to PERCENT % of its triangles, writes
//       OUT_PREFIX_vertices_f32.raw and OUT_PREFIX_indices_i32.raw and prints
//       "wall_s cpu_s triangles" for the simplification alone
//
// meshopt_simplify as its documentation has it for a result that only the
// count bounds: the target index count, and a target error of 1, the whole
// extent of the mesh, the largest it allows. The border is not locked, as
// ours locks none (it holds a border in place by penalty planes); unlocked,
// meshoptimizer moves a border vertex only along the border. The unused
// vertices are dropped after the timing, with meshopt_optimizeVertexFetch as
// the documentation recommends.
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

#include <meshoptimizer.h>

#include "bench/RawMesh.h"

namespace {

int Run(const char* vertexPath, const char* indexPath, double percent, const char* prefix)
{
    const std::vector<float> positions = bench::ReadRaw<float>(vertexPath);
    const std::vector<unsigned> indices = bench::ReadRaw<unsigned>(indexPath);
    const std::size_t vertexCount = positions.size() / 3;
    const std::size_t targetIndices = 3 * std::size_t(bench::TargetTriangles(int(indices.size() / 3), percent));
    const auto wall0 = std::chrono::steady_clock::now();
    const double cpu0 = bench::ThreadSeconds();
    // Room for all the indices, as meshopt_simplify may write that many.
    auto result = std::make_unique_for_overwrite<unsigned[]>(indices.size());
    const std::size_t kept = meshopt_simplify(result.get(), indices.data(), indices.size(), positions.data(),
                                              vertexCount, 3 * sizeof(float), targetIndices, 1.0f, 0, nullptr);
    const double cpu = bench::ThreadSeconds() - cpu0;
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
    std::printf("%.6f %.6f %zu\n", wall, cpu, kept / 3);
    std::vector<float> used(positions.size());
    const std::size_t usedCount =
        meshopt_optimizeVertexFetch(used.data(), result.get(), kept, positions.data(), vertexCount, 3 * sizeof(float));
    return bench::WriteMesh(prefix, used.data(), usedCount, result.get(), kept) ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    const char* usage = "usage: %s VERTICES INDICES PERCENT OUT_PREFIX\n";
    if (const auto status = bench::HelpOrRefuse(argc, argv, usage))
        return *status;
    if (argc == 5) {
        if (const auto percent = bench::ParsePercent(argv[3]))
            return Run(argv[1], argv[2], *percent, argv[4]);
    }
    std::fprintf(stderr, usage, argv[0]);
    return 2;
}
