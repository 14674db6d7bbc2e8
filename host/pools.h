#pragma once
// Object pools: copies of a template made ahead of time, switched on when taken and off when
// handed back, so that effects, bullets and enemies come and go without making objects.
#include <string>
#include <vector>

#include "host/math.h"
#include "host/object.h"
#include "host/ref.h"
#include "host/registry.h"
#include "host/statics.h"
#include "host/template.h"

namespace host {

class ObjectPoolManager;

// Marks an object as one of a pool's copies (a template whose root carries it is pooled). Taken
// copies go back by ReturnToPool, or by themselves after returnAfter seconds.
class PoolObject : public Component {
  public:
    // Seconds of game time after being taken at which the copy goes back; 0: never by itself.
    float returnAfter = 0;

    // Back to its pool, switched off; a copy made outside a pool is destroyed instead.
    void ReturnToPool();
    bool pooled() const { return pool_ >= 0; }
    // Times this copy was taken.
    int takes() const { return takes_; }

    void OnEnabled() override;
    void OnDisabled() override;

  private:
    friend class ObjectPoolManager;
    int pool_ = -1;  // index in the manager's pools
    int takes_ = 0;
    bool waiting_ = false;
    Ref<ObjectPoolManager> manager_;
};

// The pools of the scene, one per template. The newest manager is the static instance.
class ObjectPoolManager : public Component {
  public:
    static inline Static<Ref<ObjectPoolManager>> instance;

    struct PoolEntry {
        Template prefab;
        int size = 8;
        static void Fields(RecordBuilder<PoolEntry>& r) {
            r.field("prefab", &PoolEntry::prefab).field("size", &PoolEntry::size);
        }
    };
    // Pools made when the manager is created.
    std::vector<PoolEntry> pools;

    // Whether copies of the template come from a pool: its root carries a PoolObject. The first
    // question about a template makes its pool (warm with one copy).
    bool IsPooled(const Template& prefab);
    // Makes (or grows) the pool of a template to at least `size` copies waiting.
    void Warm(const Template& prefab, int size);
    // A waiting copy, placed and switched on; a pool that ran dry makes one more copy. Null for a
    // template that is not pooled.
    Ref<GameObject> Spawn(const Template& prefab, const Vector3& position,
                          const Quaternion& rotation);
    // Switches a taken copy off and puts it back; false for an object of no pool.
    bool Return(GameObject& object);
    // Copies waiting in the template's pool (0 for no pool).
    int Waiting(const Template& prefab) const;

    void OnCreated() override;
    void OnReleased() override;

  private:
    struct Pool {
        std::string name;
        Template prefab;
        bool pooled = false;
        std::vector<Ref<GameObject>> waiting;
        int made = 0;
    };
    friend class PoolObject;
    int PoolOf(const Template& prefab);
    int FindPool(const Template& prefab) const;
    Ref<GameObject> Make(int pool);
    void Adopt(int pool, const Ref<GameObject>& copy);
    std::vector<Pool> pools_;
};

}  // namespace host
