/*
 * Keeps four control-point lists (red, green, blue, alpha) and turns each into one column of the
 * renderer's 256-entry RGBA table, by straight segments or by a natural cubic spline when
 * m_bSpline is non-zero. Each edit changes the current channel's list and then calls Finish, which
 * rebuilds that column and, while linked, copies red into green and blue, both points and table.
 * BuildSpline fills the per-channel arrays in m_spline that EvalSpline reads, so a channel's
 * spline must be built before it is evaluated. Save and Load share one little-endian layout: a
 * flag byte, then four counted point lists.
 */
#include "render/TransferFunction.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdlib>

#include "data/Histogram.h"
#include "data/Volume.h"
#include "platform/File.h"
#include "platform/TempFile.h"

namespace {
// The identity: every input maps to itself, with the two end points at x 0 and 255, where
// MovePoint pins them.
const std::vector<TfPoint> kRamp = {{0, 0}, {127, 127}, {255, 255}};

// Truncation toward zero, low byte kept; what no integer can hold gives 0.
std::uint8_t LowByteOf(float v)
{
    // The bound lies below the int64 limit, so the conversion is defined. Example: 300.7 truncates
    // to 300, and 300 & 0xFF keeps 44; -1.5 gives -1, kept as 255.
    if (!std::isfinite(v) || std::fabs(v) >= 9.0e18f)
        return 0;
    return std::uint8_t(std::int64_t(v) & 0xFF);
}

void PutInt32(std::vector<std::uint8_t>& out, std::int32_t v)
{
    // Going through uint32 keeps the shifts defined for negative values; the bytes go out low byte
    // first.
    auto u = std::uint32_t(v);
    for (int i = 0; i < 4; ++i)
        out.push_back(std::uint8_t(u >> (8 * i)));
}

std::int32_t GetInt32(const std::uint8_t* p)
{
    // The cast back reinterprets the bit pattern, so FF FF FF FF reads as -1.
    return std::int32_t(std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) |
                        (std::uint32_t(p[3]) << 24));
}

std::int32_t OnGraph(std::int32_t v) { return std::clamp(v, 0, 255); }

[[maybe_unused]] bool IsOnGraph(const TfPoint& p) { return p.x >= 0 && p.x <= 255 && p.y >= 0 && p.y <= 255; }
} // namespace

CTransferFunction::CTransferFunction(CRenderer* renderer, CModel* model)
{
    SetModel(model);
    // Without a renderer there is no table: BuildChannel then returns at once, but the points are
    // still kept.
    if (renderer)
        m_pTable = renderer->m_pRgbaTable.get();
    for (int c = 0; c < 4; ++c)
        m_aPoints[c] = kRamp;
    for (int c = 0; c < 4; ++c)
        BuildChannel(c, true);
}

CTransferFunction::~CTransferFunction() = default;

void CTransferFunction::SetModel(CModel* model)
{
    // Borrowed from the volume, not owned; any other model leaves Stretch and Equalise doing
    // nothing.
    m_pHistogram = model && model->IsVolume() ? &static_cast<CVolume*>(model)->m_histogram : nullptr;
}

void CTransferFunction::FreeSplineArrays(int channel) { m_spline[channel] = SplineArrays(); }

void CTransferFunction::Finish(bool reallocate)
{
    BuildChannel(m_nCurrent, reallocate);
    if (m_bLinked)
        LinkChannels();
}

void CTransferFunction::MakeNegative()
{
    m_aPoints[m_nCurrent] = {{0, 255}, {127, 127}, {255, 0}};
    Finish(true);
}

void CTransferFunction::ResetCurrent()
{
    m_aPoints[m_nCurrent] = kRamp;
    Finish(true);
}

void CTransferFunction::ResetAll()
{
    for (int c = 0; c < 4; ++c)
        m_aPoints[c] = kRamp;
    for (int c = 0; c < 4; ++c)
        BuildChannel(c, true);
}

