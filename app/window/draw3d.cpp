/*
 * Draws one frame of 3D with OpenGL from queues filled on the CPU: loose shapes as one instanced
 * call per primitive, baked city cells as one multi-draw from a shared buffer, then soft round
 * sprites for shadows and particles. A frame runs from Begin, which empties the queues and stores
 * the view and light, through the Add calls to Flush, which uploads, draws and empties them again.
 * UpdateStill has to bring the shared cell buffer up to date before AddCell is called, because
 * AddCell reads the slots it lays out. The attribute locations written in the shaders are repeated
 * by number where the vertex arrays are set up, so the two must change together.
 */
#include "app/window/draw3d.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <initializer_list>
#include <utility>

namespace app {

namespace {
// The model matrix arrives as four vec4 attributes that mat4() takes as columns, so the sixteen
// floats copied by Add have to be in column order. Locations 0 to 5 are the ones Build sets up.
const char* kVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec4 aModel0;
layout(location = 2) in vec4 aModel1;
layout(location = 3) in vec4 aModel2;
layout(location = 4) in vec4 aModel3;
layout(location = 5) in vec4 aColor;
uniform mat4 uViewProj;
out vec3 vWorld;
// One colour to a shape: not interpolated across its faces.
flat out vec4 vColor;
void main() {
    vec4 world = mat4(aModel0, aModel1, aModel2, aModel3) * vec4(aPos, 1.0);
    vWorld = world.xyz;
    vColor = aColor;
    gl_Position = uViewProj * world;
}
)";
// The face normal comes from how the position changes across the screen, so every face is
// flat whatever the mesh shares. In this left-handed world cross(dy, dx) faces the viewer.
const char* kFragment = R"(#version 330 core
in vec3 vWorld;
flat in vec4 vColor;
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform vec3 uEye;
uniform vec3 uFog;
uniform float uFogDist;
out vec4 outColor;
void main() {
    vec3 n = normalize(cross(dFdy(vWorld), dFdx(vWorld)));
    float diffuse = max(dot(n, -uLightDir), 0.0);
    vec3 c = vColor.rgb * (uAmbient + uLightColor * diffuse);
    float f = clamp(length(vWorld - uEye) / uFogDist, 0.0, 1.0);
    outColor = vec4(mix(c, uFog, f * f * 0.7), vColor.a);
}
)";

// The baked still world: in world space, lit once a face from the normal its last vertex
// carries (flat: the same light as the shapes' screen-space normal gives a face turned to the
// camera), so each pixel only adds the fog.
const char* kBakedVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 5) in vec4 aColor;
layout(location = 6) in vec3 aNormal;
uniform mat4 uViewProj;
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
out vec3 vWorld;
flat out vec3 vLit;
void main() {
    vec3 n = aNormal * inversesqrt(max(dot(aNormal, aNormal), 1e-8));
    float diffuse = max(dot(n, -uLightDir), 0.0);
    vLit = aColor.rgb * (uAmbient + uLightColor * diffuse);
    vWorld = aPos;
    gl_Position = uViewProj * vec4(aPos, 1.0);
}
)";
// The fog follows the same curve as in kFragment, so a shape does not change its haze when it
// moves between loose and baked. Halfway to uFogDist f is 0.5 and 0.5 * 0.5 * 0.7 mixes in 17.5%
// fog; at uFogDist and beyond it stays at 70%, so distant things never fade out wholly. Alpha is
// fixed at 1 because cells are drawn without blending.
const char* kBakedFragment = R"(#version 330 core
in vec3 vWorld;
flat in vec3 vLit;
uniform vec3 uEye;
uniform vec3 uFog;
uniform float uFogDist;
out vec4 outColor;
void main() {
    float f = clamp(length(vWorld - uEye) / uFogDist, 0.0, 1.0);
    outColor = vec4(mix(vLit, uFog, f * f * 0.7), 1.0);
}
)";

