// Decimation from the command line, for the peer script that runs it, VTK's
// decimation and meshoptimizer's (bench/peers/peer_meshopt) alternately in
// fresh processes on the same raw mesh (bench/peers/decimate_peers.py).
//
//   decimate_mesh torus DIR
//       writes bench_decimate's input, the marching-cubes torus, as
//       DIR/torus_vertices_f32.raw and DIR/torus_indices_i32.raw
//   decimate_mesh run VERTICES INDICES PERCENT OUT_PREFIX
//       decimates that mesh to PERCENT % of its triangles, writes
//       OUT_PREFIX_vertices_f32.raw and OUT_PREFIX_indices_i32.raw and prints
//       "wall_s cpu_s triangles" for the decimation alone
#include <chrono>
#include <cstdio>
#include <string>

#include "bench/Phantoms.h"
#include "bench/RawMesh.h"
#include "processing/MeshDecimator.h"
#include "processing/SurfaceGenerator.h"

namespace {

bool WriteMesh(const CMesh& m, const std::string& prefix)
{
    return bench::WriteMesh(prefix, m.m_pVertices.get(), std::size_t(m.m_nVertices), m.m_pIndices.get(),
                            std::size_t(m.m_nIndices));
}

int Torus(const char* dir)
{
    auto volume = phantom::TorusVolume(phantom::DecimationTorus());
    CSurfaceGenerator g(volume.get());
    const std::unique_ptr<CMesh> m = g.Generate(128);
    return WriteMesh(*m, std::string(dir) + "/torus") ? 0 : 1;
}

int Run(const char* vertexPath, const char* indexPath, double percent, const char* prefix)
{
    const auto v = bench::ReadRaw<CVector3>(vertexPath);
    const auto idx = bench::ReadRaw<std::int32_t>(indexPath);
    CSurfaceMesh mesh;
    std::copy(v.begin(), v.end(), mesh.SetVertexCount(int(v.size())));
    std::copy(idx.begin(), idx.end(), mesh.SetIndexCount(int(idx.size())));
    mesh.m_nPolygons = int(idx.size() / 3);
    const int target = bench::TargetTriangles(mesh.m_nPolygons, percent);
    const auto wall0 = std::chrono::steady_clock::now();
    const double cpu0 = bench::ThreadSeconds();
    {
        CMeshDecimator d(&mesh);
        d.Decimate(target);
    }
    const double cpu = bench::ThreadSeconds() - cpu0;
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
    std::printf("%.6f %.6f %d\n", wall, cpu, mesh.m_nPolygons);
    return WriteMesh(mesh, prefix) ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    const char* usage = "usage: %s torus DIR | run VERTICES INDICES PERCENT OUT_PREFIX\n";
    if (const auto status = bench::HelpOrRefuse(argc, argv, usage))
        return *status;
    const std::string what = argc > 1 ? argv[1] : "";
    if (what == "torus" && argc == 3)
        return Torus(argv[2]);
    if (what == "run" && argc == 6) {
        if (const auto percent = bench::ParsePercent(argv[4]))
            return Run(argv[2], argv[3], *percent, argv[5]);
    }
    std::fprintf(stderr, usage, argv[0]);
    return 2;
}