void CTransferFunction::Stretch()
{
    if (!m_pHistogram)
        return;
    // first is the lowest occupied bin (255 when none is); last is the highest occupied bin above
    // it, or first itself.
    const std::uint8_t* h = m_pHistogram->m_display;
    int first = 0;
    while (first < 255 && h[first] == 0)
        ++first;
    int last = 255;
    while (last > first && h[last] == 0)
        --last;
    // Example: occupied bins 40..200 give (0,0), (40,0), (200,255), (255,255): inputs below 40 go
    // black and inputs above 200 go full.
    std::vector<TfPoint> pts = {{0, 0}};
    if (first > 0)
        pts.push_back({first, 0});
    if (last < 255)
        pts.push_back({last, 255});
    pts.push_back({255, 255});
    // A single occupied bin, or none below 255, puts two points on one x:
    // the later one steps right, or goes when there is no room for it.
    for (std::size_t i = 1; i < pts.size();) {
        if (pts[i].x > pts[i - 1].x) {
            ++i;
            continue;
        }
        int x = pts[i - 1].x + 1;
        bool room = x <= 255 && (i + 1 == pts.size() || x < pts[i + 1].x);
        if (room) {
            pts[i].x = x;
            ++i;
        } else {
            pts.erase(pts.begin() + std::ptrdiff_t(i));
        }
    }
    m_aPoints[m_nCurrent] = std::move(pts);
    Finish(true);
}

void CTransferFunction::Equalise()
{
    if (!m_pHistogram)
        return;
    std::uint8_t e[256];
    // One point per input value, so the column reproduces the equalisation table exactly,
    // whichever build is chosen.
    EqualiseLUT(e, *m_pHistogram);
    std::vector<TfPoint> pts(256);
    for (int i = 0; i < 256; ++i)
        pts[i] = {i, e[i]};
    m_aPoints[m_nCurrent] = std::move(pts);
    Finish(true);
}

void CTransferFunction::LinkChannels()
{
    // Alpha keeps its own points; only the colour channels follow red.
    for (int c : {kGreen, kBlue}) {
        m_aPoints[c] = m_aPoints[kRed];
        if (m_pTable)
            for (int i = 0; i < 256; ++i)
                (*m_pTable)[4 * i + c] = (*m_pTable)[4 * i + kRed];
    }
}

TfPosition CTransferFunction::AddPoint(int x, int y)
{
    std::vector<TfPoint>& pts = m_aPoints[m_nCurrent];
    TfPosition result = kNoPoint;
    // The new point goes before the first point with a larger x, keeping the list sorted. An x
    // already present, or past every point, inserts nothing and returns kNoPoint, though Finish
    // still rebuilds.
    for (std::size_t i = 0; i < pts.size(); ++i) {
        if (pts[i].x == x)
            return kNoPoint;
        if (pts[i].x > x) {
            pts.insert(pts.begin() + std::ptrdiff_t(i), TfPoint{x, y});
            result = TfPosition(i);
            break;
        }
    }
    Finish(true);
    return result;
}

TfPosition CTransferFunction::FindPoint(int x, int y) const
{
    const std::vector<TfPoint>& pts = m_aPoints[m_nCurrent];
    for (std::size_t i = 0; i < pts.size(); ++i) {
        // A hit is any point within distance 5 (squared distance under 25); the first such point
        // in list order wins.
        const std::int64_t dx = std::int64_t(pts[i].x) - x, dy = std::int64_t(pts[i].y) - y;
        // Only near points are squared: far ones would overflow the sum.
        if (std::abs(dx) < 5 && std::abs(dy) < 5 && dx * dx + dy * dy < 25)
            return TfPosition(i);
    }
    return kNoPoint;
}

void CTransferFunction::MovePoint(TfPosition position, int& x, int& y)
{
    std::vector<TfPoint>& pts = m_aPoints[m_nCurrent];
    if (position < 0 || std::size_t(position) >= pts.size())
        return;
    const auto i = std::size_t(position);
    // The end points keep x 0 and 255. An interior point stays strictly between its neighbours:
    // with neighbours at 40 and 60, x 100 becomes 59.
    if (i == 0) {
        x = 0;
    } else if (i + 1 == pts.size()) {
        x = 255;
    } else {
        assert(IsOnGraph(pts[i - 1]) && IsOnGraph(pts[i + 1]));
        x = std::max(x, pts[i - 1].x + 1);
        x = std::min(x, pts[i + 1].x - 1);
        // Neighbours out of order (a list read from a file) would put it
        // one off the graph.
        x = OnGraph(x);
    }
    y = std::clamp(y, 0, 255);
    pts[i] = {x, y};
    // The point count is unchanged, so the spline arrays are reused rather than reallocated.
    Finish(false);
}