// Particles: a quad round its centre in the camera's plane, faded to nothing at the rim and
// towards the far plane (fog hides the glow as it hides the shapes).
const char* kSpriteVertex = R"(#version 330 core
layout(location = 0) in vec2 aCorner;
layout(location = 1) in vec4 aCenterSize;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProj;
uniform vec3 uRight;
uniform vec3 uUp;
uniform vec3 uEye;
uniform float uFogDist;
out vec2 vAt;
out vec4 vColor;
void main() {
    vec3 world = aCenterSize.xyz + (aCorner.x * uRight + aCorner.y * uUp) * aCenterSize.w;
    vAt = aCorner * 2.0;
    float f = clamp(length(aCenterSize.xyz - uEye) / uFogDist, 0.0, 1.0);
    vColor = vec4(aColor.rgb, aColor.a * (1.0 - f * f * 0.7));
    gl_Position = uViewProj * vec4(world, 1.0);
}
)";
// vAt runs from -1 to 1 across the quad, so r2 reaches 1 on the circle that touches its sides, and
// the corners outside are discarded. Halfway out r2 is 0.25 and the sprite keeps 0.75 * 0.75,
// about 56%, of its alpha.
const char* kSpriteFragment = R"(#version 330 core
in vec2 vAt;
in vec4 vColor;
out vec4 outColor;
void main() {
    float r2 = dot(vAt, vAt);
    if (r2 >= 1.0) discard;
    float soft = (1.0 - r2) * (1.0 - r2);
    outColor = vec4(vColor.rgb, vColor.a * soft);
}
)";

}  // namespace

// Needs a current GL context, as it compiles the three programs and makes the vertex arrays at
// once. The buffer for baked cells is not made here but on the first UpdateStill.
Draw3D::Draw3D() {
    program_ = gl::Program(kVertex, kFragment);
    viewProjLoc_ = gl::GetUniformLocation(program_, "uViewProj");
    lightDirLoc_ = gl::GetUniformLocation(program_, "uLightDir");
    lightColorLoc_ = gl::GetUniformLocation(program_, "uLightColor");
    ambientLoc_ = gl::GetUniformLocation(program_, "uAmbient");
    eyeLoc_ = gl::GetUniformLocation(program_, "uEye");
    fogLoc_ = gl::GetUniformLocation(program_, "uFog");
    fogDistLoc_ = gl::GetUniformLocation(program_, "uFogDist");
    std::vector<float> pos;
    std::vector<unsigned> idx;
    // A mesh's place in meshes_ is its Primitive value, which is how Add finds the queue for a
    // shape.
    for (int i = 0; i < kPrimitiveCount; ++i) {
        PrimitiveGeometry(Primitive(i), pos, idx);
        Build(meshes_[size_t(i)], pos, idx);
    }

    // Uniform locations belong to one program, so the baked program needs its own set even though
    // the names are those of the shape program.
    bakedProgram_ = gl::Program(kBakedVertex, kBakedFragment);
    for (auto& [loc, name] :
         std::initializer_list<std::pair<GLint*, const char*>>{{&baked_.viewProj, "uViewProj"},
                                                               {&baked_.lightDir, "uLightDir"},
                                                               {&baked_.lightColor, "uLightColor"},
                                                               {&baked_.ambient, "uAmbient"},
                                                               {&baked_.eye, "uEye"},
                                                               {&baked_.fog, "uFog"},
                                                               {&baked_.fogDist, "uFogDist"}})
        *loc = gl::GetUniformLocation(bakedProgram_, name);

    spriteProgram_ = gl::Program(kSpriteVertex, kSpriteFragment);
    spriteViewProjLoc_ = gl::GetUniformLocation(spriteProgram_, "uViewProj");
    spriteRightLoc_ = gl::GetUniformLocation(spriteProgram_, "uRight");
    spriteUpLoc_ = gl::GetUniformLocation(spriteProgram_, "uUp");
    spriteEyeLoc_ = gl::GetUniformLocation(spriteProgram_, "uEye");
    spriteFogDistLoc_ = gl::GetUniformLocation(spriteProgram_, "uFogDist");
    gl::GenVertexArrays(1, &spriteVao_);
    gl::BindVertexArray(spriteVao_);
    // Two triangles forming a square of side 1 round the origin, so a sprite's size is its full
    // width: a size of 2 reaches 1 to each side of its centre.
    const float corners[] = {-0.5f, -0.5f, 0.5f, -0.5f, 0.5f,  0.5f,
                             -0.5f, -0.5f, 0.5f, 0.5f,  -0.5f, 0.5f};
    gl::GenBuffers(1, &spriteCorners_);
    gl::BindBuffer(GL_ARRAY_BUFFER, spriteCorners_);
    gl::BufferData(GL_ARRAY_BUFFER, GLsizeiptr(sizeof(corners)), corners, GL_STATIC_DRAW);
    gl::VertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 2 * sizeof(float), nullptr);
    gl::EnableVertexAttribArray(0);
    // VertexAttribPointer records the buffer bound at that moment, so this bind must come after
    // attribute 0 is set on the corners and before attributes 1 and 2. The buffer has no storage
    // yet; FlushSprites allocates it when there is something to draw.
    gl::GenBuffers(1, &spriteInstances_);
    gl::BindBuffer(GL_ARRAY_BUFFER, spriteInstances_);
    // Reads four floats starting at `center`, the fourth being the size, so the size must directly
    // follow the three centre floats in Sprite.
    gl::VertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(Sprite),
                            reinterpret_cast<void*>(offsetof(Sprite, center)));
    gl::EnableVertexAttribArray(1);
    // A divisor of 1 moves the attribute on once per sprite, not once per corner, so all six
    // corners share one centre, size and colour.
    gl::VertexAttribDivisor(1, 1);
    gl::VertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(Sprite),
                            reinterpret_cast<void*>(offsetof(Sprite, color)));
    gl::EnableVertexAttribArray(2);
    gl::VertexAttribDivisor(2, 1);
    gl::BindVertexArray(0);
}

