#include "app/window/batch.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>

#include "app/window/shapes.h"

namespace app {

namespace {
bool Same(const host::Matrix4& a, const host::Matrix4& b) {
    return std::memcmp(a.m, b.m, sizeof a.m) == 0;
}
bool Same(const host::Color& a, const host::Color& b) {
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}
float Determinant3(const host::Matrix4& m) {
    return m(0, 0) * (m(1, 1) * m(2, 2) - m(1, 2) * m(2, 1)) -
           m(0, 1) * (m(1, 0) * m(2, 2) - m(1, 2) * m(2, 0)) +
           m(0, 2) * (m(1, 0) * m(2, 1) - m(1, 1) * m(2, 0));
}
// A shape's second-longest side: what decides whether it covers a pixel (a lamp post is as
// thin as its pole however tall).
float Size(const host::Matrix4& m) {
    float side[3];
    for (int c = 0; c < 3; ++c)
        side[c] = std::sqrt(m(0, c) * m(0, c) + m(1, c) * m(1, c) + m(2, c) * m(2, c));
    std::sort(side, side + 3);
    return side[1];
}
uint8_t Byte(float v) {
    return uint8_t(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}
int8_t Signed(float v) {
    return int8_t(std::lround(std::clamp(v, -1.0f, 1.0f) * 127.0f));
}
host::Vector3 At(const std::vector<float>& pos, unsigned i) {
    return {pos[i * 3], pos[i * 3 + 1], pos[i * 3 + 2]};
}

// Lays a unit shape out for flat shading from one vertex a face: every face (a triangle, or
// the two triangles of a flat quad) gets a vertex of its own that ends each of its triangles,
// where the baked mesh keeps the face's normal. Triangles are only turned round (the winding
// stays); a face that finds no free vertex of its own gets a copy of one.
void FlatLayout(std::vector<float>& pos, std::vector<unsigned>& idx) {
    const size_t triangles = idx.size() / 3;
    auto normal = [&](size_t t) {
        const host::Vector3 a = At(pos, idx[t * 3]), b = At(pos, idx[t * 3 + 1]),
                            c = At(pos, idx[t * 3 + 2]);
        return host::Vector3::Cross(b - a, c - a).normalized();
    };
    // Faces: a triangle, or it and the next when they share an edge and lie in one plane.
    std::vector<std::vector<size_t>> faces;
    std::vector<std::vector<unsigned>> candidates;
    for (size_t t = 0; t < triangles; ++t) {
        std::vector<unsigned> mine(idx.begin() + long(t * 3), idx.begin() + long(t * 3 + 3));
        if (t + 1 < triangles && host::Vector3::Dot(normal(t), normal(t + 1)) > 0.9999f) {
            std::vector<unsigned> shared;
            for (size_t k = 0; k < 3; ++k)
                if (std::find(mine.begin(), mine.end(), idx[(t + 1) * 3 + k]) != mine.end())
                    shared.push_back(idx[(t + 1) * 3 + k]);
            if (shared.size() == 2) {
                faces.push_back({t, t + 1});
                candidates.push_back(shared);
                ++t;
                continue;
            }
        }
        faces.push_back({t});
        candidates.push_back(mine);
    }
    // A vertex for every face: augmenting paths (a face takes a vertex, moving its holder to
    // another of that one's own when it has one).
    std::vector<int> owner(pos.size() / 3, -1);
    std::vector<int> seen;
    std::function<bool(size_t)> take = [&](size_t f) {
        for (unsigned v : candidates[f]) {
            if (seen[v] == int(f)) continue;
            seen[v] = int(f);
            if (owner[v] < 0 || take(size_t(owner[v]))) {
                owner[v] = int(f);
                return true;
            }
        }
        return false;
    };
    std::vector<unsigned> vertexOf(faces.size());
    for (size_t f = 0; f < faces.size(); ++f) {
        seen.assign(owner.size(), -1);
        if (!take(f)) {
            const unsigned v = candidates[f][0];
            pos.insert(pos.end(), {pos[v * 3], pos[v * 3 + 1], pos[v * 3 + 2]});
            const auto copy = unsigned(owner.size());
            owner.push_back(int(f));
            // The copy stands in for the vertex in this face's triangles.
            for (size_t t : faces[f])
                for (size_t k = 0; k < 3; ++k)
                    if (idx[t * 3 + k] == v) idx[t * 3 + k] = copy;
        }
    }
    for (size_t v = 0; v < owner.size(); ++v)
        if (owner[v] >= 0) vertexOf[size_t(owner[v])] = unsigned(v);
    for (size_t f = 0; f < faces.size(); ++f)
        for (size_t t : faces[f])
            while (idx[t * 3 + 2] != vertexOf[f])
                std::rotate(idx.begin() + long(t * 3), idx.begin() + long(t * 3 + 1),
                            idx.begin() + long(t * 3 + 3));
}
}  // namespace

size_t StaticBatch::Cell::FirstIndexOfSize(float size) const {
    const auto it = std::lower_bound(sizes.begin(), sizes.end(), size);
    return it == sizes.end() ? indices.size() : starts[size_t(it - sizes.begin())];
}

void StaticBatch::Clear() {
    records_.clear();
    current_.clear();
    previous_.clear();
    cells_.clear();
    cellIndex_.clear();
}

size_t StaticBatch::baked() const {
    size_t n = 0;
    for (const Cell& c : cells_)
        if (c.ready()) n += c.members.size();
    return n;
}

int StaticBatch::CellAt(const host::Vector3& p) {
    const auto ix = int64_t(std::floor(p.x / kCellSize)), iz = int64_t(std::floor(p.z / kCellSize));
    const int64_t key = (ix << 32) ^ (iz & 0xffffffff);
    auto [it, added] = cellIndex_.try_emplace(key, int(cells_.size()));
    if (added) cells_.emplace_back();
    return it->second;
}

void StaticBatch::Leave(Record& r, const host::ShapeRenderer* key) {
    Cell& cell = cells_[size_t(r.cell)];
    auto& m = cell.members;
    if (auto it = std::find(m.begin(), m.end(), key); it != m.end()) m.erase(it);
    cell.dirty = true;
    r.cell = -1;
    r.settle = std::min(r.settle * 2, kMaxSettleFrames);
}

void StaticBatch::Build(Cell& cell) {
    if (unitPositions_.empty()) {
        unitPositions_.resize(kPrimitiveCount);
        unitIndices_.resize(kPrimitiveCount);
        for (int p = 0; p < kPrimitiveCount; ++p) {
            PrimitiveGeometry(Primitive(p), unitPositions_[size_t(p)], unitIndices_[size_t(p)]);
            FlatLayout(unitPositions_[size_t(p)], unitIndices_[size_t(p)]);
        }
    }
    cell.vertices.clear();
    cell.indices.clear();
    // Small things first: the kerbs, the road's markings, a facade's bands and the lamps hide
    // parts of the buildings and the ground behind them, which then fail the depth test instead
    // of being shaded twice; and far away the smallest are a suffix left out.
    std::sort(cell.members.begin(), cell.members.end(),
              [this](const host::ShapeRenderer* a, const host::ShapeRenderer* b) {
                  return Size(records_.at(a).world) < Size(records_.at(b).world);
              });
    cell.sizes.clear();
    cell.starts.clear();
    host::Vector3 lo{1e30f, 1e30f, 1e30f}, hi{-1e30f, -1e30f, -1e30f};
    for (const host::ShapeRenderer* key : cell.members) {
        const Record& r = records_.at(key);
        cell.sizes.push_back(Size(r.world));
        cell.starts.push_back(unsigned(cell.indices.size()));
        const auto& pos = unitPositions_[size_t(r.shape)];
        const auto& idx = unitIndices_[size_t(r.shape)];
        const auto base = unsigned(cell.vertices.size());
        const uint8_t rgba[4] = {Byte(r.color.r), Byte(r.color.g), Byte(r.color.b),
                                 Byte(r.color.a)};
        for (size_t i = 0; i < pos.size(); i += 3) {
            const host::Vector3 p = r.world.MultiplyPoint({pos[i], pos[i + 1], pos[i + 2]});
            lo = host::Vector3::Min(lo, p);
            hi = host::Vector3::Max(hi, p);
            cell.vertices.push_back(
                {{p.x, p.y, p.z}, {0, 0, 0, 0}, {rgba[0], rgba[1], rgba[2], rgba[3]}});
        }
        // A mirroring matrix turns the faces inside out: wind them back, keeping the vertex
        // that ends each triangle.
        const bool mirrored = Determinant3(r.world) < 0;
        for (size_t t = 0; t + 2 < idx.size(); t += 3) {
            const unsigned a = base + idx[mirrored ? t + 1 : t],
                           b = base + idx[mirrored ? t : t + 1], c = base + idx[t + 2];
            cell.indices.insert(cell.indices.end(), {a, b, c});
            auto world = [&](unsigned v) {
                const auto& q = cell.vertices[v].position;
                return host::Vector3{q[0], q[1], q[2]};
            };
            const host::Vector3 n =
                host::Vector3::Cross(world(b) - world(a), world(c) - world(a)).normalized();
            int8_t* out = cell.vertices[c].normal;
            out[0] = Signed(n.x), out[1] = Signed(n.y), out[2] = Signed(n.z);
        }
    }
    cell.centre = (lo + hi) * 0.5f;
    cell.radius = cell.vertices.empty() ? 0 : (hi - lo).magnitude() * 0.5f;
    cell.built = true;
    cell.dirty = false;
    // Never the same twice, even after Clear: a GL copy of an older cell at this index is stale.
    cell.version = ++versions_;
}

void StaticBatch::Update(const std::vector<Shape>& shapes, std::vector<size_t>& loose) {
    ++frame_;
    // The shapes mostly come in last frame's order: their records are found by position, and
    // the map is only asked for the others.
    previous_.swap(current_);
    current_.clear();
    bool sameOrder = shapes.size() == previous_.size();
    for (size_t i = 0; i < shapes.size(); ++i) {
        const Shape& s = shapes[i];
        Record* found =
            i < previous_.size() && previous_[i]->key == s.renderer ? previous_[i] : nullptr;
        bool added = false;
        if (!found) {
            sameOrder = false;
            auto [it, inserted] = records_.try_emplace(s.renderer);
            found = &it->second;
            found->key = s.renderer;
            added = inserted;
        }
        Record& r = *found;
        current_.push_back(&r);
        if (added) {
            r.still = 0;
        } else if (r.shape == s.shape && (!s.moved || Same(r.world, s.world)) &&
                   Same(r.color, s.color)) {
            r.still = std::min(r.still + 1, kMaxSettleFrames);
            r.seen = frame_;
            if (r.cell >= 0 || r.still < r.settle) continue;
        } else {
            r.still = 0;
            if (r.cell >= 0) Leave(r, s.renderer);
        }
        r.world = s.world;
        r.color = s.color;
        r.shape = s.shape;
        r.seen = frame_;
        // Only what hides what is behind it: see-through shapes stay in the caller's order.
        if (r.cell < 0 && r.still >= r.settle && s.color.a >= 1 && s.shape >= 0 &&
            s.shape < kPrimitiveCount) {
            r.cell = CellAt(s.world.MultiplyPoint(host::Vector3()));
            cells_[size_t(r.cell)].members.push_back(s.renderer);
            cells_[size_t(r.cell)].dirty = true;
        }
    }
    // What was not drawn this frame (switched off, destroyed, made invisible) leaves its cell;
    // when every shape came where it was last frame, none is missing.
    for (auto it = records_.begin(); !sameOrder && it != records_.end();) {
        if (it->second.seen == frame_) {
            ++it;
            continue;
        }
        if (it->second.cell >= 0) Leave(it->second, it->first);
        it = records_.erase(it);
    }
    size_t budget = kBakeBudget;
    for (Cell& cell : cells_) {
        if (!cell.dirty) continue;
        // An emptied cell is only cleared; a cell over the budget waits for the next frame,
        // drawn shape by shape meanwhile.
        if (!cell.members.empty() && cell.members.size() > budget && budget < kBakeBudget) continue;
        Build(cell);
        budget -= std::min(budget, cell.members.size());
    }
    loose.clear();
    for (size_t i = 0; i < shapes.size(); ++i) {
        const Record& r = *current_[i];
        if (r.cell < 0 || !cells_[size_t(r.cell)].ready()) loose.push_back(i);
    }
}

}  // namespace app
