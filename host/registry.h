#pragma once
// The type registry: each component type declares, once and next to its class, its name, its
// execution-order priority, its fields (as the scene files name them) and the handlers that
// scenes, delayed calls, messages and scripts may call by name.
//
//   VYK_REGISTER(Door) {
//       type.priority(10);
//       VYK_FIELDS(type, speed, frame);
//       VYK_HANDLERS(type, Open, OpenTo);  // void OpenTo(int)
//   }
//
// Each name is the member's own (the forms are at the end of this file); the builder's
// field("name", &Door::member) and handler(...) remain for a name that differs from its member.
//
// Record types used as array elements describe their own fields with a static member
//   static void Fields(host::RecordBuilder<Item>& r) { r.field("name", &Item::name); }
// and enumerations with a free function found by argument-dependent lookup:
//   std::vector<std::string_view> EnumNames(Side*) { return {"Left", "Right"}; }
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <utility>
#include <variant>
#include <vector>

#include "host/controls.h"
#include "host/math.h"
#include "host/object.h"
#include "host/ref.h"
#include "host/template.h"

namespace host {

enum class ArgKind : uint8_t { None, Int, Float, Bool, String, Object };
const char* ArgKindName(ArgKind k);

// A handler argument, as a scene binding, a message or a script passes it.
struct Value {
    std::variant<std::monostate, int32_t, float, bool, std::string, Ref<GameObject>> v;
    Value() = default;
    Value(int32_t i) : v(i) {}
    Value(float f) : v(f) {}
    Value(bool b) : v(b) {}
    Value(std::string s) : v(std::move(s)) {}
    Value(const char* s) : v(std::string(s)) {}
    Value(Ref<GameObject> o) : v(std::move(o)) {}
    bool empty() const { return v.index() == 0; }
    // The kind of handler argument this value is (the order of the variant's alternatives).
    ArgKind kind() const { return static_cast<ArgKind>(v.index()); }
};

enum class FieldKind : uint8_t {
    Int,
    Float,
    Bool,
    String,
    Vector2,
    Vector3,
    Quaternion,
    Color,
    Object,     // Ref<GameObject>
    Component,  // Ref<T> of a component type
    Array,      // std::vector<E>
    Record,     // a struct with Fields()
    Enum,
    Template,   // host::Template
    AudioClip,  // host::AudioClip
    Curve,      // host::AnimationCurve
    LayerMask,  // host::LayerMask
};
const char* FieldKindName(FieldKind k);

struct RecordInfo;
struct FieldInfo;

// How a field of one C++ type is read and written, without knowing that type.
struct FieldType {
    FieldKind kind;
    std::string cppName;
    // Component: whether a component fits, and the Ref<T> read and written as Component*.
    bool (*accepts)(const Component*) = nullptr;
    Component* (*getComponent)(const void* addr) = nullptr;
    void (*setComponent)(void* addr, Component* c) = nullptr;
    std::string componentName;  // for messages
    // Array
    const FieldType* element = nullptr;
    size_t (*size)(const void* addr) = nullptr;
    void (*resize)(void* addr, size_t n) = nullptr;
    void* (*at)(void* addr, size_t i) = nullptr;
    // Record
    const RecordInfo* record = nullptr;
    // Enum: names by value 0..n-1
    std::vector<std::string_view> enumNames;
    int (*getEnum)(const void* addr) = nullptr;
    void (*setEnum)(void* addr, int v) = nullptr;
};

struct FieldInfo {
    std::string name;
    const FieldType* type = nullptr;
    // The field inside its owner: for a component field the owner is the Component* (as void*),
    // for a record field the record's own address.
    std::function<void*(void* owner)> address;
    // A record's field that a scene file must give (the scene check names it when missing).
    bool required = false;
};

struct RecordInfo {
    std::string name;
    std::vector<FieldInfo> fields;
    const FieldInfo* Find(std::string_view n) const;
};

struct HandlerInfo {
    std::string name;
    ArgKind arg = ArgKind::None;
    std::function<void(Component&, const Value&)> call;
};

struct TypeInfo {
    std::string name;
    std::type_index cppType = typeid(void);
    int priority = 0;
    uint8_t phases = 0;
    // Adds a new component of this type to the object (runs its created handler when due).
    std::function<Ref<Component>(GameObject&)> add;
    bool (*isInstance)(const Component*) = nullptr;
    std::vector<FieldInfo> fields;
    std::vector<HandlerInfo> handlers;
    // Static instance names ("instance", "Instance", "_instance", "_instnce") and their readers.
    std::vector<std::pair<std::string, std::function<Component*()>>> statics;
    // What is wrong with a component's data once a scene file has set its fields, as (field
    // path, problem) pairs; the loader reports each as an error of the file. May be empty.
    std::function<std::vector<std::pair<std::string, std::string>>(const Component&)> check;
    // What the game's rules need of a component's data but can do without, as (field path,
    // what is missing) pairs: `vyk check` names each, while a scene with them still loads and
    // the component does what its rules say for that case. May be empty.
    std::function<std::vector<std::pair<std::string, std::string>>(const Component&)> needs;