// No null check here: every caller comes through BuildChannel, which returns when there is no
// table. Channel c of input i sits at 4 * i + c.
void CTransferFunction::SetColumn(int channel, int index, std::uint8_t value)
{
    (*m_pTable)[4 * std::size_t(index) + std::size_t(channel)] = value;
}

void CTransferFunction::BuildChannel(int channel, bool reallocate)
{
    if (!m_pTable || channel < 0 || channel > 3)
        return;
    if (m_bSpline == 0)
        BuildLinear(channel);
    else
        BuildSpline(channel, reallocate);
}

void CTransferFunction::BuildLinear(int channel)
{
    const std::vector<TfPoint>& pts = m_aPoints[channel];
    for (std::size_t s = 0; s + 1 < pts.size(); ++s) {
        const std::int64_t a = pts[s].x, b = pts[s].y, e = pts[s + 1].x, d = pts[s + 1].y;
        const std::int64_t width = e - a;
        // Equal or falling x: no segment to draw.
        if (width <= 0)
            continue;
        const float slope = float(d - b) / float(width);
        // from and to clip the segment to columns 0..255. Example: (40,0) to (60,255) has slope
        // 12.75, so column 50 gets 127.5, truncated to 127.
        const std::int64_t from = std::max<std::int64_t>(0, -a), to = std::min<std::int64_t>(width, 255 - a);
        for (std::int64_t i = from; i <= to; ++i)
            SetColumn(channel, int(a + i), LowByteOf(float(b) + float(i) * slope));
    }
}

void CTransferFunction::BuildSpline(int channel, bool reallocate)
{
    const std::vector<TfPoint>& pts = m_aPoints[channel];
    SplineArrays& s = m_spline[channel];
    const std::size_t n = pts.size();
    // A list replaced by the linked copy or the file reader may differ in
    // size from the arrays: they always follow the point count.
    if (reallocate || s.x.size() != n) {
        s = SplineArrays();
        s.x.resize(n);
        s.y.resize(n);
        s.y2.resize(n);
        s.u.resize(n);
    }
    for (std::size_t j = 0; j < n; ++j) {
        s.x[j] = pts[j].x;
        s.y[j] = pts[j].y;
    }
    if (n < 2)
        return;

    std::vector<double>& y2 = s.y2;
    std::vector<double>& u = s.u;
    // The zeros at both ends make the spline natural. The loop below is the forward pass of the
    // tridiagonal solve; the loop after it back-substitutes the second derivatives.
    y2[0] = u[0] = 0.0;
    for (std::size_t j = 1; j + 1 < n; ++j) {
        const double xm = s.x[j - 1], x = s.x[j], xp = s.x[j + 1];
        const double left = x - xm, right = xp - x, span = xp - xm;
        const double sig = span != 0.0 ? left / span : 0.0;
        const double p = sig * y2[j - 1] + 2.0;
        // Zero-width intervals break the spline there instead of dividing by 0.
        if (left == 0.0 || right == 0.0 || span == 0.0 || p == 0.0) {
            y2[j] = u[j] = 0.0;
            continue;
        }
        y2[j] = (sig - 1.0) / p;
        const double slopes = (s.y[j + 1] - double(s.y[j])) / right - (s.y[j] - double(s.y[j - 1])) / left;
        u[j] = (6.0 * slopes / span - sig * u[j - 1]) / p;
    }
    y2[n - 1] = 0.0;
    for (std::size_t k = n - 1; k-- > 0;)
        y2[k] = y2[k] * y2[k + 1] + u[k];

    for (int k = 0; k < 256; ++k) {
        const double v = EvalSpline(k, channel);
        // Rounds half up and clamps to a byte; a non-finite value writes 0.
        const double r = std::isfinite(v) ? std::clamp(std::floor(v + 0.5), 0.0, 255.0) : 0.0;
        SetColumn(channel, k, std::uint8_t(r));
    }
}