// The GL context must still be current here. Names that are still 0, such as those of still_ when
// UpdateStill never ran, are ignored by the GL delete calls.
Draw3D::~Draw3D() {
    for (Mesh& m : meshes_) {
        GLuint buffers[] = {m.vbo, m.ibo, m.instances};
        gl::DeleteBuffers(3, buffers);
        gl::DeleteVertexArrays(1, &m.vao);
    }
    GLuint still[] = {still_.vbo, still_.ibo};
    gl::DeleteBuffers(2, still);
    gl::DeleteVertexArrays(1, &still_.vao);
    gl::DeleteProgram(program_);
    gl::DeleteProgram(bakedProgram_);
    GLuint sprites[] = {spriteCorners_, spriteInstances_};
    gl::DeleteBuffers(2, sprites);
    gl::DeleteVertexArrays(1, &spriteVao_);
    gl::DeleteProgram(spriteProgram_);
}

// Records the whole input layout of one primitive in its vertex array, so that Flush only has to
// bind that array to draw. The index buffer binding is part of the vertex array too, which is why
// it is bound while m.vao is and not unbound before it.
void Draw3D::Build(Mesh& m, const std::vector<float>& pos, const std::vector<unsigned>& idx) {
    gl::GenVertexArrays(1, &m.vao);
    gl::BindVertexArray(m.vao);
    gl::GenBuffers(1, &m.vbo);
    gl::BindBuffer(GL_ARRAY_BUFFER, m.vbo);
    gl::BufferData(GL_ARRAY_BUFFER, GLsizeiptr(pos.size() * sizeof(float)), pos.data(),
                   GL_STATIC_DRAW);
    gl::VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 3 * sizeof(float), nullptr);
    gl::EnableVertexAttribArray(0);
    gl::GenBuffers(1, &m.ibo);
    gl::BindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ibo);
    gl::BufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(idx.size() * sizeof(unsigned)), idx.data(),
                   GL_STATIC_DRAW);
    m.indexCount = GLsizei(idx.size());
    // Only the name and layout are made here; Flush gives the buffer its storage once it knows how
    // many instances are queued.
    gl::GenBuffers(1, &m.instances);
    gl::BindBuffer(GL_ARRAY_BUFFER, m.instances);
    // A matrix takes four attribute slots, one a column. For c = 2 that is location 3, starting 2
    // * 4 * 4 = 32 bytes into the model.
    for (GLuint c = 0; c < 4; ++c) {
        gl::VertexAttribPointer(
            1 + c, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
            reinterpret_cast<void*>(offsetof(Instance, model) + c * 4 * sizeof(float)));
        gl::EnableVertexAttribArray(1 + c);
        gl::VertexAttribDivisor(1 + c, 1);
    }
    gl::VertexAttribPointer(5, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                            reinterpret_cast<void*>(offsetof(Instance, color)));
    gl::EnableVertexAttribArray(5);
    gl::VertexAttribDivisor(5, 1);
    gl::BindVertexArray(0);
}