    const FieldInfo* FindField(std::string_view n) const;
    // Handlers with that name (overloads differ by argument).
    std::vector<const HandlerInfo*> FindHandlers(std::string_view n) const;
    const HandlerInfo* FindHandler(std::string_view n, ArgKind arg) const;
};

namespace Registry {
const TypeInfo* Find(std::string_view name);
const TypeInfo* Find(const std::type_info& t);
// Every registered type, in name order.
std::vector<const TypeInfo*> All();
// The registered type of a component (its most derived registered class), or null.
const TypeInfo* TypeOf(const Component& c);
TypeInfo& Add(std::string name, const std::type_info& t);
}  // namespace Registry

// ---- field types --------------------------------------------------------------------------

template <class F, class Enable = void>
struct FieldTraits;  // no field of this type can be declared

template <class F>
const FieldType& FieldTypeOf() {
    return FieldTraits<F>::type();
}

namespace detail {
inline FieldType Simple(FieldKind k, const char* n) {
    FieldType t;
    t.kind = k;
    t.cppName = n;
    return t;
}
}  // namespace detail

#define VYK_SIMPLE_FIELD(CppType, Kind)                                           \
    template <>                                                                   \
    struct FieldTraits<CppType> {                                                 \
        static const FieldType& type() {                                          \
            static const FieldType t = detail::Simple(FieldKind::Kind, #CppType); \
            return t;                                                             \
        }                                                                         \
    };
VYK_SIMPLE_FIELD(int32_t, Int)
VYK_SIMPLE_FIELD(float, Float)
VYK_SIMPLE_FIELD(bool, Bool)
VYK_SIMPLE_FIELD(std::string, String)
VYK_SIMPLE_FIELD(Vector2, Vector2)
VYK_SIMPLE_FIELD(Vector3, Vector3)
VYK_SIMPLE_FIELD(Quaternion, Quaternion)
VYK_SIMPLE_FIELD(Color, Color)
VYK_SIMPLE_FIELD(Ref<GameObject>, Object)
VYK_SIMPLE_FIELD(Template, Template)

template <class T>
struct FieldTraits<Ref<T>, std::enable_if_t<std::is_base_of_v<Component, T>>> {
    static const FieldType& type() {
        static const FieldType t = [] {
            FieldType f;
            f.kind = FieldKind::Component;
            f.cppName = typeid(T).name();
            f.accepts = [](const Component* c) { return dynamic_cast<const T*>(c) != nullptr; };
            f.getComponent = [](const void* a) -> Component* {
                return static_cast<const Ref<T>*>(a)->get();
            };
            f.setComponent = [](void* a, Component* c) {
                *static_cast<Ref<T>*>(a) = Ref<T>(dynamic_cast<T*>(c));
            };
            return f;
        }();
        return t;
    }
};

template <class E>
struct FieldTraits<std::vector<E>> {
    static const FieldType& type() {
        static const FieldType t = [] {
            FieldType f;
            f.kind = FieldKind::Array;
            f.cppName = "array";
            f.element = &FieldTypeOf<E>();
            f.size = [](const void* a) { return static_cast<const std::vector<E>*>(a)->size(); };
            f.resize = [](void* a, size_t n) { static_cast<std::vector<E>*>(a)->resize(n); };
            f.at = [](void* a, size_t i) -> void* {
                return &(*static_cast<std::vector<E>*>(a))[i];
            };
            return f;
        }();
        return t;
    }
};

template <class R>
class RecordBuilder {
  public:
    explicit RecordBuilder(RecordInfo& r) : r_(r) {}
    template <class C, class F>
    RecordBuilder& field(std::string name, F C::*member) {
        static_assert(std::is_base_of_v<C, R>);
        r_.fields.push_back({std::move(name), &FieldTypeOf<F>(), [member](void* owner) -> void* {
                                 return &(static_cast<R*>(owner)->*member);
                             }});
        return *this;
    }
    // A field that every scene value of the record must give.
    template <class C, class F>
    RecordBuilder& required(std::string name, F C::*member) {
        field(std::move(name), member);
        r_.fields.back().required = true;
        return *this;
    }

