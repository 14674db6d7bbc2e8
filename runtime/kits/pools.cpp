// Object pools and their manager.
#include "host/pools.h"

#include <algorithm>

#include "host/services.h"

namespace host {

// ---- pool object --------------------------------------------------------------------------

void PoolObject::ReturnToPool() {
    // An object with no pool, with a manager that is gone, or one the manager refuses, is
    // destroyed instead.
    if (pool_ >= 0 && manager_.alive() && manager_->Return(gameObject())) return;
    GameObject::Destroy(Ref<GameObject>(&gameObject()));
}

void PoolObject::OnEnabled() {
    if (pool_ < 0) return;
    // The timer starts anew each time the copy is switched on. Zero or less means it stays out
    // until something returns it.
    if (returnAfter > 0) Invoke("ReturnToPool", returnAfter);
}

void PoolObject::OnDisabled() {
    // A timer left running could fire during the copy's next use and send it back too early.
    CancelInvoke("ReturnToPool");
    // Switched off by other means than Return: it waits in its pool all the same.
    if (pool_ >= 0 && !waiting_ && manager_.alive() && !gameObject().destroyed())
        manager_->Return(gameObject());
}

// ---- manager ------------------------------------------------------------------------------

void ObjectPoolManager::OnCreated() {
    instance = Ref<ObjectPoolManager>(this);
    // `pools` is the configured list, `pools_` the live one that Warm fills from it.
    for (const auto& p : pools)
        if (p.prefab) Warm(p.prefab, p.size);
}

void ObjectPoolManager::OnReleased() {
    pools_.clear();
}

// A match by source in any pool wins over a match by name. Failing that, a different template of
// the same name shares the pool. Returns -1 when neither matches.
int ObjectPoolManager::FindPool(const Template& prefab) const {
    for (size_t i = 0; i < pools_.size(); ++i)
        if (pools_[i].prefab.source() == prefab.source()) return int(i);
    const std::string name = prefab.name();
    for (size_t i = 0; i < pools_.size(); ++i)
        if (pools_[i].name == name) return int(i);
    return -1;
}

// Finds the template's pool or makes one. Pools are only appended until OnReleased clears them, so
// an index stays good. A template found not to be pooled keeps its entry, which spares later calls
// another trial copy.
int ObjectPoolManager::PoolOf(const Template& prefab) {
    if (!prefab) return -1;
    if (int i = FindPool(prefab); i >= 0) return i;
    Pool p;
    p.name = prefab.name();
    p.prefab = prefab;
    pools_.push_back(std::move(p));
    const int index = int(pools_.size()) - 1;
    // The first copy tells whether the template is pooled.
    Ref<GameObject> first = GameObject::Instantiate(prefab);
    auto marker = first ? first->GetComponent<PoolObject>() : Ref<PoolObject>();
    if (!marker) {
        if (first) GameObject::DestroyImmediate(first);
        return index;
    }
    pools_[size_t(index)].pooled = true;
    Adopt(index, first);
    return index;
}

// The copy must carry a PoolObject. Its pool and manager are set before Return, which refuses a
// marker without them; a new copy therefore starts out switched off and waiting.
void ObjectPoolManager::Adopt(int pool, const Ref<GameObject>& copy) {
    auto marker = copy->GetComponent<PoolObject>();
    marker->pool_ = pool;
    marker->manager_ = Ref<ObjectPoolManager>(this);
    ++pools_[size_t(pool)].made;
    Return(*copy);
}

// The copy returned is already in the waiting list, so callers take it from there and use the
// result only to tell success from failure.
Ref<GameObject> ObjectPoolManager::Make(int pool) {
    Ref<GameObject> copy = GameObject::Instantiate(pools_[size_t(pool)].prefab);
    if (!copy || !copy->GetComponent<PoolObject>()) return nullptr;
    Adopt(pool, copy);
    return copy;
}

bool ObjectPoolManager::IsPooled(const Template& prefab) {
    const int i = PoolOf(prefab);
    return i >= 0 && pools_[size_t(i)].pooled;
}

// Tops the list up to `size` rather than adding `size` copies: with the one copy PoolOf made and a
// size of 5, four more follow. The first failure ends it.
void ObjectPoolManager::Warm(const Template& prefab, int size) {
    const int i = PoolOf(prefab);
    if (i < 0 || !pools_[size_t(i)].pooled) return;
    auto& w = pools_[size_t(i)].waiting;
    w.reserve(size_t(std::max(size, pools_[size_t(i)].made)) + 1);
    while (int(pools_[size_t(i)].waiting.size()) < size)
        if (!Make(i)) break;
}

// Searches without creating a pool. Copies destroyed while waiting are counted until Spawn drops
// them.
int ObjectPoolManager::Waiting(const Template& prefab) const {
    const int i = FindPool(prefab);
    return i < 0 ? 0 : int(pools_[size_t(i)].waiting.size());
}

Ref<GameObject> ObjectPoolManager::Spawn(const Template& prefab, const Vector3& position,
                                         const Quaternion& rotation) {
    const int i = PoolOf(prefab);
    if (i < 0 || !pools_[size_t(i)].pooled) return nullptr;
    auto& waiting = pools_[size_t(i)].waiting;
    // Copies destroyed with their scene are dropped.
    while (!waiting.empty() && !waiting.back().alive()) waiting.pop_back();
    if (waiting.empty()) {
        // Grows by one; the list keeps room for every copy made, so returns never allocate.
        pools_[size_t(i)].waiting.reserve(size_t(pools_[size_t(i)].made) * 2 + 2);
        if (!Make(i)) return nullptr;
    }
    // Looked up again by index, because a pool added while Make creates the copy could move the
    // vector's elements and leave `waiting` dangling. The copy returned last goes out first.
    Ref<GameObject> copy = std::move(pools_[size_t(i)].waiting.back());
    pools_[size_t(i)].waiting.pop_back();
    auto marker = copy->GetComponent<PoolObject>();
    marker->waiting_ = false;
    ++marker->takes_;
    // Placed while still switched off, so that whatever runs on activation finds it in position.
    copy->transform().setPosition(position);
    copy->transform().setRotation(rotation);
    copy->SetActive(true);
    return copy;
}

// True means the object is in its pool, even if it was waiting there already. False means it is
// not this manager's, and the caller must deal with it.
bool ObjectPoolManager::Return(GameObject& object) {
    auto marker = object.GetComponent<PoolObject>();
    if (!marker || marker->pool_ < 0 || marker->pool_ >= int(pools_.size()) ||
        marker->manager_.get() != this)
        return false;
    if (marker->waiting_) return true;
    // Marked before it is switched off, since OnDisabled would otherwise call Return again and
    // list the copy twice.
    marker->waiting_ = true;
    pools_[size_t(marker->pool_)].waiting.emplace_back(&object);
    object.SetActive(false);
    return true;
}

}  // namespace host

VYK_REGISTER_AS(PoolObject, host::PoolObject, "PoolObject") {
    type.field("returnAfter", &host::PoolObject::returnAfter)
        .handler("ReturnToPool", &host::PoolObject::ReturnToPool);
}

VYK_REGISTER_AS(ObjectPoolManager, host::ObjectPoolManager, "ObjectPoolManager") {
    type.field("pools", &host::ObjectPoolManager::pools)
        .instance("instance", host::ObjectPoolManager::instance);
}