// Drops whatever was queued and not flushed, so it has to come before the frame's Add calls. The
// view and light are kept as copies until Flush. The slots of the baked cells are left alone,
// since their contents last from frame to frame.
void Draw3D::Begin(const View3D& view, const Lighting& light) {
    view_ = view;
    light_ = light;
    for (Mesh& m : meshes_) m.queue.clear();
    cellCounts_.clear();
    cellOffsets_.clear();
    cellBases_.clear();
    blended_ = false;
    particles_.clear();
    shadows_.clear();
}

// Queues a black sprite that Flush lays flat on the ground. Darkness becomes its alpha, capped at
// 1, so 1.5 draws the same as 1; a diameter or darkness of zero or less queues nothing.
void Draw3D::AddShadow(const host::Vector3& p, float diameter, float darkness) {
    if (diameter <= 0 || darkness <= 0) return;
    // Lifted off the ground a little so that it does not fight with it for depth.
    shadows_.push_back({{p.x, p.y + 0.03f, p.z}, diameter, {0, 0, 0, std::min(darkness, 1.0f)}});
}

void Draw3D::AddParticle(const host::Vector3& p, float size, const host::Color& c) {
    if (size <= 0 || c.a <= 0) return;
    particles_.push_back({{p.x, p.y, p.z}, size, {c.r, c.g, c.b, c.a}});
}

// Queues one loose shape for this frame; nothing reaches the GL until Flush. A single colour with
// alpha below 1 turns blending on for all the loose shapes of the frame, as they are drawn under
// one blend state.
void Draw3D::Add(Primitive p, const host::Matrix4& model, const host::Color& c) {
    Instance in;
    for (int i = 0; i < 16; ++i) in.model[i] = model.m[i];
    in.color[0] = c.r, in.color[1] = c.g, in.color[2] = c.b, in.color[3] = c.a;
    meshes_[size_t(p)].queue.push_back(in);
    if (c.a < 1) blended_ = true;
}