  private:
    RecordInfo& r_;
};

template <class R>
struct FieldTraits<R, std::void_t<decltype(&R::Fields)>> {
    static const FieldType& type() {
        static const RecordInfo info = [] {
            RecordInfo r;
            r.name = typeid(R).name();
            RecordBuilder<R> b(r);
            R::Fields(b);
            return r;
        }();
        static const FieldType t = [] {
            FieldType f;
            f.kind = FieldKind::Record;
            f.cppName = typeid(R).name();
            f.record = &info;
            return f;
        }();
        return t;
    }
};

template <class E>
struct FieldTraits<E, std::enable_if_t<std::is_enum_v<E>>> {
    static const FieldType& type() {
        static const FieldType t = [] {
            FieldType f;
            f.kind = FieldKind::Enum;
            f.cppName = typeid(E).name();
            f.enumNames = EnumNames(static_cast<E*>(nullptr));
            f.getEnum = [](const void* a) { return static_cast<int>(*static_cast<const E*>(a)); };
            f.setEnum = [](void* a, int v) { *static_cast<E*>(a) = static_cast<E>(v); };
            return f;
        }();
        return t;
    }
};

// ---- handlers -----------------------------------------------------------------------------

template <class A>
constexpr ArgKind ArgKindOf() {
    using D = std::remove_cvref_t<A>;
    if constexpr (std::is_same_v<D, int32_t>)
        return ArgKind::Int;
    else if constexpr (std::is_same_v<D, float>)
        return ArgKind::Float;
    else if constexpr (std::is_same_v<D, bool>)
        return ArgKind::Bool;
    else if constexpr (std::is_same_v<D, std::string>)
        return ArgKind::String;
    else if constexpr (std::is_same_v<D, Ref<GameObject>>)
        return ArgKind::Object;
    else
        static_assert(sizeof(D) == 0,
                      "handler argument must be int, float, bool, string or object");
}

namespace detail {
// The argument as the handler takes it; a float handler accepts an int.
template <class A>
std::remove_cvref_t<A> ArgFrom(const Value& v) {
    using D = std::remove_cvref_t<A>;
    if constexpr (std::is_same_v<D, float>) {
        if (auto* i = std::get_if<int32_t>(&v.v)) return static_cast<float>(*i);
    }
    if (auto* p = std::get_if<D>(&v.v)) return *p;
    return D{};
}
}  // namespace detail

template <class T>
class TypeBuilder {
  public:
    explicit TypeBuilder(TypeInfo& t) : t_(t) {}

