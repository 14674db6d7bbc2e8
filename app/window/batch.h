#pragma once
// The still part of the world, baked. A software renderer pays for every shape it is sent, so a
// city of thousands of boxes sent one by one costs more than all their triangles together. Shapes
// that have not moved, changed colour or switched off for a while are baked in world space into
// the mesh of the city cell they stand in, and a cell is sent whole; what moves is sent shape by
// shape. A baked shape that changes leaves its cell, which is rebuilt without it, and is sent on
// its own until it has been still again for a while.
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "host/math.h"
#include "host/render.h"

namespace app {

class StaticBatch {
  public:
    // Frames a shape must stay unchanged before it is baked; a shape that keeps leaving its cell
    // waits twice as long each time (up to kMaxSettleFrames), so a blinking light does not
    // rebuild its cell every few frames.
    static constexpr int kSettleFrames = 30;
    static constexpr int kMaxSettleFrames = 960;
    // The side of a city cell on the ground, in metres.
    static constexpr float kCellSize = 48;
    // Shapes baked per frame at most: a scene's first bake is spread over frames, its cells
    // drawn shape by shape until then.
    static constexpr size_t kBakeBudget = 1200;

    struct Vertex {
        float position[3];
        // The face's outward normal on the vertex that ends its triangles (the one a flat
        // value is taken from); nothing on the others.
        int8_t normal[4];
        uint8_t color[4];
    };
    struct Cell {
        std::vector<Vertex> vertices;
        std::vector<unsigned> indices;
        // Round its vertices, for culling and the nearest-first order.
        host::Vector3 centre;
        float radius = 0;
        // Moves on every rebuild, so the GL copy knows it is stale.
        uint64_t version = 0;
        // The shapes go smallest first; each one's size (its second-longest side) and where its
        // triangles start in `indices`, so that far away the smallest can be left out.
        std::vector<float> sizes;
        std::vector<unsigned> starts;
        // Where the triangles of the shapes at least `size` across begin in `indices`.
        size_t FirstIndexOfSize(float size) const;
        // Built and still what its members look like: drawn whole.
        bool ready() const { return built && !dirty && !indices.empty(); }

      private:
        friend class StaticBatch;
        std::vector<const host::ShapeRenderer*> members;
        bool built = false, dirty = false;
    };
    // One shape this frame, as the view found it: on, visible and not a trigger volume.
    struct Shape {
        const host::ShapeRenderer* renderer;
        int shape;  // host::Shape
        host::Matrix4 world;
        host::Color color;
        // False when the caller knows the shape has not moved since the last frame (its
        // transform's change stamp): its matrix is not compared again.
        bool moved = true;
    };

    // Takes every shape drawn this frame (any order), bakes and unbakes, and fills `loose` with
    // the indices into `shapes` of those the caller sends itself. Shapes not given are dropped.
    void Update(const std::vector<Shape>& shapes, std::vector<size_t>& loose);
    // Forgets everything (a new World).
    void Clear();

    const std::vector<Cell>& cells() const { return cells_; }
    size_t baked() const;

  private:
    // Known by address, never read through it: a new shape at a freed one's address takes its
    // record, which is right when it looks the same and is mended on the frame it does not.
    struct Record {
        const host::ShapeRenderer* key = nullptr;
        host::Matrix4 world;
        host::Color color;
        int shape = 0;
        int still = 0;
        int settle = kSettleFrames;
        int cell = -1;
        uint64_t seen = 0;
    };
    int CellAt(const host::Vector3& p);
    void Leave(Record& r, const host::ShapeRenderer* key);
    void Build(Cell& cell);

    std::unordered_map<const host::ShapeRenderer*, Record> records_;
    std::vector<Cell> cells_;
    std::unordered_map<int64_t, int> cellIndex_;
    uint64_t frame_ = 0, versions_ = 0;
    // This frame's records, in the order of the shapes given (the map's nodes do not move).
    std::vector<Record*> current_, previous_;
    // Unit geometry of each primitive, fetched once.
    std::vector<std::vector<float>> unitPositions_;
    std::vector<std::vector<unsigned>> unitIndices_;
};

}  // namespace app