// Copies into the shared buffer only those cells whose version differs from the one last uploaded
// to their slot, so a frame in which nothing was rebuilt uploads nothing. A cell and its slot
// share the same index, which is also the id AddCell takes.
void Draw3D::UpdateStill(const StaticBatch& batch) {
    const auto& cells = batch.cells();
    if (slots_.size() < cells.size()) slots_.resize(cells.size());
    using V = StaticBatch::Vertex;
    if (!still_.vao) {
        gl::GenVertexArrays(1, &still_.vao);
        gl::BindVertexArray(still_.vao);
        gl::GenBuffers(1, &still_.vbo);
        gl::BindBuffer(GL_ARRAY_BUFFER, still_.vbo);
        gl::VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(V),
                                reinterpret_cast<void*>(offsetof(V, position)));
        gl::EnableVertexAttribArray(0);
        // The colour bytes are normalised, so 255 reaches the shader as 1.0. The normal below is
        // signed, with 127 read as 1.0, and only three of its four bytes are used.
        gl::VertexAttribPointer(5, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(V),
                                reinterpret_cast<void*>(offsetof(V, color)));
        gl::EnableVertexAttribArray(5);
        gl::VertexAttribPointer(6, 3, GL_BYTE, GL_TRUE, sizeof(V),
                                reinterpret_cast<void*>(offsetof(V, normal)));
        gl::EnableVertexAttribArray(6);
        gl::GenBuffers(1, &still_.ibo);
        gl::BindBuffer(GL_ELEMENT_ARRAY_BUFFER, still_.ibo);
        gl::BindVertexArray(0);
    }
    // A rebuilt cell goes back into its slot when it fits; when one does not, every cell is laid
    // out again with room to grow.
    bool fits = true;
    // Only changed cells are measured, and the search ends at the first that has outgrown its
    // slot, because one is enough to force a new layout.
    for (size_t c = 0; c < cells.size() && fits; ++c)
        if (cells[c].version != slots_[c].version)
            fits = cells[c].vertices.size() <= slots_[c].vertexRoom &&
                   cells[c].indices.size() <= slots_[c].indexRoom;
    // Binding the vertex array brings its index buffer back with it, but GL_ARRAY_BUFFER is not
    // part of that state and has to be bound by hand before the uploads below.
    gl::BindVertexArray(still_.vao);
    gl::BindBuffer(GL_ARRAY_BUFFER, still_.vbo);
    if (!fits) {
        size_t vertices = 0, indices = 0;
        for (size_t c = 0; c < cells.size(); ++c) {
            Slot& slot = slots_[c];
            // A quarter more than needed plus a fixed margin: 1000 vertices get room for 1000 +
            // 250 + 64 = 1314, and 3000 indices for 3000 + 750 + 192 = 3942. An empty cell still
            // gets 64 and 192, so a small first build can go in without moving the others.
            slot.vertexRoom = cells[c].vertices.size() + cells[c].vertices.size() / 4 + 64;
            slot.indexRoom = cells[c].indices.size() + cells[c].indices.size() / 4 + 192;
            slot.baseVertex = vertices;
            slot.firstIndex = indices;
            // The new storage allocated below holds none of the old data, so the versions are
            // reset to make the next loop upload every built cell again, changed or not.
            slot.version = 0;
            vertices += slot.vertexRoom;
            indices += slot.indexRoom;
        }
        gl::BufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices * sizeof(V)), nullptr, GL_STATIC_DRAW);
        gl::BufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices * sizeof(unsigned)), nullptr,
                       GL_STATIC_DRAW);
    }
    for (size_t c = 0; c < cells.size(); ++c) {
        Slot& slot = slots_[c];
        if (cells[c].version == slot.version) continue;
        slot.indexCount = cells[c].indices.size();
        slot.version = cells[c].version;
        // An emptied cell uploads nothing: WebGL reads a length of 0 as "to the end of the
        // source", the whole of the program's memory.
        if (cells[c].vertices.empty() || cells[c].indices.empty()) {
            // A count of 0 makes AddCell turn this cell away, while the version already stored
            // keeps it from being looked at again until its next rebuild.
            slot.indexCount = 0;
            continue;
        }
        gl::BufferSubData(GL_ARRAY_BUFFER, GLintptr(slot.baseVertex * sizeof(V)),
                          GLsizeiptr(cells[c].vertices.size() * sizeof(V)),
                          cells[c].vertices.data());
        // A cell's indices count from its own first vertex. With base vertices the draw call adds
        // the slot's start; otherwise it is added here, so index 5 in a slot starting at vertex
        // 1314 is stored as 1319.
        if (gl::kBaseVertex) {
            gl::BufferSubData(GL_ELEMENT_ARRAY_BUFFER, GLintptr(slot.firstIndex * sizeof(unsigned)),
                              GLsizeiptr(cells[c].indices.size() * sizeof(unsigned)),
                              cells[c].indices.data());
        } else {
            // Without base vertices in the driver, the slot's place goes into the indices.
            rebased_.assign(cells[c].indices.begin(), cells[c].indices.end());
            for (unsigned& i : rebased_) i += unsigned(slot.baseVertex);
            gl::BufferSubData(GL_ELEMENT_ARRAY_BUFFER, GLintptr(slot.firstIndex * sizeof(unsigned)),
                              GLsizeiptr(rebased_.size() * sizeof(unsigned)), rebased_.data());
        }
    }
    gl::BindVertexArray(0);
}

// Queues a cell from index `first` to its end. As the smallest shapes come first, a larger `first`
// leaves out more of them: with 3000 indices and a `first` of 600, 2400 are drawn. Unknown ids are
// ignored, and so is a `first` at or past the end, which covers emptied cells.
void Draw3D::AddCell(size_t id, size_t first) {
    if (id >= slots_.size() || first >= slots_[id].indexCount) return;
    const Slot& slot = slots_[id];
    cellCounts_.push_back(GLsizei(slot.indexCount - first));
    // With an index buffer bound, GL takes this pointer as a byte offset into it, hence the
    // multiplication by the size of an index.
    cellOffsets_.push_back(
        reinterpret_cast<const void*>((slot.firstIndex + first) * sizeof(unsigned)));
    cellBases_.push_back(GLint(slot.baseVertex));
}