double CTransferFunction::EvalSpline(double t, int channel) const
{
    const SplineArrays& s = m_spline[channel];
    const std::size_t n = std::min({s.x.size(), s.y.size(), s.y2.size()});
    if (n == 0)
        return 0.0;
    // Bisection leaves x[lo] <= t < x[hi] inside the range. Outside it, the end interval is
    // extended; a single point gives h 0, so y[lo] is returned.
    std::size_t lo = 0, hi = n - 1;
    if (hi >= 2) {
        while (hi - lo > 1) {
            const std::size_t m = (hi + lo) / 2;
            if (s.x[m] > t)
                hi = m;
            else
                lo = m;
        }
    }
    const double h = double(s.x[hi]) - double(s.x[lo]);
    if (h == 0.0)
        return s.y[lo];
    const double q = 1.0 / h;
    const double b = (t - s.x[lo]) * q;
    const double a = q * (s.x[hi] - t);
    // The cubic spline interpolant: linear weights a and b plus the second-derivative correction
    // scaled by h squared over 6.
    return a * s.y[lo] + b * s.y[hi] + ((a * a * a - a) * s.y2[lo] + (b * b * b - b) * s.y2[hi]) * h * h * (1.0 / 6.0);
}

bool CTransferFunction::Save(const std::string& path) const
{
    std::vector<std::uint8_t> bytes{m_bSpline};
    for (const auto& pts : m_aPoints) {
        PutInt32(bytes, std::int32_t(pts.size()));
        for (const TfPoint& p : pts) {
            PutInt32(bytes, p.x);
            PutInt32(bytes, p.y);
        }
    }
    // The bytes go to the temporary path, and Commit is reached only after the write and the close
    // have both gone through.
    CSafeSave save(path);
    if (save.TempPath().empty())
        return false;
    CFile file;
    if (!file.Open(save.TempPath(), CFile::modeCreate | CFile::modeWrite | CFile::typeBinary))
        return false;
    try {
        file.WriteHuge(bytes.data(), bytes.size());
    } catch (const CFileException&) {
        return false;
    }
    file.Close();
    return save.Commit();
}

bool CTransferFunction::Load(const std::string& path)
{
    CFile file;
    if (!file.Open(path, CFile::modeRead | CFile::typeBinary))
        return false;
    // Counting the unread bytes lets an oversized count fail before any allocation: a count of
    // 1,000,000 with 100 bytes left needs 8,000,000 bytes and returns false.
    std::uint64_t remaining = file.GetLength();
    std::uint8_t flag = 0;
    if (remaining < 1 || file.Read(&flag, 1) != 1)
        return false;
    --remaining;
    std::vector<TfPoint> lists[4];
    for (auto& pts : lists) {
        std::uint8_t head[4];
        if (remaining < 4 || file.Read(head, 4) != 4)
            return false;
        remaining -= 4;
        const std::int32_t count = GetInt32(head);
        // The product is taken in 64 bits, so no 32-bit count can overflow it.
        if (count < 0 || std::uint64_t(count) * 8 > remaining)
            return false;
        std::vector<std::uint8_t> body(std::size_t(count) * 8);
        if (file.ReadHuge(body.data(), body.size()) != body.size())
            return false;
        remaining -= body.size();
        pts.resize(std::size_t(count));
        // A point off the graph can be neither drawn nor edited: it is held
        // on the graph. The list is kept as it is, in order and count.
        for (std::size_t i = 0; i < pts.size(); ++i)
            pts[i] = {OnGraph(GetInt32(&body[8 * i])), OnGraph(GetInt32(&body[8 * i + 4]))};
    }
    // The flag and the lists are taken only after all four lists were read, so a failed read
    // leaves everything as it was.
    m_bSpline = flag;
    for (int c = 0; c < 4; ++c) {
        m_aPoints[c] = std::move(lists[c]);
        BuildChannel(c, true);
    }
    return true;
}