    // Lower runs first within a phase; equal priorities run in creation order.
    TypeBuilder& priority(int p) {
        t_.priority = p;
        return *this;
    }
    template <class C, class F>
    TypeBuilder& field(std::string name, F C::*member) {
        static_assert(std::is_base_of_v<C, T>);
        t_.fields.push_back({std::move(name), &FieldTypeOf<F>(), [member](void* owner) -> void* {
                                 return &(static_cast<T*>(static_cast<Component*>(owner))->*member);
                             }});
        return *this;
    }
    template <class C>
    TypeBuilder& handler(std::string name, void (C::*m)()) {
        static_assert(std::is_base_of_v<C, T>);
        t_.handlers.push_back({std::move(name), ArgKind::None,
                               [m](Component& c, const Value&) { (static_cast<T&>(c).*m)(); }});
        return *this;
    }
    template <class C, class A>
    TypeBuilder& handler(std::string name, void (C::*m)(A)) {
        static_assert(std::is_base_of_v<C, T>);
        t_.handlers.push_back({std::move(name), ArgKindOf<A>(), [m](Component& c, const Value& v) {
                                   (static_cast<T&>(c).*m)(detail::ArgFrom<A>(v));
                               }});
        return *this;
    }
    // A text field that names a control of that kind (host/controls.h), or is empty for none. A
    // scene file that names anything else fails its check.
    template <class C>
    TypeBuilder& control(std::string name, std::string C::*member, ControlKind kind) {
        static_assert(std::is_base_of_v<C, T>);
        field(name, member);
        return check([name, member, kind](const T& c) {
            std::vector<std::pair<std::string, std::string>> out;
            const std::string& v = c.*member;
            if (!v.empty())
                if (std::string why = Controls::Refusal(v, kind); !why.empty())
                    out.emplace_back(name, std::move(why));
            return out;
        });
    }
    // The type's own check of its data after a scene set its fields (see TypeInfo::check).
    // Several checks of one type all run.
    template <class C>
    TypeBuilder& check(std::vector<std::pair<std::string, std::string>> (C::*m)() const) {
        static_assert(std::is_base_of_v<C, T>);
        return check([m](const T& c) { return (c.*m)(); });
    }
    TypeBuilder& check(
        std::function<std::vector<std::pair<std::string, std::string>>(const T&)> f) {
        auto before = std::move(t_.check);
        t_.check = [before = std::move(before), f = std::move(f)](const Component& c) {
            auto out = before ? before(c) : std::vector<std::pair<std::string, std::string>>{};
            for (auto& problem : f(static_cast<const T&>(c))) out.push_back(std::move(problem));
            return out;
        };
        return *this;
    }
    // What the type's rules need of its data (see TypeInfo::needs).
    template <class C>
    TypeBuilder& needs(std::vector<std::pair<std::string, std::string>> (C::*m)() const) {
        static_assert(std::is_base_of_v<C, T>);
        t_.needs = [m](const Component& c) { return (static_cast<const T&>(c).*m)(); };
        return *this;
    }
    // The class's static instance, for scripts (`Type.instance.field`).
    template <class S>
    TypeBuilder& instance(std::string name, S& holder) {
        t_.statics.emplace_back(std::move(name),
                                [&holder]() -> Component* { return holder.get().get(); });
        return *this;
    }

