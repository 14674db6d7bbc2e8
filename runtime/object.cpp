// Scene objects, transforms and components: the host's object model over the World.
#include "host/object.h"

#include <algorithm>

#include "host/registry.h"
#include "host/template.h"
#include "runtime/access.h"
#include "runtime/world.h"

namespace host {

using A = detail::Access;
using runtime::World;
using WA = runtime::detail::WorldAccess;

namespace {
// Null when no world is current. The callers in this part test for that and then do nothing or
// return an empty result.
World* W() {
    return World::CurrentOrNull();
}

runtime::Lifecycle* LifecycleOf(World* w) {
    return w ? &WA::lifecycle(*w) : nullptr;
}
runtime::Schedule* ScheduleOf(World* w) {
    return w ? &WA::schedule(*w) : nullptr;
}

// Recomputes the flag of g and of everything below it, and writes flags only. SetActive and
// SetParent compare g's flag before and after the call and tell the lifecycle themselves, so
// handlers run once the whole tree is consistent.
void SetHierarchyActive(GameObject* g, bool parentActive) {
    runtime::ForEachInTree(*g, [&](GameObject& d) {
        // Parents come first, so a child's parent is already up to date.
        bool above = &d == g ? parentActive : A::parent(d)->activeInHierarchy();
        // An object counts as active only if it and all its ancestors are: under an inactive
        // parent, a child with activeSelf true still gets false here.
        A::activeInHierarchy(d) = above && d.activeSelf();
        return true;
    });
}

void SetSceneIndex(GameObject* g, int scene) {
    runtime::ForEachInTree(*g, [&](GameObject& d) {
        A::sceneIndex(d) = scene;
        return true;
    });
}

// Empty parts are dropped, so "/a//b/" gives a and b, and "/" gives nothing. The parts are views
// into the caller's text, which has to outlive them.
std::vector<std::string_view> SplitPath(std::string_view path) {
    std::vector<std::string_view> parts;
    while (!path.empty()) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        if (!part.empty()) parts.push_back(part);
        if (slash == std::string_view::npos) break;
        path.remove_prefix(slash + 1);
    }
    return parts;
}

// Looks at direct children only, active or not; among children of the same name the first in
// sibling order wins.
GameObject* ChildNamed(const GameObject* g, std::string_view name) {
    for (auto& c : g->children())
        if (c->name() == name) return c.get();
    return nullptr;
}

// The first part must name a root. Below it the first child of each name is followed without
// backtracking: when a root has two children "b" and only the second holds "c", "a/b/c" is not
// found there. Other roots of the same name are still tried.
GameObject* FindPath(std::string_view path, bool activeOnly) {
    World* w = W();
    if (!w) return nullptr;
    auto parts = SplitPath(path);
    if (parts.empty()) return nullptr;
    for (GameObject* root : w->Roots()) {
        if (root->name() != parts[0]) continue;
        GameObject* g = root;
        for (size_t i = 1; g && i < parts.size(); ++i) g = ChildNamed(g, parts[i]);
        // Testing the last object is enough, since activeInHierarchy already takes in its
        // ancestors.
        if (g && (!activeOnly || g->activeInHierarchy())) return g;
    }
    return nullptr;
}

// Returning false from the callback keeps the walk out of that object's children. It does not end
// the walk, so the objects still visited after a match are turned away by the test of found.
GameObject* FindFirst(GameObject* g, std::string_view name) {
    GameObject* found = nullptr;
    runtime::ForEachInTree(*g, [&](GameObject& d) {
        if (found || !d.activeInHierarchy()) return false;
        if (d.name() == name) found = &d;
        return !found;
    });
    return found;
}

void CollectTagged(GameObject* g, std::string_view tag, std::vector<Ref<GameObject>>& out) {
    runtime::ForEachInTree(*g, [&](GameObject& d) {
        // Nothing below an inactive object is active in the hierarchy, so the whole branch is
        // skipped.
        if (!d.activeInHierarchy()) return false;
        if (d.tag() == tag) out.emplace_back(&d);
        return true;
    });
}
}  // namespace

