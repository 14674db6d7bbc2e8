#pragma once
// Scene objects, their transforms and the component base.
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "host/math.h"
#include "host/ref.h"
#include "host/sequence.h"

namespace host {

class GameObject;
class Component;
class Collider;
struct Collision;
struct TypeInfo;
struct Value;
class Template;

namespace detail {
struct Access;  // the runtime's way in
}

// Which per-frame handlers a component type overrides; the runtime calls only those.
enum Phase : uint8_t {
    kPhaseFixed = 1,
    kPhaseUpdate = 2,
    kPhaseLate = 4,
};

// Position, rotation and scale of a scene object, relative to its parent.
class Transform {
  public:
    GameObject& gameObject() const { return *go_; }

    Vector3 localPosition() const { return localPosition_; }
    void setLocalPosition(const Vector3& p) {
        localPosition_ = p;
        Touch();
    }
    Quaternion localRotation() const { return localRotation_; }
    void setLocalRotation(const Quaternion& r) {
        localRotation_ = r;
        Touch();
    }
    Vector3 localScale() const { return localScale_; }
    void setLocalScale(const Vector3& s) {
        localScale_ = s;
        Touch();
    }
    Vector3 localEulerAngles() const { return localRotation_.eulerAngles(); }
    void setLocalEulerAngles(const Vector3& e) { setLocalRotation(Quaternion::Euler(e)); }

    Vector3 position() const;
    void setPosition(const Vector3& p);
    Quaternion rotation() const;
    void setRotation(const Quaternion& r);
    Vector3 eulerAngles() const { return rotation().eulerAngles(); }
    void setEulerAngles(const Vector3& e) { setRotation(Quaternion::Euler(e)); }
    Vector3 lossyScale() const;

    Vector3 forward() const { return rotation() * Vector3::forward(); }
    Vector3 right() const { return rotation() * Vector3::right(); }
    Vector3 up() const { return rotation() * Vector3::up(); }

    Matrix4 localToWorldMatrix() const;
    Vector3 TransformPoint(const Vector3& p) const { return localToWorldMatrix().MultiplyPoint(p); }
    Vector3 InverseTransformPoint(const Vector3& p) const;
    Vector3 TransformDirection(const Vector3& d) const { return rotation() * d; }
    void Translate(const Vector3& worldDelta) { setPosition(position() + worldDelta); }
    void Rotate(const Vector3& eulerDegrees) {
        setLocalRotation(localRotation_ * Quaternion::Euler(eulerDegrees));
    }
    void LookAt(const Vector3& worldTarget, const Vector3& up = Vector3::up());

    // The parent's transform, or null for a root object.
    Transform* parent() const;
    // Whether this is `other` or lies anywhere under it.
    bool IsChildOf(const Transform& other) const;
    // Moves this object under `parent` (null: to the root of its scene). With worldPositionStays
    // the world position, rotation and scale are kept.
    void SetParent(Transform* parent, bool worldPositionStays = true);
    int childCount() const;
    Transform& GetChild(int index) const;
    // A descendant by a relative path of names ("Panel/Button"), or null.
    Transform* Find(std::string_view path) const;
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);

    // Change stamps: what was placed from this transform can tell whether it moved since, without
    // recomputing where it is. The stamp moves whenever this transform or one above it changes
    // (its local values, its parent, the parent's own move) or its object changes layer; a move
    // reaches the subtree at once, so nothing walks the world to find what moved.
    uint64_t changeStamp() const { return stamp_; }
    // A reading: everything changed from now on gets a stamp above the one returned. A reader
    // keeps the value it took last time; a transform stamped above it moved since.
    static uint64_t TakeStamp();
    // Whether it moved (or changed layer) since the reading `since`.
    bool ChangedSince(uint64_t since) const { return stamp_ > since; }

