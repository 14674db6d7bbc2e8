// Registration by the C++ names: each field, handler and static instance is found under the
// name of its member, odd spellings included, with the argument kind of its handler.
#include <gtest/gtest.h>

#include "host/registry.h"
#include "host/statics.h"

namespace {

// Registers a sample component and a nested record through the registration macros, then looks the
// entries up by name and uses them on a live object. The test reads fields, handlers and statics
// from the type info, calls the handlers with and without an argument, and writes a field through
// its address. The member's spelling is the lookup key, so renaming a member also changes the
// strings expected here.
struct RnPart {
    int32_t count = 0;
    std::string lable;
    static void Fields(host::RecordBuilder<RnPart>& r) { VYK_FIELDS(r, count, lable); }
};

class RnPanel : public host::Component {
  public:
    int32_t dailMainMenu = 0;
    float speeed = 0;
    std::vector<RnPart> parts;
    static inline host::Static<host::Ref<RnPanel>> _instnce;

    void Opne() { ++opened; }
    void SetSpeeed(float s) { speeed = s; }
    void Show() { shown = true; }
    void Show(int32_t) {}

    // `opened` and `shown` are not registered, which is why the type reports three fields and not
    // five.
    int opened = 0;
    bool shown = false;
};

}  // namespace

VYK_REGISTER(RnPanel) {
    VYK_FIELDS(type, dailMainMenu, speeed, parts);
    VYK_HANDLERS(type, Opne, SetSpeeed);
    // The empty parameter list picks the overload of Show to register. The int32_t one stays out,
    // so a lookup with ArgKind::Int finds nothing.
    VYK_HANDLER_OF(type, Show, ());
    VYK_INSTANCE(type, _instnce);
}

TEST(RegistryNames, EachNameIsItsMembersName) {
    const host::TypeInfo* t = host::Registry::Find("RnPanel");
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(t->fields.size(), 3u);
    EXPECT_EQ(t->fields[0].name, "dailMainMenu");
    EXPECT_EQ(t->fields[1].name, "speeed");
    EXPECT_EQ(t->fields[2].name, "parts");
    ASSERT_NE(t->FindField("parts"), nullptr);
    // The path leads from the vector field to its element type and from there to the record's own
    // field list.
    const host::RecordInfo* part = t->FindField("parts")->type->element->record;
    ASSERT_NE(part, nullptr);
    ASSERT_EQ(part->fields.size(), 2u);
    EXPECT_EQ(part->fields[1].name, "lable");

    RnPanel panel;
    auto* opne = t->FindHandler("Opne", host::ArgKind::None);
    auto* speed = t->FindHandler("SetSpeeed", host::ArgKind::Float);
    auto* show = t->FindHandler("Show", host::ArgKind::None);
    ASSERT_TRUE(opne && speed && show);
    EXPECT_EQ(t->FindHandler("Show", host::ArgKind::Int), nullptr);
    opne->call(panel, {});
    speed->call(panel, host::Value(2.5f));
    show->call(panel, {});
    EXPECT_EQ(panel.opened, 1);
    EXPECT_EQ(panel.speeed, 2.5f);
    EXPECT_TRUE(panel.shown);
    *static_cast<int32_t*>(t->fields[0].address(static_cast<host::Component*>(&panel))) = 7;
    EXPECT_EQ(panel.dailMainMenu, 7);

    ASSERT_EQ(t->statics.size(), 1u);
    EXPECT_EQ(t->statics[0].first, "_instnce");
    // The entry is a getter, and it returns null because nothing has been assigned to the static.
    EXPECT_EQ(t->statics[0].second(), nullptr);
}