// ---- Transform ---------------------------------------------------------------------------

Transform::Transform(GameObject* go) : go_(go) {}

// Hands out the current stamp and moves the clock on. Changes made up to now carry the returned
// value or an older one; a change made later gets a newer stamp, and so can be told apart.
uint64_t Transform::TakeStamp() {
    return clock_++;
}

// Stamps this transform and all below it with the current clock, because their world placement
// depends on it. The walk relies on an invariant: when a transform carries the current stamp, so
// do all its descendants. A change of parent therefore has to touch the moved object too.
void Transform::TouchTree() {
    World* w = nullptr;
    bool looked = false;
    runtime::ForEachInTree(*go_, [&](GameObject& d) {
        Transform& t = d.transform();
        if (t.stamp_ == clock_) return false;  // and so is everything under it
        t.stamp_ = clock_;
        // A watched transform goes on the world's moved list once, until its listed_ flag is
        // reset. The world is looked up at the first one that needs it, so a tree without watched
        // transforms costs no lookup.
        if (t.watched_ && !t.listed_) {
            if (!looked) {
                w = W();
                looked = true;
            }
            if (w) {
                t.listed_ = true;
                WA::moved(*w).emplace_back(&d);
            }
        }
        return true;
    });
}

Transform* Transform::parent() const {
    GameObject* p = go_->parent();
    return p ? &p->transform() : nullptr;
}

// A transform counts as a child of itself, because the walk starts at this one.
bool Transform::IsChildOf(const Transform& other) const {
    for (const Transform* t = this; t; t = t->parent())
        if (t == &other) return true;
    return false;
}

// The cached matrix holds while both the stamp and the parent are those it was computed with. A
// moving ancestor shows up in the stamp, since TouchTree stamps everything below it.
Matrix4 Transform::localToWorldMatrix() const {
    const GameObject* up = go_->parent();
    if (worldStamp_ == stamp_ && worldParent_ == up) return world_;
    Matrix4 m = Matrix4::TRS(localPosition_, localRotation_, localScale_);
    // The parent's matrix stands on the left, so a point is first placed by the local values and
    // then by the ancestors.
    if (up) m = up->transform().localToWorldMatrix() * m;
    // While the stamp equals the clock, another change would leave the stamp as it is, and a
    // matrix cached now would wrongly pass for current. It is kept only once the clock has moved
    // on.
    if (stamp_ != clock_) {
        world_ = m;
        worldStamp_ = stamp_;
        worldParent_ = up;
    }
    return m;
}

Vector3 Transform::position() const {
    if (Transform* p = parent()) return p->TransformPoint(localPosition_);
    return localPosition_;
}

// Takes a world position and stores it in the parent's space, so the result depends on where the
// parent is at this moment.
void Transform::setPosition(const Vector3& pos) {
    if (Transform* p = parent())
        localPosition_ = p->InverseTransformPoint(pos);
    else
        localPosition_ = pos;
    Touch();
}

Quaternion Transform::rotation() const {
    if (Transform* p = parent()) return p->rotation() * localRotation_;
    return localRotation_;
}

void Transform::setRotation(const Quaternion& r) {
    // Solves parent * local = r for the local rotation, which is why the inverse stands on the
    // left.
    if (Transform* p = parent())
        localRotation_ = Quaternion::Inverse(p->rotation()) * r;
    else
        localRotation_ = r;
    Touch();
}

// Multiplies the scales along the chain component by component and leaves rotations out: (2, 2, 2)
// under (1, 3, 1) gives (2, 6, 2). With rotated ancestors of uneven scale this is an
// approximation.
Vector3 Transform::lossyScale() const {
    Vector3 s = localScale_;
    for (Transform* p = parent(); p; p = p->parent()) s = Vector3::Scale(s, p->localScale_);
    return s;
}