// Counts the loose shapes still queued, leaving out cells and sprites. Flush empties the queues,
// so a caller who wants the frame's number has to ask before it.
size_t Draw3D::instances() const {
    size_t n = 0;
    for (const Mesh& m : meshes_) n += m.queue.size();
    return n;
}

// Solid things go first and write depth, so that the sprites drawn after them are hidden where
// they lie behind. When there was a shape or cell to draw, it ends with blending on and the depth
// test off.
void Draw3D::Flush() {
    if (instances() == 0 && cellCounts_.empty()) {
        FlushSprites(shadows_, {1, 0, 0}, {0, 0, 1}, false);
        FlushSprites(particles_, view_.right, view_.up, true);
        return;
    }
    gl::Enable(GL_DEPTH_TEST);
    gl::DepthFunc(GL_LESS);
    gl::DepthMask(GL_TRUE);
    // Blending reads back every pixel a shape covers: only when something is see-through.
    if (blended_)
        gl::Enable(GL_BLEND);
    else
        gl::Disable(GL_BLEND);
    gl::BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    gl::UseProgram(program_);
    gl::UniformMatrix4fv(viewProjLoc_, 1, GL_FALSE, view_.viewProjection.m);
    // Normalised once and given to both programs, so loose and baked shapes are lit alike. It
    // points the way the light travels; the shaders negate it to compare it with a face's normal.
    const host::Vector3 d = light_.direction.normalized();
    gl::Uniform3f(lightDirLoc_, d.x, d.y, d.z);
    const float k = light_.intensity;
    gl::Uniform3f(lightColorLoc_, light_.color.r * k, light_.color.g * k, light_.color.b * k);
    gl::Uniform3f(ambientLoc_, light_.ambient.r, light_.ambient.g, light_.ambient.b);
    gl::Uniform3f(eyeLoc_, view_.eye.x, view_.eye.y, view_.eye.z);
    gl::Uniform3f(fogLoc_, view_.fog.r, view_.fog.g, view_.fog.b);
    // The shader divides by this distance, so a far plane of zero or less is replaced by 1000.
    gl::Uniform1f(fogDistLoc_, view_.farPlane > 0 ? view_.farPlane : 1000.0f);
    for (Mesh& m : meshes_) {
        if (m.queue.empty()) continue;
        gl::BindVertexArray(m.vao);
        gl::BindBuffer(GL_ARRAY_BUFFER, m.instances);
        const size_t bytes = m.queue.size() * sizeof(Instance);
        // Grows to at least double, so a slowly rising count does not reallocate every frame: with
        // room for 8000 bytes, a need of 8080 makes it 16000, while a need of 20000 makes it
        // 20000. The vertex array refers to the buffer by name and stays valid.
        if (bytes > m.capacity) {
            m.capacity = std::max(bytes, m.capacity * 2);
            gl::BufferData(GL_ARRAY_BUFFER, GLsizeiptr(m.capacity), nullptr, GL_STREAM_DRAW);
        }
        gl::BufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(bytes), m.queue.data());
        gl::DrawElementsInstanced(GL_TRIANGLES, m.indexCount, GL_UNSIGNED_INT, nullptr,
                                  GLsizei(m.queue.size()));
        m.queue.clear();
    }
    if (!cellCounts_.empty()) {
        // Baked cells are in world space and opaque.
        gl::Disable(GL_BLEND);
        // Uniform values are held per program, so those set on program_ above do not carry over
        // and are all given again.
        gl::UseProgram(bakedProgram_);
        gl::UniformMatrix4fv(baked_.viewProj, 1, GL_FALSE, view_.viewProjection.m);
        gl::Uniform3f(baked_.lightDir, d.x, d.y, d.z);
        gl::Uniform3f(baked_.lightColor, light_.color.r * k, light_.color.g * k,
                      light_.color.b * k);
        gl::Uniform3f(baked_.ambient, light_.ambient.r, light_.ambient.g, light_.ambient.b);
        gl::Uniform3f(baked_.eye, view_.eye.x, view_.eye.y, view_.eye.z);
        gl::Uniform3f(baked_.fog, view_.fog.r, view_.fog.g, view_.fog.b);
        gl::Uniform1f(baked_.fogDist, view_.farPlane > 0 ? view_.farPlane : 1000.0f);
        // Their faces wind outwards (mirrored shapes are turned back when baked), so the faces
        // turned away are dropped before they are set up.
        gl::Enable(GL_CULL_FACE);
        gl::CullFace(GL_BACK);
        gl::FrontFace(GL_CW);
        // All the cells in view in one call, in the order they were added.
        gl::BindVertexArray(still_.vao);
        gl::MultiDrawElementsBaseVertex(GL_TRIANGLES, cellCounts_.data(), GL_UNSIGNED_INT,
                                        cellOffsets_.data(), GLsizei(cellCounts_.size()),
                                        cellBases_.data());
        cellCounts_.clear();
        cellOffsets_.clear();
        cellBases_.clear();
        // Culling is for the baked cells alone. Loose shapes and sprites are drawn with both sides
        // showing, so it must not stay on for the sprites below or the next frame.
        gl::Disable(GL_CULL_FACE);
    }
    gl::BindVertexArray(0);
    gl::Enable(GL_BLEND);
    // Shadows span the world's x and z axes and so lie flat, while particles span the camera's
    // right and up and so face it. Shadows come first, so that they darken the ground and not the
    // glow added afterwards.
    FlushSprites(shadows_, {1, 0, 0}, {0, 0, 1}, false);
    FlushSprites(particles_, view_.right, view_.up, true);
    gl::Disable(GL_DEPTH_TEST);
}

