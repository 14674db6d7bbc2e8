// Render data: registered for scene files; cameras are looked up for the window.
#include "host/render.h"

#include <algorithm>

#include "runtime/world.h"

namespace host {

// Enabled cameras from the lowest depth to the highest; those of equal depth stay in the order
// they were found.
std::vector<Ref<Camera>> Camera::allCameras() {
    auto all = GameObject::FindObjectsOfType<Camera>();
    std::erase_if(all, [](const Ref<Camera>& c) { return !c->isActiveAndEnabled(); });
    std::stable_sort(all.begin(), all.end(), [](const Ref<Camera>& a, const Ref<Camera>& b) {
        return a->depth < b->depth;
    });
    return all;
}

// An enabled camera with the tag wins over any without it, even one of greater depth: a tagged one
// at 0 beats an untagged one at 5. Without a tagged one the greatest depth decides, and the result
// is null when no camera is enabled.
Ref<Camera> Camera::main() {
    Ref<Camera> tagged, any;
    // Equal depths: the first in hierarchy order.
    for (const auto& c : GameObject::FindObjectsOfType<Camera>()) {
        if (!c->isActiveAndEnabled()) continue;
        if (!any || c->depth > any->depth) any = c;
        if (c->gameObject().CompareTag("MainCamera") && (!tagged || c->depth > tagged->depth))
            tagged = c;
    }
    return tagged ? tagged : any;
}

Matrix4 Camera::worldToCameraMatrix() const {
    const Transform& t = transform();
    const Vector3 p = t.position();
    // LookAt wants a point to look at, so one step along the forward direction is used.
    return Matrix4::LookAt(p, p + t.forward(), t.up());
}

Matrix4 Camera::projectionMatrix(float aspect) const {
    // orthographicSize is half the height of the view. A size of 5 with an aspect of 2 shows -10
    // to 10 across and -5 to 5 upwards.
    if (orthographic)
        return Matrix4::Ortho(-orthographicSize * aspect, orthographicSize * aspect,
                              -orthographicSize, orthographicSize, nearClipPlane, farClipPlane);
    return Matrix4::Perspective(fieldOfView, aspect, nearClipPlane, farClipPlane);
}

}  // namespace host

VYK_REGISTER_AS(ShapeRenderer, host::ShapeRenderer, "ShapeRenderer") {
    type.field("shape", &host::ShapeRenderer::shape).field("color", &host::ShapeRenderer::color);
}
VYK_REGISTER_AS(Camera, host::Camera, "Camera") {
    type.field("fieldOfView", &host::Camera::fieldOfView)
        .field("nearClipPlane", &host::Camera::nearClipPlane)
        .field("farClipPlane", &host::Camera::farClipPlane)
        .field("depth", &host::Camera::depth)
        .field("backgroundColor", &host::Camera::backgroundColor)
        .field("orthographic", &host::Camera::orthographic)
        .field("orthographicSize", &host::Camera::orthographicSize);
}
VYK_REGISTER_AS(Light, host::Light, "Light") {
    type.field("color", &host::Light::color).field("intensity", &host::Light::intensity);
}