Vector3 Transform::InverseTransformPoint(const Vector3& p) const {
    // Inverts the full matrix at each call; a caller with many points does better to keep the
    // inverse.
    return localToWorldMatrix().inverse().MultiplyPoint(p);
}

void Transform::LookAt(const Vector3& target, const Vector3& up) {
    Vector3 dir = target - position();
    // A target at the transform's own position gives no direction, so the rotation is left as it
    // is.
    if (dir.sqrMagnitude() > 0) setRotation(Quaternion::LookRotation(dir, up));
}

int Transform::childCount() const {
    return int(go_->children().size());
}

Transform& Transform::GetChild(int index) const {
    const auto& ch = go_->children();
    if (index < 0 || index >= int(ch.size()))
        throw std::out_of_range("child index " + std::to_string(index) + " out of range");
    return ch[index]->transform();
}

Transform* Transform::Find(std::string_view path) const {
    // Part by part along the path, without a list of the parts: animators look their tracks up
    // at every change of state.
    const GameObject* g = go_;
    while (!path.empty()) {
        const size_t slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        if (!part.empty()) {
            g = ChildNamed(g, part);
            if (!g) return nullptr;
        }
        if (slash == std::string_view::npos) break;
        path.remove_prefix(slash + 1);
    }
    // A path without any parts, such as "" or "/", never leaves this object and yields null rather
    // than the transform itself. Inactive children are found too.
    return g == go_ ? nullptr : &const_cast<GameObject*>(g)->transform();
}

// A root gives 0 whatever its place among the roots.
int Transform::GetSiblingIndex() const {
    GameObject* p = go_->parent();
    if (!p) return 0;
    const auto& ch = p->children();
    for (size_t i = 0; i < ch.size(); ++i)
        if (ch[i].get() == go_) return int(i);
    return 0;
}

// The index counts in the list without this object: with children a, b, c, moving a to 1 first
// leaves b, c and then gives b, a, c. Values out of range go to the nearest end, and a root is
// left alone.
void Transform::SetSiblingIndex(int index) {
    GameObject* p = go_->parent();
    if (!p) return;
    auto& ch = A::children(*p);
    auto it = std::find_if(ch.begin(), ch.end(), [this](auto& r) { return r.get() == go_; });
    if (it == ch.end()) return;
    // Erasing the entry drops the parent's reference, so this one keeps the object alive until it
    // is inserted again.
    Ref<GameObject> self = *it;
    ch.erase(it);
    index = std::clamp(index, 0, int(ch.size()));
    ch.insert(ch.begin() + index, self);
    World::StructureChanged();
}

// Works in a fixed order: refuse what cannot be done, note the world placement, relink, restore
// the placement if asked, and last tell the lifecycle. Asking for the parent it already has
// changes nothing, and a null parent makes it a root.
void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
    if (go_->destroyed()) return;
    GameObject* np = newParent ? &newParent->gameObject() : nullptr;
    if (np == go_->parent()) return;
    if (np && np->destroyed()) return;
    for (GameObject* a = np; a; a = a->parent())
        if (a == go_) return;  // would make a cycle
    World* w = W();
    if (!w) return;
    // Read before relinking, since all three are computed through the old parent.
    Vector3 wp = position();
    Quaternion wr = rotation();
    Vector3 ws = lossyScale();
    // Holds the object through the relinking, when its old place may have let go of it and the new
    // one has not yet taken it.
    Ref<GameObject> keep(go_);
    WA::Unroot(*w, go_);
    if (np) {
        A::parent(*go_) = np;
        A::children(*np).push_back(keep);
        // The whole subtree moves to the scene of the new parent, not just this object.
        SetSceneIndex(go_, np->sceneIndex());
    } else {
        WA::Reroot(*w, go_);
    }
    World::StructureChanged();
    // Under a new parent it is somewhere new, whether or not its world placement is kept.
    Touch();
    if (worldPositionStays) {
        setPosition(wp);
        setRotation(wr);
        Vector3 ps = np ? np->transform().lossyScale() : Vector3::one();
        // Undoes the new parent's scale per axis, so that lossyScale comes out as before: a world
        // scale of 6 under a parent of 3 becomes 2. Where the parent's scale is 0 nothing can be
        // divided, and the world value is stored as it is.
        auto div = [](float a, float b) { return b == 0 ? a : a / b; };
        localScale_ = Vector3(div(ws.x, ps.x), div(ws.y, ps.y), div(ws.z, ps.z));
        // The scale is written straight to the field after the last setter, so it needs a touch of
        // its own.
        Touch();
    }
    // The flag still holds the value from under the old parent. Only a real change is reported, so
    // moving between two active parents activates nothing again.
    bool was = go_->activeInHierarchy();
    SetHierarchyActive(go_, np ? np->activeInHierarchy() : true);
    bool now = go_->activeInHierarchy();
    if (now && !was)
        WA::lifecycle(*w).Activated(go_);
    else if (!now && was)
        WA::lifecycle(*w).Deactivated(go_);
}

