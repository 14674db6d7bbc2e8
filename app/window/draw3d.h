#pragma once
// The world's shapes: unit primitives drawn instanced, one draw call per primitive kind,
// flat-shaded (one normal per face, from the screen-space slope of the position) under one
// directional light.
#include <array>
#include <vector>

#include "app/window/batch.h"
#include "app/window/gl.h"
#include "app/window/shapes.h"
#include "host/math.h"

namespace app {

struct Lighting {
    // The direction the light travels, in world space.
    host::Vector3 direction{0.3f, -1.0f, 0.5f};
    host::Color color{1, 0.96f, 0.9f, 1};
    float intensity = 1;
    host::Color ambient{0.38f, 0.4f, 0.45f, 1};
};

struct View3D {
    host::Matrix4 viewProjection = host::Matrix4::identity();
    host::Vector3 eye;
    // The camera's right and up axes in world space, which particles face.
    host::Vector3 right{1, 0, 0}, up{0, 1, 0};
    float farPlane = 1000;
    host::Color fog{0.55f, 0.7f, 0.85f, 1};
};

class Draw3D {
  public:
    Draw3D();
    ~Draw3D();
    Draw3D(const Draw3D&) = delete;
    Draw3D& operator=(const Draw3D&) = delete;

    void Begin(const View3D& view, const Lighting& light);
    void Add(Primitive p, const host::Matrix4& model, const host::Color& color);
    // A particle: a soft round sprite of `size` facing the camera (whose right and up axes were
    // given to Begin), drawn after the shapes, all in one call.
    void AddParticle(const host::Vector3& position, float size, const host::Color& color);
    // A soft round shadow of that diameter lying flat (on x-z) at a point on the ground, drawn
    // over the shapes and under the particles, in one call.
    void AddShadow(const host::Vector3& position, float diameter, float darkness);
    // Brings the GL copy of the batch's baked cells up to date: only the cells rebuilt since
    // are uploaded again (all of them in one buffer, each in a slot with room to grow).
    void UpdateStill(const StaticBatch& batch);
    // A baked cell (`id` its index in the batch), drawn after the loose shapes in the order the
    // cells are added, from its index `first` (the smaller shapes before it left out); all the
    // cells of a frame in one draw call.
    void AddCell(size_t id, size_t first = 0);
    // Draws what was added since Begin, with depth, into the current viewport: the shapes, then
    // the particles blended over them (they glow: each adds its light, and none hides another).
    void Flush();
    size_t instances() const;
    size_t cells() const { return cellCounts_.size(); }
    size_t particles() const { return particles_.size(); }
    size_t shadows() const { return shadows_.size(); }

  private:
    struct Instance {
        float model[16];
        float color[4];
    };
    struct Mesh {
        GLuint vao = 0, vbo = 0, ibo = 0, instances = 0;
        GLsizei indexCount = 0;
        size_t capacity = 0;
        std::vector<Instance> queue;
    };
    struct Sprite {
        float center[3];
        float size;
        float color[4];
    };
    // One instanced call for a batch of sprites in the plane of right and up.
    void FlushSprites(std::vector<Sprite>& sprites, const host::Vector3& right,
                      const host::Vector3& up, bool additive);
    void Build(Mesh& mesh, const std::vector<float>& positions,
               const std::vector<unsigned>& indices);

    struct {
        GLuint vao = 0, vbo = 0, ibo = 0;
    } still_;
    // Where each baked cell lies in the still buffers, and the version uploaded there.
    struct Slot {
        size_t baseVertex = 0, firstIndex = 0, vertexRoom = 0, indexRoom = 0, indexCount = 0;
        uint64_t version = 0;
    };
    std::vector<Slot> slots_;
    // This frame's cells in view: one multi-draw.
    std::vector<GLsizei> cellCounts_;
    std::vector<const void*> cellOffsets_;
    std::vector<GLint> cellBases_;
    // A cell's indices with its base vertex added, where the driver cannot add it (ES 3.0).
    std::vector<unsigned> rebased_;
    // Some loose shape this frame is see-through, so the loose shapes are blended.
    bool blended_ = false;

    GLuint bakedProgram_ = 0;
    struct {
        GLint viewProj = -1, lightDir = -1, lightColor = -1, ambient = -1, eye = -1, fog = -1,
              fogDist = -1;
    } baked_;

    GLuint program_ = 0;
    GLint viewProjLoc_ = -1, lightDirLoc_ = -1, lightColorLoc_ = -1, ambientLoc_ = -1, eyeLoc_ = -1,
          fogLoc_ = -1, fogDistLoc_ = -1;
    std::array<Mesh, kPrimitiveCount> meshes_;
    GLuint spriteProgram_ = 0, spriteVao_ = 0, spriteCorners_ = 0, spriteInstances_ = 0;
    GLint spriteViewProjLoc_ = -1, spriteRightLoc_ = -1, spriteUpLoc_ = -1, spriteEyeLoc_ = -1,
          spriteFogDistLoc_ = -1;
    size_t spriteCapacity_ = 0;
    std::vector<Sprite> particles_, shadows_;
    View3D view_;
    Lighting light_;
};

}  // namespace app