  private:
    TypeInfo& t_;
};

template <class T>
struct TypeRegistration {
    TypeRegistration(const char* name, void (*describe)(TypeBuilder<T>&)) {
        TypeInfo& t = Registry::Add(name, typeid(T));
        t.phases = detail::PhasesOf<T>();
        t.isInstance = &detail::Is<T>;
        if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>) {
            t.add = [](GameObject& go) -> Ref<Component> { return go.AddComponent<T>(); };
        }
        TypeBuilder<T> b(t);
        describe(b);
    }
};

#define VYK_REGISTER(Type) VYK_REGISTER_AS(Type, Type, #Type)

// For a type in a namespace: VYK_REGISTER_AS(Text, host::Text, "Text").
#define VYK_REGISTER_AS(Ident, Type, Name)                                                      \
    static void VykDescribe_##Ident(::host::TypeBuilder<Type>&);                                \
    static const ::host::TypeRegistration<Type> vyk_registration_##Ident(Name,                  \
                                                                         &VykDescribe_##Ident); \
    static void VykDescribe_##Ident([[maybe_unused]] ::host::TypeBuilder<Type>& type)

// ---- registering by the C++ names ---------------------------------------------------------
//
// A field, handler or static instance registered under the name it has in C++, so that the name
// is written once and cannot drift from its member (odd spellings included). VYK_FIELDS also
// takes a record's builder, in its Fields().
//
//   VYK_REGISTER(Door) {
//       VYK_FIELDS(type, speed, frame);
//       VYK_HANDLERS(type, Open, Close);
//       VYK_HANDLER_OF(type, Show, ());  // an overloaded handler: the signature picks one
//       VYK_INSTANCE(type, instance);
//   }

namespace detail {
template <class B>
struct BuilderOwner;
template <class T>
struct BuilderOwner<TypeBuilder<T>> {
    using type = T;
};
template <class R>
struct BuilderOwner<RecordBuilder<R>> {
    using type = R;
};
template <class B>
using OwnerOf = typename BuilderOwner<std::remove_cvref_t<B>>::type;
}  // namespace detail

// Applies a macro to each further argument (as many as 256).
#define VYK_PARENS ()
#define VYK_EXPAND(...) VYK_EXPAND4(VYK_EXPAND4(VYK_EXPAND4(VYK_EXPAND4(__VA_ARGS__))))
#define VYK_EXPAND4(...) VYK_EXPAND3(VYK_EXPAND3(VYK_EXPAND3(VYK_EXPAND3(__VA_ARGS__))))
#define VYK_EXPAND3(...) VYK_EXPAND2(VYK_EXPAND2(VYK_EXPAND2(VYK_EXPAND2(__VA_ARGS__))))
#define VYK_EXPAND2(...) VYK_EXPAND1(VYK_EXPAND1(VYK_EXPAND1(VYK_EXPAND1(__VA_ARGS__))))
#define VYK_EXPAND1(...) __VA_ARGS__
#define VYK_FOR_EACH(macro, ...) __VA_OPT__(VYK_EXPAND(VYK_FOR_EACH_STEP(macro, __VA_ARGS__)))
#define VYK_FOR_EACH_STEP(macro, first, ...) \
    macro(first) __VA_OPT__(VYK_FOR_EACH_AGAIN VYK_PARENS(macro, __VA_ARGS__))
#define VYK_FOR_EACH_AGAIN() VYK_FOR_EACH_STEP

#define VYK_FIELD_NAMED(name) .field(#name, &VykOwner::name)
#define VYK_HANDLER_NAMED(name) .handler(#name, &VykOwner::name)

#define VYK_FIELDS(builder, ...)                                     \
    do {                                                             \
        using VykOwner = ::host::detail::OwnerOf<decltype(builder)>; \
        (builder) VYK_FOR_EACH(VYK_FIELD_NAMED, __VA_ARGS__);        \
    } while (false)
#define VYK_HANDLERS(builder, ...)                                   \
    do {                                                             \
        using VykOwner = ::host::detail::OwnerOf<decltype(builder)>; \
        (builder) VYK_FOR_EACH(VYK_HANDLER_NAMED, __VA_ARGS__);      \
    } while (false)
#define VYK_HANDLER_OF(builder, name, params)                                             \
    do {                                                                                  \
        using VykOwner = ::host::detail::OwnerOf<decltype(builder)>;                      \
        (builder).handler(#name, static_cast<void(VykOwner::*) params>(&VykOwner::name)); \
    } while (false)
#define VYK_INSTANCE(builder, name)                                  \
    do {                                                             \
        using VykOwner = ::host::detail::OwnerOf<decltype(builder)>; \
        (builder).instance(#name, VykOwner::name);                   \
    } while (false)

}  // namespace host
