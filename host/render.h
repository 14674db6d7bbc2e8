#pragma once
// What the window draws: shapes, cameras and lights. Headless these are kept but not used.
#include <cstdint>
#include <string_view>
#include <vector>

#include "host/math.h"
#include "host/object.h"
#include "host/registry.h"

namespace host {

enum class Shape : uint8_t { Box, Sphere, Cylinder, Plane, Capsule };
inline std::vector<std::string_view> EnumNames(Shape*) {
    return {"Box", "Sphere", "Cylinder", "Plane", "Capsule"};
}

// A unit shape drawn with the object's transform; the component's enabled flag is the
// renderer's enabled flag. Sizes before scaling, centred on the object: a box 1 x 1 x 1, a
// sphere 1 across, a cylinder 1 across and 2 high, a capsule 1 across and 2 high, a plane
// 10 x 10 lying flat (facing up), as the usual primitives of a scene editor.
class ShapeRenderer : public Component {
  public:
    Shape shape = Shape::Box;
    Color color = Color::white();
};

class Camera : public Component {
  public:
    float fieldOfView = 60;  // vertical, degrees
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000;
    // Cameras draw in increasing depth: a higher one draws on top.
    float depth = 0;
    Color backgroundColor{0.19f, 0.3f, 0.47f, 1};
    bool orthographic = false;
    float orthographicSize = 5;  // half the view height

    // The enabled camera with the highest depth on an active object tagged "MainCamera", else
    // the active enabled camera with the highest depth; null without one.
    static Ref<Camera> main();
    // Every active enabled camera, in drawing order (increasing depth).
    static std::vector<Ref<Camera>> allCameras();

    // World to view space (looking down -z), from the object's position and rotation.
    Matrix4 worldToCameraMatrix() const;
    // View to clip space for a width / height aspect.
    Matrix4 projectionMatrix(float aspect) const;
};

// A directional light shining along its object's forward.
class Light : public Component {
  public:
    Color color = Color::white();
    float intensity = 1;

    Vector3 direction() const { return transform().forward(); }
};

}  // namespace host