// Draws and empties the given queue; an empty one returns before touching any GL state. Shadows
// and particles use the same instance buffer in turn, which works because GL carries out each draw
// with the data uploaded before it.
void Draw3D::FlushSprites(std::vector<Sprite>& sprites, const host::Vector3& right,
                          const host::Vector3& up, bool additive) {
    if (sprites.empty()) return;
    // Behind the shapes they are hidden; among themselves they do not write depth, so their
    // order does not matter for additive light (nor much for shadows, all black).
    gl::Enable(GL_DEPTH_TEST);
    gl::DepthFunc(GL_LESS);
    gl::DepthMask(GL_FALSE);
    gl::Enable(GL_BLEND);
    // Additive light leaves the colour behind it whole: 0.8 at alpha 0.5 over 0.2 gives 0.6. A
    // shadow scales it down: black at alpha 0.5 over 0.6 gives 0.3. In both cases the ZERO, ONE
    // pair keeps the alpha already in the target.
    if (additive)
        gl::BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
    else
        gl::BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
    gl::UseProgram(spriteProgram_);
    gl::UniformMatrix4fv(spriteViewProjLoc_, 1, GL_FALSE, view_.viewProjection.m);
    gl::Uniform3f(spriteRightLoc_, right.x, right.y, right.z);
    gl::Uniform3f(spriteUpLoc_, up.x, up.y, up.z);
    gl::Uniform3f(spriteEyeLoc_, view_.eye.x, view_.eye.y, view_.eye.z);
    gl::Uniform1f(spriteFogDistLoc_, view_.farPlane > 0 ? view_.farPlane : 1000.0f);
    gl::BindVertexArray(spriteVao_);
    gl::BindBuffer(GL_ARRAY_BUFFER, spriteInstances_);
    const size_t bytes = sprites.size() * sizeof(Sprite);
    if (bytes > spriteCapacity_) {
        spriteCapacity_ = std::max(bytes, spriteCapacity_ * 2);
        gl::BufferData(GL_ARRAY_BUFFER, GLsizeiptr(spriteCapacity_), nullptr, GL_STREAM_DRAW);
    }
    gl::BufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(bytes), sprites.data());
    gl::DrawArraysInstanced(GL_TRIANGLES, 0, 6, GLsizei(sprites.size()));
    sprites.clear();
    gl::BindVertexArray(0);
    // Depth writes must be back on before the next frame, since clearing the depth buffer obeys
    // this mask too and would otherwise do nothing.
    gl::DepthMask(GL_TRUE);
    gl::BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    gl::Disable(GL_DEPTH_TEST);
}

}  // namespace app
