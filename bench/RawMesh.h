#pragma once
// What the decimation tools share, ours (decimate_mesh) and the peer's
// (peers/peer_meshopt): meshes as raw files, float x, y, z per vertex and
// int32 a, b, c per triangle, read and written the same way; the thread's
// CPU clock; the target count; and a command line whose only option is
// --help.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace bench {

template <class T> std::vector<T> ReadRaw(const char* path)
{
    std::ifstream in(path, std::ios::binary);
    const std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::vector<T> out(bytes.size() / sizeof(T));
    std::copy(bytes.begin(), bytes.begin() + std::ptrdiff_t(out.size() * sizeof(T)),
              reinterpret_cast<char*>(out.data()));
    return out;
}

inline bool WriteRaw(const std::string& path, const void* data, std::size_t bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(static_cast<const char*>(data), std::streamsize(bytes));
    return bool(out);
}

// PREFIX_vertices_f32.raw and PREFIX_indices_i32.raw.
inline bool WriteMesh(const std::string& prefix, const void* vertices, std::size_t vertexCount,
                      const void* indices, std::size_t indexCount)
{
    return WriteRaw(prefix + "_vertices_f32.raw", vertices, 3 * sizeof(float) * vertexCount) &&
           WriteRaw(prefix + "_indices_i32.raw", indices, sizeof(std::int32_t) * indexCount);
}

inline double ThreadSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + 1e-9 * double(t.tv_nsec);
}

// The exit status when the command line asks for help or has an option, so
// that an option is never taken for a file to write; none when it has
// neither.
inline std::optional<int> HelpOrRefuse(int argc, char** argv, const char* usage)
{
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--help" || a == "-h") {
            std::printf(usage, argv[0]);
            return 0;
        }
        if (a.size() > 1 && a[0] == '-') {
            std::fprintf(stderr, "%s: unknown option %s\n", argv[0], argv[i]);
            std::fprintf(stderr, usage, argv[0]);
            return 2;
        }
    }
    return std::nullopt;
}

// A percentage in (0, 100]; none for anything else.
inline std::optional<double> ParsePercent(const char* text)
{
    char* end = nullptr;
    const double p = std::strtod(text, &end);
    if (end == text || *end != '\0' || !(p > 0 && p <= 100))
        return std::nullopt;
    return p;
}

// The triangles a decimation to `percent` % of `triangles` aims at.
inline int TargetTriangles(int triangles, double percent) { return int(double(triangles) * percent / 100.0); }

} // namespace bench
