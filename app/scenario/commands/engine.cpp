// The engine's scenario commands: time, the store, objects and components, buttons, handlers,
// the scene, the time scale and the log. Registered like any later subsystem's
// (app/scenario/language/scenario.h).
#include <cfloat>
#include <cmath>
#include <cstring>
#include <variant>

#include "app/scenario/language/scenario.h"
#include "app/scenario/language/targets.h"
#include "host/ui.h"

namespace app {

namespace {

using host::GameObject;
using host::Ref;
using scenario::FormatFloat;
using scenario::Quote;

// ---- time ----------------------------------------------------------------------------------

ScenarioCommand boot("boot", [](ScenarioContext& s) {
    s.ArgCount(0);
    // The check goes through world(), because asking for game() would itself start the game.
    if (s.world().booted()) s.Error("the game is already running (restart starts it again)");
    // Called for its effect alone: asking for the game is what starts it.
    s.game();
});

ScenarioCommand wait("wait", [](ScenarioContext& s) {
    s.ArgCount(1);
    double seconds = s.Number(0);
    if (seconds < 0) s.Error("cannot wait a negative time");
    const double frames = seconds * s.world().options().fps;
    // The limit is the largest 32-bit signed integer. At 60 frames a second it is reached after
    // about 35.8 million seconds, and the check comes before any frame is run.
    if (frames >= 2147483647.0)
        s.Error("a wait of " + s.arg(0).text + " seconds is more frames than a run can count");
    s.RunSeconds(seconds);
});

ScenarioCommand frames("frames", [](ScenarioContext& s) {
    s.ArgCount(1);
    s.RunFrames(s.Count(0));
});

ScenarioCommand restart("restart", [](ScenarioContext& s) {
    s.ArgCount(0);
    s.Restart();
});

// ---- the store -----------------------------------------------------------------------------

std::string DescribeStored(const runtime::StoreValue& v) {
    // Whatever is neither an integer nor a float is read as a string. A further alternative in
    // StoreValue would need its own branch here, as std::get throws on a mismatch.
    if (auto* i = std::get_if<int32_t>(&v)) return "int " + std::to_string(*i);
    if (auto* f = std::get_if<float>(&v)) return "float " + FormatFloat(*f);
    return "string " + Quote(std::get<std::string>(v));
}

ScenarioCommand set("set", [](ScenarioContext& s) {
    s.ArgCount(3);
    // Choice returns the position in this list, so the cases below must keep the same order.
    size_t kind = s.Choice(0, {"int", "float", "string"});
    const std::string& key = s.Name(1);
    // The store is reached through world(), not game(), so values can be put in place before the
    // game starts.
    runtime::PrefStore& store = s.world().store();
    switch (kind) {
        case 0:
            store.SetInt(key, s.Int(2));
            break;
        case 1:
            // The number is narrowed to float here, so what is stored can differ slightly from
            // what the scenario wrote; `expect float` allows for that by comparing with
            // FloatsEqual.
            store.SetFloat(key, float(s.Number(2)));
            break;
        default:
            store.SetString(key, s.Text(2));
            break;
    }
});

ScenarioCommand unset("unset", [](ScenarioContext& s) {
    s.ArgCount(1);
    s.world().store().DeleteKey(s.Name(0));
});

ScenarioExpectation expectInt("int", [](ScenarioContext& s) {
    s.ArgCount(2);
    const std::string& key = s.Name(0);
    const int32_t want = s.Int(1);
    auto v = s.world().store().Get(key);
    // Fail must not return, since v is dereferenced right after.
    if (!v) s.Fail("int " + std::to_string(want), "absent");
    auto* i = std::get_if<int32_t>(&*v);
    // The kind has to match as well as the value: a stored float 3 does not satisfy `expect int
    // KEY 3`, and the message then shows the kind that was found.
    if (!i || *i != want) s.Fail("int " + std::to_string(want), DescribeStored(*v));
});

ScenarioExpectation expectFloat("float", [](ScenarioContext& s) {
    s.ArgCount(2);
    const std::string& key = s.Name(0);
    const double want = s.Number(1);
    auto v = s.world().store().Get(key);
    if (!v) s.Fail("float " + FormatFloat(want), "absent");
    auto* f = std::get_if<float>(&*v);
    // The stored float is compared with a double, and a decimal such as 0.1 differs between the
    // two, so plain equality would not do.
    if (!f || !scenario::FloatsEqual(*f, want))
        s.Fail("float " + FormatFloat(want), DescribeStored(*v));
});

ScenarioExpectation expectString("string", [](ScenarioContext& s) {
    s.ArgCount(2);
    const std::string& key = s.Name(0);
    const std::string& want = s.Text(1);
    auto v = s.world().store().Get(key);
    if (!v) s.Fail("string " + Quote(want), "absent");
    auto* str = std::get_if<std::string>(&*v);
    // Text has to match exactly, and a number stored under the key fails even if it would print
    // the same.
    if (!str || *str != want) s.Fail("string " + Quote(want), DescribeStored(*v));
});

ScenarioExpectation expectAbsent("absent", [](ScenarioContext& s) {
    s.ArgCount(1);
    auto v = s.world().store().Get(s.Name(0));
    if (v) s.Fail("no value", DescribeStored(*v));
});

// ---- objects and components ----------------------------------------------------------------

// The nearest object on the way up that is switched off.
std::string InactiveBecause(const GameObject& g) {
    // The walk begins at the object itself. If C in /A/B/C is on and only A is off, the answer
    // names /A; if C itself is off, it is plain "inactive" whatever its parents are.
    for (const GameObject* p = &g; p; p = p->parent())
        if (!p->activeSelf()) return p == &g ? "inactive" : "inactive (" + p->path() + " is off)";
    // Reached when no object on the way up is switched off, so being destroyed is the remaining
    // cause that can be named.
    return g.destroyed() ? "destroyed" : "inactive";
}

ScenarioExpectation expectActive("active", [](ScenarioContext& s) {
    s.ArgCount(1);
    GameObject& g = s.Object(0);
    // What counts is the state in the hierarchy, so an object that is on under a parent that is
    // off fails.
    if (!g.activeInHierarchy()) s.Fail(g.path() + " active", InactiveBecause(g));
});

ScenarioExpectation expectInactive("inactive", [](ScenarioContext& s) {
    s.ArgCount(1);
    GameObject& g = s.Object(0);
    if (g.activeInHierarchy()) s.Fail(g.path() + " inactive", "active");
});

ScenarioExpectation expectText("text", [](ScenarioContext& s) {
    s.ArgCount(2);
    ScenarioTarget t = s.Target(0);
    const std::string& want = s.Text(1);
    Ref<host::Text> text = t.Get<host::Text>();
    // A missing component is an Error and not a Fail: the question itself cannot be answered,
    // which differs from an answer that turned out wrong.
    if (!text) s.Error(t.object->path() + " has no Text");
    if (text->text != want) s.Fail(Quote(want), Quote(text->text));
});

Ref<host::Button> ButtonOf(ScenarioContext& s, const ScenarioTarget& t) {
    Ref<host::Button> b = t.Get<host::Button>();
    if (!b) s.Error(t.object->path() + " has no Button");
    return b;
}

// The button's own flag, and no enclosing canvas group that turns interaction off.
std::string NotInteractableBecause(const host::Button& b) {
    if (!b.interactable) return "not interactable";
    // The search covers the button's own object and every parent. Groups that are disabled or
    // destroyed do not block, and the first one that does is named.
    for (const GameObject* g = &b.gameObject(); g; g = g->parent())
        for (const auto& c : g->components())
            if (auto* group = dynamic_cast<const host::CanvasGroup*>(c.get()))
                if (group->enabled() && !group->destroyed() && !group->interactable)
                    return "not interactable (canvas group on " + g->path() + ")";
    // An empty text means interactable. Whether the object is active is not looked at here, so an
    // inactive button can still count as interactable.
    return {};
}

ScenarioExpectation expectInteractable("interactable", [](ScenarioContext& s) {
    s.ArgCount(1);
    ScenarioTarget t = s.Target(0);
    Ref<host::Button> b = ButtonOf(s, t);
    std::string why = NotInteractableBecause(*b);
    if (!why.empty()) s.Fail(t.object->path() + " interactable", why);
});

ScenarioExpectation expectNotInteractable("not-interactable", [](ScenarioContext& s) {
    s.ArgCount(1);
    ScenarioTarget t = s.Target(0);
    Ref<host::Button> b = ButtonOf(s, t);
    // Uses the same test as `interactable`, so exactly one of the two expectations holds for a
    // button at a given moment.
    if (NotInteractableBecause(*b).empty())
        s.Fail(t.object->path() + " not interactable", "interactable");
});

// `expect Type.field VALUE`
ScenarioExpectation expectField("", [](ScenarioContext& s) {
    // This expectation has an empty name because its first word is the field itself: argument 0 is
    // Type.field and argument 1 the value.
    s.ArgCount(2);
    scenario::TargetSyntax syntax;
    if (auto err = scenario::ParseTarget(s.arg(0).text, syntax)) s.Error(*err);
    scenario::FieldPlace f = scenario::ResolveField(s.game(), syntax);
    const host::FieldType& type = *f.type;
    // The field comes as a bare address, so the kind alone decides which type it is cast to. Each
    // case must read the exact C++ type that its kind stands for.
    switch (type.kind) {
        case host::FieldKind::Int: {
            const int32_t want = s.Int(1);
            const int32_t found = *static_cast<const int32_t*>(f.address);
            if (found != want) s.Fail(std::to_string(want), std::to_string(found));
            return;
        }
        case host::FieldKind::Float: {
            const double want = s.Number(1);
            const float found = *static_cast<const float*>(f.address);
            if (!scenario::FloatsEqual(found, want)) s.Fail(FormatFloat(want), FormatFloat(found));
            return;
        }
        case host::FieldKind::Bool: {
            const bool want = s.Bool(1);
            const bool found = *static_cast<const bool*>(f.address);
            if (found != want) s.Fail(want ? "true" : "false", found ? "true" : "false");
            return;
        }
        case host::FieldKind::String: {
            const std::string& want = s.Text(1);
            const auto& found = *static_cast<const std::string*>(f.address);
            if (found != want) s.Fail(Quote(want), Quote(found));
            return;
        }
        case host::FieldKind::Enum: {
            const std::string& want = s.Name(1);
            // The wanted name is checked against the enumeration first, so a misspelt name is
            // reported as an error in the scenario and not as a failed expectation.
            bool known = false;
            for (auto n : type.enumNames) known |= n == want;
            if (!known) {
                std::string list;
                for (auto n : type.enumNames) list += (list.empty() ? "" : ", ") + std::string(n);
                s.Error("argument 2: " + want + " is not one of " + list);
            }
            // The value serves as an index into the names. One outside them, say 7 where there are
            // three names, is shown as the number and fails.
            const int v = type.getEnum(f.address);
            std::string found = v >= 0 && size_t(v) < type.enumNames.size()
                                    ? std::string(type.enumNames[size_t(v)])
                                    : std::to_string(v);
            if (found != want) s.Fail(want, found);
            return;
        }
        default:
            s.Error(s.arg(0).text + " is " + scenario::KindWithArticle(type.kind) +
                    " field; expect compares integer, float, bool, text and enumeration fields");
    }
});

// ---- buttons and handlers -------------------------------------------------------------------

void PressButton(ScenarioContext& s, host::Button& b) {
    std::string why = b.PressRefusal();
    // Fail must not return here, or the button would be pressed although it refuses the click.
    if (!why.empty()) s.Fail(b.gameObject().path() + " to take the click", why);
    b.Press();
}

std::string Call(const std::string& written, const host::Value* arg) {
    std::string s = written;
    if (arg) s += scenario::Cat({"(", scenario::Describe(*arg), ")"});
    return s;
}

// A quoted ARG is a text; one that reads as a target ("/Canvas/Main Menu/Play") is also that
// object where only an object fits, since a name with blanks can only be written in quotes.
bool QuotedTarget(ScenarioContext& s, size_t i) {
    // The word at i must exist, so callers first make sure that the second argument was given.
    const scenario::Word& w = s.arg(i);
    return w.quoted && scenario::LooksLikeTarget(w.text);
}

// `press Type.Handler [ARG]`: the one active button bound to that handler.
void PressHandler(ScenarioContext& s, const scenario::HandlerRef& h) {
    // All buttons are gathered before one is pressed, so that a handler bound to several active
    // buttons is reported as ambiguous and none of them is clicked.
    host::Value arg;
    const bool hasArg = s.count() == 2;
    if (hasArg) arg = s.Value(1);
    host::Value asObject;  // the quoted ARG as a target, read when a binding passes an object
    auto fits = [&](const host::Value& bound) {
        // The argument as written is tried first; reading it as an object is the second choice and
        // only for bindings that pass one.
        if (scenario::SameValue(bound, arg)) return true;
        if (bound.kind() != host::ArgKind::Object || !QuotedTarget(s, 1)) return false;
        // The object is looked up once, at the first binding that needs it, and kept for the
        // others. A text that names no object therefore causes no lookup while bindings pass only
        // texts or numbers.
        if (asObject.empty()) asObject = host::Value(s.Target(1).object);
        return scenario::SameValue(bound, asObject);
    };
    const host::TypeInfo* buttonType = host::Registry::Find(typeid(host::Button));
    if (!buttonType) s.Error("the Button type is not registered");
    std::vector<host::Button*> active, inactive;
    for (host::Component* c : scenario::ComponentsOf(s.game(), *buttonType)) {
        // The cast is unchecked and relies on ComponentsOf returning only components of the type
        // asked for.
        auto* b = static_cast<host::Button*>(c);
        bool calls = false;
        for (const auto& binding : b->bindings()) {
            if (!binding.target.alive() || binding.handler != h.handler) continue;
            host::Component* target = binding.target.get();
            // When the scenario names a particular component, the binding must point to that very
            // one; with only a type, any instance of it will do.
            if (h.component ? target != h.component.get() : !h.type->isInstance(target)) continue;
            if (hasArg && !fits(binding.argument)) continue;
            calls = true;
        }
        // Done after the loop over the bindings, so a button with two matching bindings is listed
        // once and does not look like two buttons.
        if (calls) (b->gameObject().activeInHierarchy() ? active : inactive).push_back(b);
    }
    if (active.size() == 1) return PressButton(s, *active[0]);
    const std::string call = Call(s.arg(0).text, hasArg ? &arg : nullptr);
    auto list = [](const std::vector<host::Button*>& bs) {
        std::string out;
        // At most four paths are written; a longer list ends in dots to keep the message readable.
        for (size_t i = 0; i < bs.size() && i < 4; ++i) {
            out += ' ';
            out += bs[i]->gameObject().path();
        }
        if (bs.size() > 4) out += " ...";
        return out;
    };
    if (active.empty()) {
        std::string msg = "no active button calls " + call;
        if (!inactive.empty()) msg += "; inactive ones do:" + list(inactive);
        s.Error(msg);
    }
    // Several active buttons remain. If no argument was given, the message suggests one, since
    // buttons often share a handler and differ only in what they pass.
    s.Error(std::to_string(active.size()) + " active buttons call " + call + ":" + list(active) +
            (hasArg ? "" : "; give the argument"));
}

ScenarioCommand press("press", [](ScenarioContext& s) {
    s.ArgCount(1, 2);
    scenario::TargetSyntax syntax;
    if (auto err = scenario::ParseTarget(s.arg(0).text, syntax)) s.Error(*err);
    scenario::HandlerRef h;
    if (scenario::AsHandlerRef(s.game(), syntax, h)) return PressHandler(s, h);
    // Only the handler form takes a second argument, so `press /Canvas/Play 3` is refused here
    // although the first check let it through.
    s.ArgCount(1);
    ScenarioTarget t = s.Target(0);
    PressButton(s, *ButtonOf(s, t));
});

ScenarioCommand call("call", [](ScenarioContext& s) {
    s.ArgCount(1, 2);
    scenario::TargetSyntax syntax;
    if (auto err = scenario::ParseTarget(s.arg(0).text, syntax)) s.Error(*err);
    scenario::HandlerRef h;
    if (!scenario::AsHandlerRef(s.game(), syntax, h))
        s.Error(s.arg(0).text + " is a field; call takes Type.Handler");
    host::Ref<host::Component> target = h.component;
    // With only a type given, the first component found takes the call. The check for an empty
    // list has to come before front().
    if (!target) {
        auto all = scenario::ComponentsOf(s.game(), *h.type);
        if (all.empty()) s.Error("no component of type " + h.type->name + " in the loaded scenes");
        target = host::Ref<host::Component>(all.front());
    }
    host::Value arg;
    if (s.count() == 2) arg = s.Value(1);
    // The argument stays empty when none was written, and the choice among handlers of the same
    // name is made with it.
    const host::HandlerInfo* handler = scenario::PickHandler(*h.type, h.handler, arg);
    // A quoted argument is taken as a text first. Only if no handler accepts it so, and one takes
    // an object, is the text resolved as a target, so a handler that takes a text wins over one
    // that takes an object.
    if (!handler && s.count() == 2 && QuotedTarget(s, 1)) {
        handler = h.type->FindHandler(h.handler, host::ArgKind::Object);
        if (handler) arg = host::Value(s.Target(1).object);
    }
    if (!handler) {
        // Handlers may share a name and differ in argument, so the message joins the kinds of all
        // of them with "or". A single handler of kind "none" is worded as "no argument".
        std::string takes;
        for (const host::HandlerInfo* o : h.type->FindHandlers(h.handler))
            takes += (takes.empty() ? "" : " or ") + std::string(host::ArgKindName(o->arg));
        s.Error(h.type->name + "." + h.handler + " takes " +
                (takes == "none" ? std::string("no argument") : takes) + ", not " +
                (arg.empty() ? std::string("no argument") : scenario::Describe(arg)));
    }
    // The handler is called directly on the component. No button takes part, so the refusals that
    // can stop `press` do not apply.
    host::Component& c = *target;
    s.game().Guard(&c, handler->name.c_str(), [&] { handler->call(c, arg); });
});

// ---- scene, time scale, log ----------------------------------------------------------------

ScenarioExpectation expectScene("scene", [](ScenarioContext& s) {
    s.ArgCount(1);
    runtime::World& w = s.game();
    const scenario::Word& a = s.arg(0);
    // Built before the two forms part, as the failure message of either shows both the name and
    // the index of the scene.
    const std::string found =
        w.activeSceneName().empty()
            ? "no scene"
            : w.activeSceneName() + " (#" + std::to_string(w.activeSceneIndex()) + ")";
    // Only an unquoted word is an index: #2 asks for build index 2, while "#2" in quotes asks for
    // a scene of that name.
    if (!a.quoted && !a.text.empty() && a.text[0] == '#') {
        int32_t index = 0;
        // The sign is dropped before parsing, and negative numbers are refused, so #-1 cannot be
        // used to ask for a missing scene.
        if (!scenario::ParseInt(a.text.substr(1), index) || index < 0)
            s.Error("argument 1: " + a.text + " is not a build index (#0, #1...)");
        if (w.activeSceneIndex() != index) s.Fail("scene #" + std::to_string(index), found);
        return;
    }
    if (w.activeSceneName() != a.text) s.Fail("scene " + a.text, found);
});

ScenarioExpectation expectTimescale("timescale", [](ScenarioContext& s) {
    s.ArgCount(1);
    const double want = s.Number(0);
    const float found = s.game().timeScale();
    // The time scale is a float and the wanted value a double, so they are compared with
    // FloatsEqual.
    if (!scenario::FloatsEqual(found, want)) s.Fail(FormatFloat(want), FormatFloat(found));
});

// Counts lines and not occurrences: a line that holds the text twice counts once. The match is
// case-sensitive and may be anywhere in the line. If `first` is given it is pointed at the
// earliest match, and it is left untouched when there is none.
size_t LinesWith(runtime::World& w, const std::string& text, const std::string** first) {
    size_t n = 0;
    for (const auto& l : w.LogLines()) {
        if (l.find(text) == std::string::npos) continue;
        // The pointer refers to the line itself and not to a copy, so it should be used before
        // anything more is logged.
        if (n++ == 0 && first) *first = &l;
    }
    return n;
}

ScenarioExpectation expectLog("log", [](ScenarioContext& s) {
    s.ArgCount(1);
    const std::string& text = s.Text(0);
    runtime::World& w = s.game();
    if (LinesWith(w, text, nullptr) == 0)
        s.Fail("a log line with " + Quote(text),
               "none in " + std::to_string(w.LogLines().size()) + " lines");
});

ScenarioExpectation expectNoLog("no-log", [](ScenarioContext& s) {
    s.ArgCount(1);
    const std::string& text = s.Text(0);
    const std::string* first = nullptr;
    // `first` is set whenever the count is above zero, so it can be dereferenced in the message.
    if (LinesWith(s.game(), text, &first) > 0)
        s.Fail("no log line with " + Quote(text), Quote(*first));
});

ScenarioExpectation expectLogCount("log-count", [](ScenarioContext& s) {
    s.ArgCount(2);
    const std::string& text = s.Text(0);
    const int32_t want = s.Count(1);
    const size_t found = LinesWith(s.game(), text, nullptr);
    if (found != size_t(want))
        s.Fail(std::to_string(want) + " log lines with " + Quote(text), std::to_string(found));
});

}  // namespace

}  // namespace app
