// The still world baked into cells, and the unit shapes' faces that the baked cells cull by.
#include "app/window/batch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "app/window/draw3d.h"
#include "host/object.h"
#include "host/render.h"
#include "tests/unit/world_fixture.h"

namespace {

using app::StaticBatch;

class WindowBatch : public vyktest::WorldTest {
  protected:
    void SetUp() override { world().Boot(); }
    host::ShapeRenderer* Make(const char* name, host::Vector3 at,
                              host::Shape shape = host::Shape::Box) {
        auto go = host::GameObject::Create(name);
        go->transform().setPosition(at);
        auto r = go->AddComponent<host::ShapeRenderer>();
        r->shape = shape;
        keep.push_back(r);
        return r.get();
    }
    StaticBatch::Shape At(host::ShapeRenderer* r, host::Vector3 p, host::Color c = {1, 1, 1, 1},
                          host::Vector3 scale = {1, 1, 1}) {
        return {r, int(r->shape), host::Matrix4::TRS(p, host::Quaternion::identity(), scale), c};
    }
    // Runs that many frames of the same shapes; the loose ones of the last.
    std::vector<size_t> Frames(int n, const std::vector<StaticBatch::Shape>& shapes) {
        std::vector<size_t> loose;
        for (int i = 0; i < n; ++i) batch.Update(shapes, loose);
        return loose;
    }
    size_t ReadyCells() const {
        return size_t(std::count_if(batch.cells().begin(), batch.cells().end(),
                                    [](const StaticBatch::Cell& c) { return c.ready(); }));
    }
    StaticBatch batch;
    std::vector<host::Ref<host::ShapeRenderer>> keep;
};

TEST_F(WindowBatch, StillShapesAreBakedOnceSettledAndMovedOnesLeave) {
    auto* a = Make("A", {1, 0, 1});
    auto* b = Make("B", {3, 0, 1});
    auto* far = Make("Far", {500, 0, 500});
    std::vector<StaticBatch::Shape> shapes = {At(a, {1, 0, 1}), At(b, {3, 0, 1}),
                                              At(far, {500, 0, 500})};
    // Not yet settled: every shape is sent on its own.
    EXPECT_EQ(Frames(StaticBatch::kSettleFrames, shapes).size(), 3u);
    EXPECT_TRUE(Frames(1, shapes).empty());
    EXPECT_EQ(batch.baked(), 3u);
    EXPECT_EQ(ReadyCells(), 2u);  // a and b share a cell, the far one has its own
    const auto& cells = batch.cells();
    size_t ab = cells[0].indices.size() > cells[1].indices.size() ? 0 : 1;
    const uint64_t version = cells[ab].version;
    EXPECT_EQ(cells[ab].indices.size(), 2 * 36u);

    // b moves: it is loose at once, and its cell is rebuilt without it that same frame.
    shapes[1] = At(b, {3, 0, 2});
    auto loose = Frames(1, shapes);
    ASSERT_EQ(loose.size(), 1u);
    EXPECT_EQ(loose[0], 1u);
    EXPECT_GT(cells[ab].version, version);
    EXPECT_EQ(cells[ab].indices.size(), 36u);
    // The baked box is where a is, not where b was.
    for (const auto& v : cells[ab].vertices) EXPECT_NEAR(v.position[0], 1, 0.5f + 1e-5f);

    // Having left once, b waits twice as long before it is baked again.
    EXPECT_EQ(Frames(StaticBatch::kSettleFrames + 1, shapes).size(), 1u);
    EXPECT_TRUE(Frames(StaticBatch::kSettleFrames, shapes).empty());
    EXPECT_EQ(batch.baked(), 3u);
}

TEST_F(WindowBatch, ChangedHiddenOrSeeThroughShapesAreNotDrawnFromTheBake) {
    auto* a = Make("A", {0, 0, 0});
    auto* b = Make("B", {1, 0, 0});
    auto* glass = Make("Glass", {2, 0, 0});
    std::vector<StaticBatch::Shape> shapes = {At(a, {0, 0, 0}), At(b, {1, 0, 0}),
                                              At(glass, {2, 0, 0}, {1, 1, 1, 0.5f})};
    auto loose = Frames(StaticBatch::kSettleFrames + 1, shapes);
    // See-through shapes keep their place in the nearest-first order of the loose ones.
    EXPECT_EQ(loose, (std::vector<size_t>{2}));

    // A new colour is a change like a move.
    shapes[0].color = {1, 0, 0, 1};
    EXPECT_EQ(Frames(1, shapes), (std::vector<size_t>{0, 2}));

    // A shape no longer given (switched off, destroyed) leaves its cell: nothing baked draws it.
    shapes.erase(shapes.begin() + 1);
    Frames(1, shapes);
    EXPECT_EQ(batch.baked(), 0u);
    for (const auto& c : batch.cells()) EXPECT_FALSE(c.ready() && !c.indices.empty());
}

TEST_F(WindowBatch, AFirstBakeIsSpreadOverFramesAndMirroredShapesWindBack) {
    std::vector<StaticBatch::Shape> shapes;
    // Three cells, each of more shapes than half the budget: one cell per frame.
    const size_t perCell = StaticBatch::kBakeBudget / 2 + 1;
    for (int cell = 0; cell < 3; ++cell)
        for (size_t i = 0; i < perCell; ++i) {
            const host::Vector3 p{float(cell) * StaticBatch::kCellSize + 1, 0, float(i) * 0.01f};
            shapes.push_back(At(Make("S", p), p));
        }
    Frames(StaticBatch::kSettleFrames, shapes);
    std::vector<size_t> loose;
    size_t previous = shapes.size();
    for (int frame = 0; frame < 3; ++frame) {
        batch.Update(shapes, loose);
        EXPECT_EQ(loose.size(), previous - perCell) << frame;
        previous = loose.size();
    }

    // A mirrored box keeps its faces turned outwards once baked.
    batch.Clear();
    auto* m = Make("Mirrored", {0, 0, 0});
    const std::vector<StaticBatch::Shape> one = {At(m, {0, 0, 0}, {1, 1, 1, 1}, {-2, 1, 1})};
    Frames(StaticBatch::kSettleFrames + 1, one);
    ASSERT_EQ(batch.baked(), 1u);
    const auto& cell = batch.cells().front();
    for (size_t t = 0; t < cell.indices.size(); t += 3) {
        auto at = [&](size_t k) {
            const auto& v = cell.vertices[cell.indices[t + k]];
            return host::Vector3{v.position[0], v.position[1], v.position[2]};
        };
        const host::Vector3 n = host::Vector3::Cross(at(1) - at(0), at(2) - at(0));
        const host::Vector3 out = (at(0) + at(1) + at(2)) * (1.0f / 3);
        EXPECT_GT(host::Vector3::Dot(n, out), 0) << "triangle " << t / 3;
    }
}

TEST_F(WindowBatch, ACellGoesSmallestFirstSoThatFarAwayTheSmallestAreLeftOut) {
    // A post as thin as its pole however tall, a crate, a building; given biggest first.
    auto* building = Make("Building", {10, 0, 10});
    auto* crate = Make("Crate", {5, 0, 5});
    auto* post = Make("Post", {2, 0, 2});
    const std::vector<StaticBatch::Shape> shapes = {
        At(building, {10, 0, 10}, {1, 1, 1, 1}, {12, 30, 12}),
        At(crate, {5, 0, 5}, {1, 1, 1, 1}, {1, 1, 1}),
        At(post, {2, 0, 2}, {1, 1, 1, 1}, {0.2f, 6, 0.2f})};
    Frames(StaticBatch::kSettleFrames + 1, shapes);
    ASSERT_EQ(batch.baked(), 3u);
    const auto& cell = batch.cells().front();
    EXPECT_EQ(cell.sizes, (std::vector<float>{0.2f, 1, 12}));
    EXPECT_EQ(cell.FirstIndexOfSize(0), 0u);
    EXPECT_EQ(cell.FirstIndexOfSize(0.5f), 36u);
    EXPECT_EQ(cell.FirstIndexOfSize(5), 72u);
    EXPECT_EQ(cell.FirstIndexOfSize(20), cell.indices.size());
    // The building's box is the last 36 indices, round x = 10 (6 either side).
    for (size_t i = 72; i < cell.indices.size(); ++i)
        EXPECT_NEAR(cell.vertices[cell.indices[i]].position[0], 10, 6.001f);
}

// Baked faces are lit from the normal on the vertex that ends each triangle: for every shape,
// mirrored or not, that vertex carries its own face's outward normal.
TEST_F(WindowBatch, EveryBakedTriangleEndsOnAVertexWithItsFacesNormal) {
    const host::Shape kinds[] = {host::Shape::Box, host::Shape::Sphere, host::Shape::Cylinder,
                                 host::Shape::Plane, host::Shape::Capsule};
    for (const host::Vector3 scale : {host::Vector3{1, 1, 1}, host::Vector3{-2, 0.5f, 3}}) {
        for (host::Shape kind : kinds) {
            batch.Clear();
            auto* r = Make("S", {0, 0, 0}, kind);
            Frames(StaticBatch::kSettleFrames + 1, {At(r, {0, 0, 0}, {1, 1, 1, 1}, scale)});
            ASSERT_EQ(batch.baked(), 1u);
            const auto& cell = batch.cells().front();
            for (size_t t = 0; t < cell.indices.size(); t += 3) {
                auto at = [&](size_t k) {
                    const auto& v = cell.vertices[cell.indices[t + k]].position;
                    return host::Vector3{v[0], v[1], v[2]};
                };
                const host::Vector3 face =
                    host::Vector3::Cross(at(1) - at(0), at(2) - at(0)).normalized();
                const auto& n = cell.vertices[cell.indices[t + 2]].normal;
                const host::Vector3 carried =
                    host::Vector3{float(n[0]), float(n[1]), float(n[2])}.normalized();
                EXPECT_GT(host::Vector3::Dot(face, carried), 0.99f)
                    << "shape " << int(kind) << " scale x " << scale.x << " triangle " << t / 3;
            }
        }
    }
}

// The faces of every unit shape wind the same way, outwards, so a culled face is always one
// turned away from the camera.
TEST(WindowShapes, FacesWindOutwards) {
    std::vector<float> pos;
    std::vector<unsigned> idx;
    for (int p = 0; p < app::kPrimitiveCount; ++p) {
        app::PrimitiveGeometry(app::Primitive(p), pos, idx);
        for (size_t t = 0; t < idx.size(); t += 3) {
            auto at = [&](size_t k) {
                const unsigned i = idx[t + k];
                return host::Vector3{pos[i * 3], pos[i * 3 + 1], pos[i * 3 + 2]};
            };
            const host::Vector3 n = host::Vector3::Cross(at(1) - at(0), at(2) - at(0));
            // The plane faces up; the solids away from their centre.
            const host::Vector3 out = app::Primitive(p) == app::Primitive::Plane
                                          ? host::Vector3{0, 1, 0}
                                          : (at(0) + at(1) + at(2)) * (1.0f / 3);
            EXPECT_GT(host::Vector3::Dot(n, out), 0) << "shape " << p << " triangle " << t / 3;
        }
    }
}

}  // namespace