// ---- GameObject --------------------------------------------------------------------------

GameObject::GameObject(std::string name) : name_(std::move(name)) {}
GameObject::~GameObject() = default;

// Needs a current world: it is taken as a reference, unlike the lookups elsewhere that accept
// none. The world adopts the object before the caller gets it.
Ref<GameObject> GameObject::Create(std::string name) {
    World& w = World::Current();
    Ref<GameObject> g(A::NewObject(std::move(name)));
    WA::Adopt(w, g.get());
    return g;
}

// Built from the object upwards by putting each name in front, such as "/a/b/c". FindByPath
// accepts this form, but returns the first match when names repeat.
std::string GameObject::path() const {
    std::string p;
    for (const GameObject* g = this; g; g = g->parent()) p = "/" + g->name() + p;
    return p;
}

void GameObject::SetActive(bool active) {
    if (destroyed() || activeSelf_ == active) return;
    activeSelf_ = active;
    bool parentActive = parent_ ? parent_->activeInHierarchy_ : true;
    bool was = activeInHierarchy_;
    SetHierarchyActive(this, parentActive);
    // Under an inactive parent only activeSelf changes; the object stays inactive in the hierarchy
    // and the lifecycle hears nothing.
    if (activeInHierarchy_ == was) return;
    World* w = W();
    if (!w) return;
    if (activeInHierarchy_)
        WA::lifecycle(*w).Activated(this);
    else
        WA::lifecycle(*w).Deactivated(this);
}

Ref<Component> GameObject::AddComponent(const TypeInfo& type) {
    // A type that registers no way to add it yields null.
    if (!type.add) return nullptr;
    return type.add(*this);
}

// Fills in the component's owner, type, phases and order before the lifecycle hears of it, and
// lists it on the object first, so that whatever Added runs already finds it there.
void GameObject::AttachComponent(Component* c, const TypeInfo* type, uint8_t phases) {
    A::object(*c) = this;
    A::type(*c) = type;
    A::phases(*c) = phases;
    A::priority(*c) = type ? type->priority : 0;
    World* w = W();
    A::order(*c) = w ? WA::lifecycle(*w).NextOrder() : 0;
    components_.emplace_back(c);
    World::StructureChanged();
    if (w)
        WA::lifecycle(*w).Added(c);
    else
        A::MarkDestroyed(*c, destroyed());
}

Component* GameObject::FindComponent(bool (*match)(const Component*)) const {
    for (auto& c : components_)
        if (match(c.get())) return c.get();
    return nullptr;
}

// Appends to out without clearing it, starting with this object and parents before children. An
// inactive object hides its whole branch unless includeInactive is set.
void GameObject::CollectInChildren(bool (*match)(const Component*), bool includeInactive,
                                   std::vector<Component*>& out, bool firstOnly) const {
    bool done = false;
    runtime::ForEachInTree(*this, [&](const GameObject& g) {
        if (done || (!includeInactive && !g.activeInHierarchy_)) return false;
        for (auto& c : g.components_) {
            if (!match(c.get())) continue;
            out.push_back(c.get());
            if (firstOnly) {
                // Returning false only skips the children of this object; the flag turns away the
                // rest of the tree.
                done = true;
                return false;
            }
        }
        return true;
    });
}