  private:
    friend class GameObject;
    friend struct detail::Access;
    explicit Transform(GameObject* go);
    // Stamps this transform and its subtree with the current stamp. Once a transform carries the
    // current stamp its whole subtree does too (children come only through SetParent, which
    // stamps them), so a second change before the next reading stops at once.
    void Touch() {
        if (stamp_ != clock_) TouchTree();
    }
    void TouchTree();
    static inline uint64_t clock_ = 1;
    // The physics places something from this transform (a collider on its object): a change
    // puts the object on the World's list of moved objects, once until the list is read.
    bool watched_ = false;
    bool listed_ = false;
    GameObject* go_;
    Vector3 localPosition_;
    Quaternion localRotation_;
    Vector3 localScale_ = Vector3::one();
    uint64_t stamp_ = clock_;
    // The world matrix as last computed, trusted while the stamp it was computed at still
    // stands (a move of this transform or of one above it restamps it) and the parent is the
    // same (a destroyed tree loses its parents without a move). Kept only when computed after
    // the last move's stamp was read, since later moves before the next reading keep the stamp.
    mutable Matrix4 world_;
    mutable uint64_t worldStamp_ = 0;
    mutable const GameObject* worldParent_ = nullptr;
};

class GameObject final : public Counted {
  public:
    // A new active root object in the active scene.
    static Ref<GameObject> Create(std::string name = "GameObject");

    const std::string& name() const { return name_; }
    void setName(std::string n) { name_ = std::move(n); }
    const std::string& tag() const { return tag_; }
    void setTag(std::string t) { tag_ = std::move(t); }
    bool CompareTag(std::string_view t) const { return tag_ == t; }
    int layer() const { return layer_; }
    void setLayer(int l) {
        if (layer_ == l) return;
        layer_ = l;
        transform_.Touch();
    }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool active);

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }
    GameObject* parent() const { return parent_; }
    const std::vector<Ref<GameObject>>& children() const { return children_; }
    // The build index of the scene that holds the object, -1 for the survivors of scene loads.
    int sceneIndex() const { return sceneIndex_; }
    // "/Root/Child/Leaf"
    std::string path() const;

    template <class T>
    Ref<T> AddComponent();
    Ref<Component> AddComponent(const TypeInfo& type);

    template <class T>
    Ref<T> GetComponent() const;
    template <class T>
    std::vector<Ref<T>> GetComponents() const;
    // This object first, then its descendants depth first; inactive ones only when asked.
    template <class T>
    Ref<T> GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    std::vector<Ref<T>> GetComponentsInChildren(bool includeInactive = false) const;
    // This object first, then its ancestors.
    template <class T>
    Ref<T> GetComponentInParent() const;
    const std::vector<Ref<Component>>& components() const { return components_; }

    // Calls the handler of that name on every component of this object that has one (by the
    // type registry); no receiver is required.
    void SendMessage(std::string_view handler);
    void SendMessage(std::string_view handler, const Value& arg);

    // The first active object with that name, or at that path ("/Root/Child", "Root/Child").
    static Ref<GameObject> Find(std::string_view nameOrPath);
    // An object at a path from a root, active or not.
    static Ref<GameObject> FindByPath(std::string_view path);
    static Ref<GameObject> FindWithTag(std::string_view tag);
    static std::vector<Ref<GameObject>> FindGameObjectsWithTag(std::string_view tag);
    template <class T>
    static Ref<T> FindObjectOfType(bool includeInactive = false);
    template <class T>
    static std::vector<Ref<T>> FindObjectsOfType(bool includeInactive = false);

    // A new copy of a template, at a position and rotation, under parent (or at the root).
    static Ref<GameObject> Instantiate(const Template& t, const Vector3& position,
                                       const Quaternion& rotation, Transform* parent = nullptr);
    static Ref<GameObject> Instantiate(const Template& t, Transform* parent = nullptr);
    // Destroys at the end of the frame, or once `delay` seconds of game time have passed.
    static void Destroy(const Ref<GameObject>& object, float delay = 0);
    static void Destroy(const Ref<Component>& component, float delay = 0);
    // Destroys now.
    static void DestroyImmediate(const Ref<GameObject>& object);
    // Marks a root object (or the root of an object) to survive scene loads.
    static void DontDestroyOnLoad(const Ref<GameObject>& object);

    ~GameObject() override;

  private:
    friend struct detail::Access;
    friend class Transform;
    explicit GameObject(std::string name);
    Component* FindComponent(bool (*match)(const Component*)) const;
    void CollectInChildren(bool (*match)(const Component*), bool includeInactive,
                           std::vector<Component*>& out, bool firstOnly) const;
    Component* FindInParent(bool (*match)(const Component*)) const;
    static void FindAll(bool (*match)(const Component*), bool includeInactive,
                        std::vector<Component*>& out, bool firstOnly);
    void AttachComponent(Component* c, const TypeInfo* type, uint8_t phases);

    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;
    int sceneIndex_ = -2;
    Transform transform_{this};
    GameObject* parent_ = nullptr;
    std::vector<Ref<GameObject>> children_;
    std::vector<Ref<Component>> components_;
};