// Begins with this object itself and does not ask whether the objects are active.
Component* GameObject::FindInParent(bool (*match)(const Component*)) const {
    for (const GameObject* g = this; g; g = g->parent_)
        if (Component* c = g->FindComponent(match)) return c;
    return nullptr;
}

void GameObject::FindAll(bool (*match)(const Component*), bool includeInactive,
                         std::vector<Component*>& out, bool firstOnly) {
    World* w = W();
    if (!w) return;
    for (GameObject* root : w->Roots()) {
        root->CollectInChildren(match, includeInactive, out, firstOnly);
        // Tests the list as a whole, so with firstOnly the caller has to pass it in empty;
        // otherwise the search would end after the first root.
        if (firstOnly && !out.empty()) return;
    }
}

void GameObject::SendMessage(std::string_view handler) {
    SendMessage(handler, Value());
}

void GameObject::SendMessage(std::string_view handler, const Value& arg) {
    if (destroyed()) return;
    World* w = W();
    // A copy of the list, because a handler may add or remove components while it is walked; the
    // references also keep the components alive. One destroyed by an earlier handler is skipped
    // below.
    auto comps = components_;
    for (auto& c : comps) {
        const TypeInfo* t = c->typeInfo();
        if (!t || c->destroyed()) continue;
        const HandlerInfo* h = nullptr;
        for (const HandlerInfo* cand : t->FindHandlers(handler)) {
            const ArgKind given = arg.kind();
            // A handler without argument takes any message; a float handler takes an integer.
            const bool fits = cand->arg == ArgKind::None || cand->arg == given ||
                              (cand->arg == ArgKind::Float && given == ArgKind::Int);
            // A handler that takes the argument replaces one that takes none: an integer sent to
            // f() and f(float) calls f(float). Among handlers that take it, the first one listed
            // stays.
            if (fits && (!h || (h->arg == ArgKind::None && cand->arg != ArgKind::None))) h = cand;
        }
        if (!h) continue;
        if (w)
            w->Guard(c.get(), h->name.c_str(), [&] { h->call(*c, arg); });
        else
            h->call(*c, arg);
    }
}

// With a slash the text is a path from a root; without one it is a name looked for at any depth.
// Both find only objects active in the hierarchy, whereas FindByPath finds inactive ones too.
Ref<GameObject> GameObject::Find(std::string_view nameOrPath) {
    if (nameOrPath.find('/') != std::string_view::npos)
        return Ref<GameObject>(FindPath(nameOrPath, true));
    World* w = W();
    if (!w) return nullptr;
    for (GameObject* root : w->Roots())
        if (GameObject* g = FindFirst(root, nameOrPath)) return Ref<GameObject>(g);
    return nullptr;
}

Ref<GameObject> GameObject::FindByPath(std::string_view path) {
    return Ref<GameObject>(FindPath(path, false));
}

Ref<GameObject> GameObject::FindWithTag(std::string_view tag) {
    auto all = FindGameObjectsWithTag(tag);
    return all.empty() ? nullptr : all.front();
}

std::vector<Ref<GameObject>> GameObject::FindGameObjectsWithTag(std::string_view tag) {
    std::vector<Ref<GameObject>> out;
    if (World* w = W())
        for (GameObject* root : w->Roots()) CollectTagged(root, tag, out);
    return out;
}