class Component : public Counted {
  public:
    Component();
    ~Component() override;

    // The object that carries the component. After destruction it is still readable.
    GameObject& gameObject() const { return *gameObject_; }
    Transform& transform() const { return gameObject_->transform(); }
    bool enabled() const { return enabled_; }
    void setEnabled(bool enabled);
    bool isActiveAndEnabled() const;
    // The registered type, or null for a type that is not registered.
    const TypeInfo* typeInfo() const { return type_; }
    // The registered type name, or the C++ name.
    std::string typeName() const;

    template <class T>
    Ref<T> GetComponent() const {
        return gameObject_->GetComponent<T>();
    }

    // Timed sequences owned by this component.
    SequenceId StartSequence(Sequence sequence);
    void StopSequence(SequenceId id);
    void StopAllSequences();

    // Delayed and repeating calls of a registered handler without argument.
    void Invoke(std::string_view handler, float delay);
    void InvokeRepeating(std::string_view handler, float delay, float interval);
    void CancelInvoke();
    void CancelInvoke(std::string_view handler);
    bool IsInvoking(std::string_view handler) const;

    // Handlers called by the host, in the order of a component's life.
    virtual void OnCreated() {}
    virtual void OnEnabled() {}
    virtual void OnDisabled() {}
    virtual void OnStart() {}
    virtual void OnFixedStep() {}
    virtual void OnUpdate() {}
    virtual void OnLateUpdate() {}
    virtual void OnTriggerEnter(Collider&) {}
    virtual void OnTriggerExit(Collider&) {}
    virtual void OnCollisionEnter(const Collision&) {}
    virtual void OnCollisionExit(const Collision&) {}
    virtual void OnApplicationQuit() {}
    virtual void OnDestroyed() {}
    // Runs last when the component is destroyed, even if it was never created (its object was
    // never active): the host's components let go here of what a destroyed one cannot use.
    virtual void OnReleased() {}

  private:
    friend struct detail::Access;
    friend class GameObject;
    GameObject* gameObject_ = nullptr;
    // Keeps the object readable once both are destroyed.
    Ref<GameObject> keepObject_;
    const TypeInfo* type_ = nullptr;
    uint64_t order_ = 0;  // creation order
    int priority_ = 0;    // execution order
    uint8_t phases_ = 0;
    uint8_t inPhases_ = 0;
    bool enabled_ = true;
    bool created_ = false;
    bool started_ = false;
    bool startQueued_ = false;
    bool enabledCalled_ = false;
};

namespace detail {
template <class T>
constexpr uint8_t PhasesOf() {
    uint8_t p = 0;
    if constexpr (!std::is_same_v<decltype(&T::OnFixedStep), void (Component::*)()>)
        p |= kPhaseFixed;
    if constexpr (!std::is_same_v<decltype(&T::OnUpdate), void (Component::*)()>) p |= kPhaseUpdate;
    if constexpr (!std::is_same_v<decltype(&T::OnLateUpdate), void (Component::*)()>)
        p |= kPhaseLate;
    return p;
}
const TypeInfo* TypeOf(const std::type_info& t);
// Whether c is a T. A search for a component asks this of many components; dynamic_cast walks
// the class tree comparing class names on some targets (WebAssembly), so the answer is kept per
// concrete class (a type_info lives as long as the program: a kept one never dangles).
template <class T>
bool Is(const Component* c) {
    struct Seen {
        const std::type_info* type = nullptr;
        bool is = false;
    };
    if (!c) return false;
    thread_local Seen seen[32];
    const std::type_info* type = &typeid(*c);
    Seen& s = seen[(reinterpret_cast<std::uintptr_t>(type) >> 4) % 32];
    if (s.type != type) s = {type, dynamic_cast<const T*>(c) != nullptr};
    return s.is;
}
template <class T>
std::vector<Ref<T>> Cast(const std::vector<Component*>& in) {
    std::vector<Ref<T>> out;
    out.reserve(in.size());
    for (Component* c : in) out.emplace_back(static_cast<T*>(c));
    return out;
}
}  // namespace detail

template <class T>
Ref<T> GameObject::AddComponent() {
    static_assert(std::is_base_of_v<Component, T>);
    T* c = new T();
    Ref<T> keep(c);
    AttachComponent(c, detail::TypeOf(typeid(T)), detail::PhasesOf<T>());
    return keep;
}
template <class T>
Ref<T> GameObject::GetComponent() const {
    return Ref<T>(static_cast<T*>(FindComponent(&detail::Is<T>)));
}
template <class T>
std::vector<Ref<T>> GameObject::GetComponents() const {
    std::vector<Ref<T>> out;
    for (const auto& c : components_)
        if (auto* t = dynamic_cast<T*>(c.get())) out.emplace_back(t);
    return out;
}
template <class T>
Ref<T> GameObject::GetComponentInChildren(bool includeInactive) const {
    std::vector<Component*> found;
    CollectInChildren(&detail::Is<T>, includeInactive, found, true);
    return found.empty() ? Ref<T>() : Ref<T>(static_cast<T*>(found.front()));
}
template <class T>
std::vector<Ref<T>> GameObject::GetComponentsInChildren(bool includeInactive) const {
    std::vector<Component*> found;
    CollectInChildren(&detail::Is<T>, includeInactive, found, false);
    return detail::Cast<T>(found);
}
template <class T>
Ref<T> GameObject::GetComponentInParent() const {
    return Ref<T>(static_cast<T*>(FindInParent(&detail::Is<T>)));
}
template <class T>
Ref<T> GameObject::FindObjectOfType(bool includeInactive) {
    std::vector<Component*> found;
    FindAll(&detail::Is<T>, includeInactive, found, true);
    return found.empty() ? Ref<T>() : Ref<T>(static_cast<T*>(found.front()));
}
template <class T>
std::vector<Ref<T>> GameObject::FindObjectsOfType(bool includeInactive) {
    std::vector<Component*> found;
    FindAll(&detail::Is<T>, includeInactive, found, false);
    return detail::Cast<T>(found);
}

// ---- switching objects on and off ----------------------------------------------------------

// Switches the object on or off; does nothing when the reference is empty (a scene field left
// unset, or an object already destroyed).
inline void SetActive(const Ref<GameObject>& object, bool on) {
    if (object) object->SetActive(on);
}
// The same for the object a component is on.
template <class C>
requires std::is_base_of_v<Component, C>
void SetActive(const Ref<C>& component, bool on) {
    if (component) component->gameObject().SetActive(on);
}

}  // namespace host