namespace {
// Builds a copy while lifecycle calls are held back, places it, then lets them run.
Ref<GameObject> BuildCopy(const Template& t, Transform* parent, const Vector3* position,
                          const Quaternion* rotation) {
    World& w = World::Current();
    if (!t.source()) {
        w.WriteLog("error: Instantiate of an empty template");
        return nullptr;
    }
    // Lasts until the function returns, so the parent, position and rotation below are set before
    // the copy's held lifecycle calls run.
    runtime::Lifecycle::Hold hold(WA::lifecycle(w));
    Ref<GameObject> g = t.source()->Build();
    if (!g) return g;
    // Parented first and with its local values kept. The position and rotation that follow are
    // world values, which the setters convert through this parent.
    if (parent) g->transform().SetParent(parent, false);
    if (position) g->transform().setPosition(*position);
    if (rotation) g->transform().setRotation(*rotation);
    return g;
}
}  // namespace

Ref<GameObject> GameObject::Instantiate(const Template& t, const Vector3& position,
                                        const Quaternion& rotation, Transform* parent) {
    return BuildCopy(t, parent, &position, &rotation);
}

Ref<GameObject> GameObject::Instantiate(const Template& t, Transform* parent) {
    return BuildCopy(t, parent, nullptr, nullptr);
}

// Goes through the schedule with the delay, whereas DestroyImmediate calls the lifecycle directly.
void GameObject::Destroy(const Ref<GameObject>& object, float delay) {
    if (auto* s = ScheduleOf(W())) s->DestroyLater(object, delay);
}
void GameObject::Destroy(const Ref<Component>& component, float delay) {
    if (auto* s = ScheduleOf(W())) s->DestroyLater(component, delay);
}
void GameObject::DestroyImmediate(const Ref<GameObject>& object) {
    if (auto* l = LifecycleOf(W())) l->Destroy(object.get());
}
void GameObject::DontDestroyOnLoad(const Ref<GameObject>& object) {
    if (World* w = W(); w && object) WA::KeepAcrossLoads(*w, object.get());
}

// ---- Component ---------------------------------------------------------------------------

Component::Component() = default;
Component::~Component() = default;

void Component::setEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    // The flag is already set when the lifecycle hears of the change, and setting the same value
    // again reports nothing.
    if (auto* l = LifecycleOf(W())) l->EnabledChanged(this);
}

bool Component::isActiveAndEnabled() const {
    return !destroyed() && enabled_ && gameObject_ && gameObject_->activeInHierarchy();
}

std::string Component::typeName() const {
    if (type_) return type_->name;
    // Without type information this is the compiler's own name for the class, which differs
    // between compilers and is fit for messages only.
    return typeid(*this).name();
}

SequenceId Component::StartSequence(Sequence sequence) {
    auto* s = ScheduleOf(W());
    // 0 stands for no sequence, when there is no world to run it.
    return s ? s->StartSequence(this, std::move(sequence)) : 0;
}
void Component::StopSequence(SequenceId id) {
    if (auto* s = ScheduleOf(W())) s->StopSequence(this, id);
}
void Component::StopAllSequences() {
    if (auto* s = ScheduleOf(W())) s->StopSequences(this);
}
void Component::Invoke(std::string_view handler, float delay) {
    // The interval of -1 asks for a single call, without repeats.
    if (auto* s = ScheduleOf(W())) s->Invoke(this, handler, delay, -1);
}
void Component::InvokeRepeating(std::string_view handler, float delay, float interval) {
    // A negative interval is raised to 0, as the schedule would otherwise take it for the single
    // call of Invoke.
    if (auto* s = ScheduleOf(W())) s->Invoke(this, handler, delay, interval < 0 ? 0 : interval);
}
void Component::CancelInvoke() {
    if (auto* s = ScheduleOf(W())) s->CancelInvoke(this, {});
}
void Component::CancelInvoke(std::string_view handler) {
    // The overload without arguments passes an empty name to cancel everything, so an empty name
    // given here must not reach the schedule.
    if (handler.empty()) return;
    if (auto* s = ScheduleOf(W())) s->CancelInvoke(this, handler);
}
bool Component::IsInvoking(std::string_view handler) const {
    auto* s = ScheduleOf(W());
    return s && s->IsInvoking(this, handler);
}

}  // namespace host
