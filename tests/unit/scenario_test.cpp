// Scenario scripts: the parser, targets, float comparison, the player over scenes built in code,
// the store across restarts and runs, exit codes, and the command table's extension point.
#include "app/scenario/language/scenario.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/launch/commands.h"
#include "app/scenario/language/parse.h"
#include "host/prefs.h"
#include "host/registry.h"
#include "host/scene.h"
#include "host/services.h"
#include "host/statics.h"
#include "host/time.h"
#include "host/ui.h"
#include "runtime/services/store.h"

using namespace app::scenario;
using host::Component;
using host::GameObject;
using host::Ref;

// ---- the parser -----------------------------------------------------------------------------

namespace {

// Words as "text" for bare and "'text'" for quoted, joined by '|'.
std::string Show(const std::vector<Word>& words) {
    // Keeps quoted and bare words apart, so the tables can tell the word two from the text 'two
    // words'. The separator goes before each word but the first; no words give an empty string,
    // which is how blank and comment lines appear below.
    std::string s;
    for (size_t i = 0; i < words.size(); ++i)
        s += (i ? "|" : "") + (words[i].quoted ? "'" + words[i].text + "'" : words[i].text);
    return s;
}

}  // namespace

// Each row is one line for SplitLine. The rows settle when # opens a comment: at the start of a
// word and not followed by a digit. So "boot #start" keeps one word, "scene #2" keeps two, and the
// # inside Type#2.field or inside quotes is plain text. A tab and a trailing \r count as blanks.
TEST(ScenarioParse, SplitsLinesIntoWords) {
    struct Case {
        const char* line;
        const char* words;  // as Show() writes them; null when the line is an error
        // Read only for rows whose words are null; it is a part of the message, so the rest of the
        // wording may change without touching the table.
        const char* error = "";
    };
    const Case cases[] = {
        {"boot", "boot"},
        {"  wait   1.5  ", "wait|1.5"},
        {"wait\t2\r", "wait|2"},
        {"", ""},
        {"# a comment", ""},
        {"   #comment", ""},
        {"boot # start the game", "boot"},
        {"boot #start", "boot"},
        {"expect scene #2", "expect|scene|#2"},
        {"expect Type#2.field 3", "expect|Type#2.field|3"},
        {"set string k \"two words\"", "set|string|k|'two words'"},
        {"expect text T \"say \\\"hi\\\"\"", "expect|text|T|'say \"hi\"'"},
        {"expect text T \"a\\\\b\"", "expect|text|T|'a\\b'"},
        {"expect text T \"\"", "expect|text|T|''"},
        {"expect text T \"# not a comment\"", "expect|text|T|'# not a comment'"},
        {"press \"/Canvas/Main Menu/Play\"", "press|'/Canvas/Main Menu/Play'"},
        {"expect log \"x\" # why", "expect|log|'x'"},
        {"expect log \"open", nullptr, "not closed"},
        {"expect log \"ends with a backslash\\", nullptr, "not closed"},
        {"expect log \"bad \\n escape\"", nullptr, "unknown escape \\n"},
        {"expect log \"a\"b", nullptr, "must end its argument"},
        {"expect log ab\"c\"", nullptr, "quote inside the word ab"},
    };
    for (const Case& c : cases) {
        std::vector<Word> words;
        auto err = SplitLine(c.line, words);
        // A null words pointer, not an empty one, marks an error row. An empty string is a valid
        // result, namely a line with no words.
        if (c.words) {
            EXPECT_FALSE(err) << c.line << ": " << err.value_or("");
            EXPECT_EQ(Show(words), c.words) << c.line;
        } else {
            // ASSERT rather than EXPECT, because the next line dereferences err. It ends the whole
            // test, so rows after a failing one are not tried.
            ASSERT_TRUE(err) << c.line;
            EXPECT_NE(err->find(c.error), std::string::npos) << c.line << ": " << *err;
        }
    }
}

TEST(ScenarioParse, KeepsLineNumbersAndStopsAtTheFirstError) {
    Script s;
    auto err = ParseScript("# args: --fps 30\n\nboot\r\n  # note\nwait 1\nframes 2", "a.vyk", s);
    ASSERT_FALSE(err);
    EXPECT_EQ(s.file, "a.vyk");
    // Must stop the test on a wrong size, since the checks below index three elements.
    ASSERT_EQ(s.lines.size(), 3u);
    EXPECT_EQ(s.lines[0].number, 3);
    EXPECT_EQ(s.lines[1].number, 5);
    EXPECT_EQ(s.lines[2].number, 6);
    EXPECT_EQ(Show(s.lines[2].words), "frames|2");

    // A UTF-8 byte order mark at the start must not become part of the first word. The literal is
    // split in two because a hex escape takes in as many hex digits as follow, and the b of boot
    // is one.
    ASSERT_FALSE(
        ParseScript("\xEF\xBB\xBF"
                    "boot\n",
                    "bom.vyk", s));
    EXPECT_EQ(Show(s.lines.at(0).words), "boot");

    err = ParseScript("boot\nwait 1\nexpect log \"open\nexpect log \"x", "b.vyk", s);
    ASSERT_TRUE(err);
    EXPECT_EQ(err->line, 3);
    // The message names the command, as every message of a script does.
    EXPECT_EQ(err->message, "expect log: a quoted text is not closed");
    err = ParseScript("set string k \"a\"b", "c.vyk", s);
    ASSERT_TRUE(err);
    // rfind with position 0 is a prefix test. The message starts with "set: " and not "set string:
    // ", while expect is named together with its second word, as checked above.
    EXPECT_EQ(err->message.rfind("set: ", 0), 0u) << err->message;
    err = ParseScript("\"boot", "d.vyk", s);
    ASSERT_TRUE(err);
    // Here the unfinished word is the command itself, so there is no name to put in front of the
    // message.
    EXPECT_EQ(err->message, "a quoted text is not closed");
}

// A target is a type name, an ordinal and a list of steps. The ordinal is 0 when no #k is written.
// A path from a root object has an empty type and only Child steps.
TEST(ScenarioParse, ReadsTargets) {
    using K = Step::Kind;
    struct Case {
        const char* text;
        TargetSyntax want;
    };
    // After a slash the text up to the next slash is one object name, dots and brackets included:
    // T.f/a.b[1]/c gives the field f, then the children "a.b[1]" and "c". The word instance is
    // parsed as an ordinary field, so giving it a meaning is left to whoever resolves the target.
    const Case cases[] = {
        {"Type.field", {"Type", 0, {{K::Field, "field"}}}},
        {"Type#2.field", {"Type", 2, {{K::Field, "field"}}}},
        {"Type#12.field", {"Type", 12, {{K::Field, "field"}}}},
        {"Type.instance.field", {"Type", 0, {{K::Field, "instance"}, {K::Field, "field"}}}},
        {"LevelSelection.Levels[4]",
         {"LevelSelection", 0, {{K::Field, "Levels"}, {K::Index, "", 4}}}},
        {"CharacterSelection.characters[1].model",
         {"CharacterSelection",
          0,
          {{K::Field, "characters"}, {K::Index, "", 1}, {K::Field, "model"}}}},
        {"A.grid[1][2]", {"A", 0, {{K::Field, "grid"}, {K::Index, "", 1}, {K::Index, "", 2}}}},
        {"/Root/Child/Leaf",
         {"", 0, {{K::Child, "Root"}, {K::Child, "Child"}, {K::Child, "Leaf"}}}},
        {"/Root", {"", 0, {{K::Child, "Root"}}}},
        {"/Main Menu/Play.v2", {"", 0, {{K::Child, "Main Menu"}, {K::Child, "Play.v2"}}}},
        {"LevelSelection.Levels[4]/_lock",
         {"LevelSelection", 0, {{K::Field, "Levels"}, {K::Index, "", 4}, {K::Child, "_lock"}}}},
        {"T.f/a.b[1]/c", {"T", 0, {{K::Field, "f"}, {K::Child, "a.b[1]"}, {K::Child, "c"}}}},
        {"Game::Type.f", {"Game::Type", 0, {{K::Field, "f"}}}},
    };
    for (const Case& c : cases) {
        TargetSyntax t;
        auto err = ParseTarget(c.text, t);
        EXPECT_FALSE(err) << c.text << ": " << err.value_or("");
        EXPECT_EQ(t, c.want) << c.text;
        // LooksLikeTarget has to agree with ParseTarget on each text accepted here; otherwise a
        // valid target could be turned away before it is parsed.
        EXPECT_EQ(app::scenario::LooksLikeTarget(c.text), true) << c.text;
    }
}

// The texts that ParseTarget must refuse. Ordinals count from 1 while array indexes count from 0,
// a bare type name is not enough, and neither an index nor a child may directly follow the type.
TEST(ScenarioParse, RefusesBadTargets) {
    struct Case {
        const char* text;
        const char* error;
    };
    // The "[0], [1]" entries are a piece of the message about how an index is written. A letter, a
    // missing bracket and a minus sign all lead to it.
    const Case cases[] = {
        {"", "empty"},
        {"Type", "names a type"},
        {"Type#0.f", "from 1"},
        {"Type#.f", "from 1"},
        {"Type#x.f", "from 1"},
        {".f", "not a target"},
        {"Type.", "field name must follow"},
        {"Type..f", "field name must follow"},
        {"Type[1]", "follows an array field"},
        {"Type.f[x]", "[0], [1]"},
        {"Type.f[1", "[0], [1]"},
        {"Type.f[-1]", "[0], [1]"},
        {"Type.f]", "unexpected ']'"},
        {"Ty-pe.f", "unexpected '-'"},
        {"/", "empty object name"},
        {"/A//B", "empty object name"},
        {"/A/", "empty object name"},
        {"Type.f/", "empty object name"},
        {"Type/child", "children follow a field"},
    };
    for (const Case& c : cases) {
        TargetSyntax t;
        auto err = ParseTarget(c.text, t);
        ASSERT_TRUE(err) << c.text;
        EXPECT_NE(err->find(c.error), std::string::npos) << c.text << ": " << *err;
    }
}

// Covers how scripts read numbers, when two floats count as equal, and how values are written back
// into messages.
TEST(ScenarioParse, NumbersAndFloatComparison) {
    struct IntCase {
        const char* text;
        bool ok;
        int32_t value;
    };
    // Both ends of the int32_t range are accepted and one past the top is refused. The lowest
    // value is written as a subtraction because C++ applies the minus to the literal 2147483648,
    // which does not fit a 32-bit int.
    for (const IntCase& c : std::vector<IntCase>{{"0", true, 0},
                                                 {"-12", true, -12},
                                                 {"+7", true, 7},
                                                 {"2147483647", true, 2147483647},
                                                 {"-2147483648", true, -2147483647 - 1},
                                                 {"2147483648", false, 0},
                                                 {"1.0", false, 0},
                                                 {"1e3", false, 0},
                                                 {"", false, 0},
                                                 {"-", false, 0},
                                                 {"12a", false, 0}}) {
        // No accepted row expects -99, so a parser that reports success without storing a value is
        // noticed. On a refused text only the return value is checked, not what is left in v.
        int32_t v = -99;
        EXPECT_EQ(ParseInt(c.text, v), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(v, c.value) << c.text;
        }
    }
    struct NumberCase {
        const char* text;
        bool ok;
        double value;
    };
    // Fractions, signs and exponents are read, but forms a C parser would take, such as inf, nan
    // and 0x10, are refused. So is 1e999, which overflows a double, and a comma as the decimal
    // sign.
    for (const NumberCase& c : std::vector<NumberCase>{{"1", true, 1},
                                                       {"-0.25", true, -0.25},
                                                       {".5", true, 0.5},
                                                       {"+2.5", true, 2.5},
                                                       {"1e-3", true, 0.001},
                                                       {"inf", false, 0},
                                                       {"nan", false, 0},
                                                       {"1e999", false, 0},
                                                       {"0x10", false, 0},
                                                       {"1,5", false, 0},
                                                       {"", false, 0}}) {
        double v = -99;
        EXPECT_EQ(ParseNumber(c.text, v), c.ok) << c.text;
        if (c.ok) {
            EXPECT_DOUBLE_EQ(v, c.value) << c.text;
        }
    }
    struct FloatCase {
        double a, b;
        bool equal;
    };
    // The allowance is not one fixed distance. Near zero 0.00009 is equal and 0.00011 is not, yet
    // the float nearest to 1000.0001 is about 1000.000122, and that still equals 1000. At 1000 a
    // difference of 0.01 is too much. At 0.1 a gap of 0.00005 passes and 0.0002 does not.
    for (const FloatCase& c : std::vector<FloatCase>{{1.0, 1.0, true},
                                                     {0.1, double(0.1f), true},
                                                     {0.1, double(0.1001f), true},
                                                     {0.1, 0.10005, true},
                                                     {0.1, 0.1002, false},
                                                     {0.0, -0.00009, true},
                                                     {0.0, 0.00011, false},
                                                     {-3.5, 3.5, false},
                                                     {1000.0, double(1000.0001f), true},
                                                     {1000.0, 1000.01, false}}) {
        EXPECT_EQ(FloatsEqual(c.a, c.b), c.equal) << c.a << " vs " << c.b;
        // Compared both ways round, because the result must not depend on which side is the
        // expected value and which the found one.
        EXPECT_EQ(FloatsEqual(c.b, c.a), c.equal) << c.b << " vs " << c.a;
    }
    // Quote escapes the quote and the backslash, the two escapes SplitLine undoes in the first
    // table, so a text shown in a message can be pasted back into a script.
    EXPECT_EQ(Quote("a \"b\" \\c"), "\"a \\\"b\\\" \\\\c\"");
    // 0.1f is really about 0.100000001; the message must show the short form that a script author
    // would write.
    EXPECT_EQ(FormatFloat(0.1f), "0.1");
    EXPECT_EQ(FormatFloat(2), "2");
}

// ---- the player over scenes built in code --------------------------------------------------

namespace {

enum class ScSide { Left, Right };
// The pointer parameter is unnamed and unread; it only picks the overload for this enum. Keep the
// names in enumerator order: Right is value 1 and the second name.
std::vector<std::string_view> EnumNames(ScSide*) {
    return {"Left", "Right"};
}

// An array element that is a plain record and not a component. Its Fields function lists the
// members a target can go through, as in ScLevel.entries[1].name.
struct ScEntry {
    std::string name;
    Ref<GameObject> model;
    static void Fields(host::RecordBuilder<ScEntry>& r) {
        r.field("name", &ScEntry::name).field("model", &ScEntry::model);
    }
};

// The component most scripts act on. It has a field for each kind of value that the targets and
// expectations must handle, and a handler for each kind of argument. The scripts read its results
// back through the fields or the log.
struct ScLevel : Component {
    int32_t stars = 0;
    float speed = 1.5f;
    bool open = false;
    std::string title = "first";
    std::string aimed;
    ScSide side = ScSide::Right;
    // Holds what the store said at creation, -1 when the key was absent. This is how a script
    // proves that a value was set before the game booted.
    int32_t seen = 0;
    int32_t createdSoFar = 0;
    Ref<GameObject> lock;
    Ref<host::Text> label;
    std::vector<Ref<GameObject>> levels;
    std::vector<ScEntry> entries;
    // Set by the first component created and not cleared here, so it still refers to the one on
    // /Root after GoMenu has replaced the scene. A table row depends on that.
    static inline host::Static<Ref<ScLevel>> instance;
    // Counts creations within one run. As a host::Static it starts again at 0 after a restart,
    // which the restart test checks through createdSoFar.
    static inline host::Static<int> created{0};

    void OnCreated() override {
        // The first one created wins. Without the test, Second would take over and
        // ScLevel.instance.stars would be 5 instead of 3.
        if (!instance.get()) instance = Ref<ScLevel>(this);
        // Each component keeps the count as it stood at its own creation: 1 on Root and 2 on
        // Second.
        createdSoFar = ++created.get();
        seen = host::Prefs::GetInt("sc_seen", -1);
        // The log rows count these lines: two for the start scene, "created Root" and "created
        // Second".
        host::Log::Write("created " + gameObject().name());
    }
    // Adds, so a negative number takes stars away: calling it with -1 on the second component
    // turns 5 into 4.
    void Unlock(int32_t n) {
        stars += n;
        host::Log::Write("unlock " + std::to_string(n));
    }
    void Ping() { host::Log::Write("ping " + gameObject().name()); }
    // Stores the name, which a script can compare as text, since expect cannot compare an object
    // reference field with a value. An empty reference is recorded as "nothing".
    void Aim(Ref<GameObject> g) { aimed = g ? g->name() : "nothing"; }
    void Rename(std::string s) { title = std::move(s); }
    void SetOpen(bool b) { open = b; }
    void SetSpeed(float f) { speed = f; }
    // The load takes effect with the next frame. Right after the call a script still sees scene
    // #0, and after "frames 1" it sees #1.
    void GoMenu() { host::Scenes::Load("MainMenu"); }
    void SlowDown() { host::Time::setTimeScale(0.5f); }
    // An exception from a handler does not end the script. It becomes the log line "error:
    // ScLevel.Throw: boom" and the run can still exit with 0.
    void Throw() { throw std::runtime_error("boom"); }
};

// Makes the player's work measurable: updates counts frames, and the two store keys outlive the
// game, so they can be read after a restart or after the run.
struct ScTicker : Component {
    int32_t updates = 0;
    void OnUpdate() override { ++updates; }
    // The draw goes to the store so that the seed test can compare two runs after both have ended.
    // A later boot on the same store overwrites it.
    void OnStart() override { host::Prefs::SetInt("sc_dice", host::Random::Range(1000000)); }
    void OnApplicationQuit() override {
        // Adds to the stored number instead of setting it, so quits add up over restarts: one
        // restart and the end of the script leave 2.
        host::Prefs::SetInt("sc_quits", host::Prefs::GetInt("sc_quits") + 1);
    }
};

}  // namespace

// Scripts reach members by these names, so a member left out here, like created, cannot be used in
// a target. Keep stars first: the row for a misspelt field expects the list in the message to
// begin with it.
VYK_REGISTER(ScLevel) {
    type.field("stars", &ScLevel::stars)
        .field("speed", &ScLevel::speed)
        .field("open", &ScLevel::open)
        .field("title", &ScLevel::title)
        .field("aimed", &ScLevel::aimed)
        .field("side", &ScLevel::side)
        .field("seen", &ScLevel::seen)
        .field("createdSoFar", &ScLevel::createdSoFar)
        .field("lock", &ScLevel::lock)
        .field("label", &ScLevel::label)
        .field("levels", &ScLevel::levels)
        .field("entries", &ScLevel::entries)
        .handler("Unlock", &ScLevel::Unlock)
        .handler("Ping", &ScLevel::Ping)
        .handler("Aim", &ScLevel::Aim)
        .handler("Rename", &ScLevel::Rename)
        .handler("SetOpen", &ScLevel::SetOpen)
        .handler("SetSpeed", &ScLevel::SetSpeed)
        .handler("GoMenu", &ScLevel::GoMenu)
        .handler("SlowDown", &ScLevel::SlowDown)
        .handler("Throw", &ScLevel::Throw)
        .instance("instance", ScLevel::instance);
}
// Registers no static instance on purpose of the row that asks for ScTicker.Instance and must be
// told there is none.
VYK_REGISTER(ScTicker) {
    type.field("updates", &ScTicker::updates);
}

namespace {

Ref<GameObject> Child(const Ref<GameObject>& parent, const std::string& name) {
    auto g = GameObject::Create(name);
    // Without the parent the object would be a root, and paths such as /Root/Levels/L0 would find
    // nothing.
    g->transform().SetParent(&parent->transform(), false);
    return g;
}

Ref<host::Button> AddButton(const Ref<GameObject>& g, const Ref<ScLevel>& target,
                            const std::string& handler, host::Value arg = {}) {
    auto b = g->AddComponent<host::Button>();
    // An argument left out stays an empty Value. That is why "press ScLevel.Ping 1" finds no
    // button: a given argument has to match the one in the binding.
    b->bindings().push_back({Ref<Component>(target), handler, std::move(arg)});
    return b;
}

// Start (#0):
//   /Root        ScLevel (stars 3), ScTicker
//     Lock
//     Label      Text "Hello"
//     Levels/L0  Button -> ScLevel.Unlock(1), child _lock
//     Levels/L1  Button -> ScLevel.Unlock(2)
//   /Second      ScLevel (stars 5, title "second")
//   /Menu/Play   Button -> ScLevel.Ping
//   /Menu/Off    Button -> ScLevel.SetOpen(true), inactive
//   /Menu/Locked Button -> ScLevel#2.Rename("locked"), not interactable
//   /Menu/Aim    Button -> ScLevel.Aim(/Root/Big Lock)
//   /Dup, /Dup
// MainMenu (#1): /MenuRoot
bool BuildScenes(int index, const std::string&) {
    // The second scene holds a single object and no components, so after GoMenu a script can tell
    // that the old components are gone.
    if (index == 1) {
        GameObject::Create("MenuRoot");
        return true;
    }
    // There are two build indexes, 0 and 1; false reports that there is no scene for the others.
    if (index != 0) return false;
    auto root = GameObject::Create("Root");
    auto level = root->AddComponent<ScLevel>();
    root->AddComponent<ScTicker>();
    // Set after AddComponent, over the default of 0. The tables count from this 3, for example 3
    // plus Unlock(4) gives 7.
    level->stars = 3;
    level->lock = Child(root, "Lock");
    auto label = Child(root, "Label");
    level->label = label->AddComponent<host::Text>();
    level->label->text = "Hello";
    auto levels = Child(root, "Levels");
    auto l0 = Child(levels, "L0");
    Child(l0, "_lock");
    auto l1 = Child(levels, "L1");
    // Two elements, so index 1 is the last valid one and the row with levels[2] gets the out of
    // range message. The second ScLevel leaves its array empty, which makes even index 0 fail
    // there.
    level->levels = {l0, l1};
    level->entries = {{"a", l0}, {"b", l1}};
    // Both buttons call the same handler and differ only in the argument. "press ScLevel.Unlock"
    // is therefore ambiguous, "press ScLevel.Unlock 2" picks L1, and 3 matches neither.
    AddButton(l0, level, "Unlock", int32_t(1));
    AddButton(l1, level, "Unlock", int32_t(2));

    auto second = GameObject::Create("Second");
    auto level2 = second->AddComponent<ScLevel>();
    level2->stars = 5;
    level2->title = "second";

    auto menu = GameObject::Create("Menu");
    // The order of creation matters to the Button#k rows: L0 and L1 are 1 and 2, Play is 3, Off 4,
    // Locked 5 and Aim 6. A new button placed before these shifts the numbers.
    AddButton(Child(menu, "Play"), level, "Ping");
    auto off = Child(menu, "Off");
    AddButton(off, level, "SetOpen", true);
    off->SetActive(false);
    // The returned button is changed in place. Its target is the second ScLevel, so it is found as
    // ScLevel#2.Rename and not as ScLevel.Rename.
    AddButton(Child(menu, "Locked"), level2, "Rename", "locked")->interactable = false;
    // Creates Big Lock as well, as a child of Root. The blank in its name is needed by the rows
    // that write a target in quotes.
    AddButton(Child(menu, "Aim"), level, "Aim", Child(root, "Big Lock"));
    // Two roots with one name, so that the path /Dup is ambiguous and must be refused instead of
    // taking the first.
    GameObject::Create("Dup");
    GameObject::Create("Dup");
    return true;
}

// What a test sees of one run: the exit code, the text of the messages, and the totals of frames
// and expectations.
struct Outcome {
    int code = 0;
    std::string errors;
    int frames = 0;
    int expectations = 0;
};

// Parses and runs one script against the scenes above. The options are a copy, so the pointer to
// the local stream set below does not reach the caller's object.
Outcome Play(const std::string& text, app::ScenarioOptions options = {}) {
    Script script;
    // A script that does not parse is never run. Its outcome has code 2, zero frames and a message
    // without a newline at the end, so it would fail the one-newline check in the big table; parse
    // errors belong in the parser tests.
    if (auto err = ParseScript(text, "t.vyk", script))
        return {2, "t.vyk:" + std::to_string(err->line) + ": " + err->message};
    std::ostringstream errors;
    options.errors = &errors;
    // Only a default: a test may bring its own prepare. It takes the World because a restart makes
    // a new one, which needs its scene source again.
    if (!options.prepare)
        options.prepare = [](runtime::World& w) { w.SetSceneSource(&BuildScenes); };
    app::ScenarioResult r = app::RunScenario(script, options);
    return {r.exitCode, errors.str(), r.frames, r.expectations};
}

}  // namespace

// Each script runs in a fresh run; `error` is part of the message (empty: no message).
TEST(ScenarioRun, CommandsExpectationsAndExitCodes) {
    // Code 1 means the game did not do what the script expected; code 2 means the script itself
    // cannot be carried out. Pressing a button that exists but is inactive or locked gives 1, and
    // pressing something with no button gives 2.
    struct Case {
        const char* script;
        int code;
        const char* error = "";
    };
    // At the default rate "wait 1" makes 60 updates and "wait 0.5" 30 more; a drag of 0.5 seconds
    // makes 31, one more than the wait. Most rows leave out boot, because a command that needs the
    // game starts it. Store commands do not, so a set in front still reaches OnCreated.
    const Case cases[] = {
        // time
        {"boot\nexpect ScTicker.updates 0\nframes 5\nexpect ScTicker.updates 5", 0},
        {"wait 1\nexpect ScTicker.updates 60\nwait 0.5\nexpect ScTicker.updates 90", 0},
        {"boot\nboot", 2, "t.vyk:2: boot: the game is already running"},
        {"wait -1", 2, "negative"},
        {"wait 1e9", 2, "more frames than a run can count"},
        {"wait soon", 2, "t.vyk:1: wait: argument 1: soon is not a number"},
        {"frames 1.5", 2, "not a whole number"},
        {"frames", 2, "frames: takes 1 argument, found 0"},
        {"boot now", 2, "boot: takes no argument, found 1"},
        // the store, and what the game finds at boot
        {"set int sc_seen 7\nexpect ScLevel.seen 7", 0},
        {"set int k 5\nexpect int k 5\nset float f 0.25\nexpect float f 0.25\n"
         "set string s \"a b\"\nexpect string s \"a b\"\nunset k\nexpect absent k",
         0},
        {"set int k 4\nexpect int k 5", 1, "t.vyk:2: expect int: expected int 5, found int 4"},
        {"expect int k 5", 1, "expected int 5, found absent"},
        {"set float k 2.5\nexpect int k 2", 1, "expected int 2, found float 2.5"},
        {"set float k 0.1\nexpect float k 0.10005", 0},
        {"set float k 0.1\nexpect float k 0.1002", 1, "expected float 0.1002, found float 0.1"},
        {"set string k \"x\"\nexpect absent k", 1, "expected no value, found string \"x\""},
        {"set string k bare", 2, "a text is written in quotes"},
        {"set double k 1", 2, "double is not one of int, float, string"},
        {"set float k 1e39", 2, "t.vyk:1: set: argument 3: 1e39 is out of range for a float"},
        // every command reads a number as `set float` does
        {"set float k 1\nexpect float k 1e39", 2,
         "t.vyk:2: expect float: argument 2: 1e39 is out of range for a float"},
        {"expect ScLevel.speed -1e39", 2,
         "expect ScLevel.speed: argument 2: -1e39 is out of range for a float"},
        {"expect timescale 3.5e38", 2, "argument 1: 3.5e38 is out of range for a float"},
        // targets
        {"expect ScLevel.stars 3\nexpect ScLevel#2.stars 5\nexpect ScLevel.title \"first\"", 0},
        {"expect ScLevel.speed 1.5\nexpect ScLevel.open false\nexpect ScLevel.side Right", 0},
        {"expect ScLevel.instance.stars 3\nexpect active ScLevel.instance", 0},
        {"expect ScLevel.entries[1].name \"b\"\nexpect active ScLevel.entries[0].model", 0},
        {"expect active ScLevel.levels[0]/_lock\nexpect active /Root/Levels/L0/_lock", 0},
        {"expect text ScLevel.label \"Hello\"\nexpect text /Root/Label \"Hello\"", 0},
        {"expect text ScLevel.label \"Bye\"", 1, "expected \"Bye\", found \"Hello\""},
        {"expect text ScLevel.lock \"x\"", 2, "/Root/Lock has no Text"},
        {"expect ScLevel.stars 4", 1, "t.vyk:1: expect ScLevel.stars: expected 4, found 3"},
        {"expect ScLevel.stars \"3\"", 2, "not a whole number"},
        {"expect ScLevel.side Up", 2, "Up is not one of Left, Right"},
        {"expect ScLevel.lock 1", 2, "object reference field"},
        {"expect ScLevel#3.stars 1", 2, "only 2 components of type ScLevel"},
        {"expect ScTicker#2.updates 1", 2, "only 1 component of type ScTicker"},
        {"expect Nobody.stars 1", 2, "no registered type 'Nobody'"},
        {"expect sclevel.stars 1", 2, "did you mean ScLevel?"},
        {"expect ScLevel.stras 1", 2, "ScLevel has no field 'stras'; its fields: stars"},
        {"expect ScLevel.levels[2]/x 1", 2, "index 2 out of range (ScLevel.levels has 2 elements)"},
        {"expect active ScLevel.levels", 2, "is an array: pick an element"},
        {"expect active ScLevel.stars[0]", 2, "ScLevel.stars is not an array"},
        {"expect active ScLevel.levels[0]/nope", 2, "ScLevel.levels[0] has no child 'nope'"},
        {"expect active /Nowhere", 2, "no root object 'Nowhere'"},
        {"expect active /Dup", 2, "/Dup names 2 objects"},
        // inactive objects count in file order (/Menu/Off is the 4th button); the static
        // instance stays readable after its scene is gone, the components do not count then
        {"expect Button#4.interactable true\nexpect Button#5.interactable false", 0},
        {"call ScLevel.GoMenu\nframes 1\nexpect ScLevel.instance.stars 3\n"
         "expect ScLevel.instance.title \"first\"",
         0},
        {"call ScLevel.GoMenu\nframes 1\nexpect ScLevel.stars 3", 2,
         "no component of type ScLevel in the loaded scenes"},
        {"expect active ScLevel#2.instance", 2, "#k does not apply"},
        {"expect active ScTicker.Instance", 2, "registers no static instance 'Instance'"},
        {"expect active /Menu/Off", 1, "expected /Menu/Off active, found inactive"},
        {"expect inactive /Menu/Off\nexpect active /Menu/Play", 0},
        {"expect active ScLevel.stars", 2, "integer field, not an object"},
        // buttons
        {"press /Menu/Play\nexpect log \"ping Root\"", 0},
        {"press /Menu/Off", 1,
         "t.vyk:1: press: expected /Menu/Off to take the click, found inactive"},
        {"press /Menu/Locked", 1, "found not interactable"},
        {"press /Root/Lock", 2, "/Root/Lock has no Button"},
        {"expect interactable /Menu/Play\nexpect not-interactable /Menu/Locked", 0},
        {"expect interactable /Menu/Locked", 1,
         "expected /Menu/Locked interactable, found not interactable"},
        {"press ScLevel.Ping\nexpect log-count \"ping\" 1", 0},
        {"press ScLevel.Unlock 2\nexpect ScLevel.stars 5\nexpect log \"unlock 2\"", 0},
        {"press ScLevel.Unlock", 2,
         "2 active buttons call ScLevel.Unlock: /Root/Levels/L0 /Root/Levels/L1"},
        {"press ScLevel.Unlock 3", 2, "no active button calls ScLevel.Unlock(3)"},
        {"press ScLevel#2.Rename", 1,
         "expected /Menu/Locked to take the click, found not interactable"},
        {"press ScLevel#2.Unlock", 2, "no active button calls ScLevel#2.Unlock"},
        {"press ScLevel.Rename \"other\"", 2, "no active button calls ScLevel.Rename(\"other\")"},
        {"press ScLevel.Ping 1", 2, "no active button calls ScLevel.Ping(1)"},
        {"press ScLevel.SetOpen", 2,
         "no active button calls ScLevel.SetOpen; inactive ones do: /Menu/Off"},
        {"press ScLevel.instance.Unlock 1\nexpect ScLevel.stars 4", 0},
        {"press ScLevel.Nope", 2, "ScLevel has no field or handler 'Nope'"},
        {"press ScLevel.Ping 1 2", 2, "takes 1 to 2 arguments, found 3"},
        // handlers
        {"call ScLevel.Unlock 4\nexpect ScLevel.stars 7\ncall ScLevel#2.Unlock -1\nexpect "
         "ScLevel#2.stars 4",
         0},
        {"call ScLevel.SetSpeed 2\nexpect ScLevel.speed 2\ncall ScLevel.SetSpeed 0.5\nexpect "
         "ScLevel.speed 0.5",
         0},
        {"call ScLevel.Rename \"new one\"\nexpect ScLevel.title \"new one\"", 0},
        {"call ScLevel.SetOpen true\nexpect ScLevel.open true", 0},
        {"call ScLevel.Aim /Root/Lock\nexpect ScLevel.aimed \"Lock\"", 0},
        {"call ScLevel.Aim ScLevel#2.levels[0]", 2,
         "index 0 out of range (ScLevel#2.levels has 0 elements)"},
        {"call ScLevel.Unlock \"x\"", 2, "ScLevel.Unlock takes integer, not \"x\""},
        {"call ScLevel.Unlock", 2, "takes integer, not no argument"},
        {"call ScLevel.Ping 3", 2, "takes no argument, not 3"},
        {"call ScLevel.SetSpeed -1e39", 2, "argument 2: -1e39 is out of range for a float"},
        {"call ScLevel.stars", 2, "is a field; call takes Type.Handler"},
        {"call ScLevel.Throw\nexpect log \"error: ScLevel.Throw: boom\"", 0},
        {"call ScLevel.Aim Left", 2, "Left is not a number, true/false, a quoted text or a target"},
        // a target with blanks is quoted: a text where a text fits, else the object
        {"call ScLevel.Aim \"/Root/Big Lock\"\nexpect ScLevel.aimed \"Big Lock\"", 0},
        {"press ScLevel.Aim \"/Root/Big Lock\"\nexpect ScLevel.aimed \"Big Lock\"", 0},
        {"press ScLevel.Aim \"/Root/Lock\"", 2, "no active button calls ScLevel.Aim"},
        {"call ScLevel.Rename \"/Root/Big Lock\"\nexpect ScLevel.title \"/Root/Big Lock\"", 0},
        {"call ScLevel.Aim \"Big Lock\"", 2, "ScLevel.Aim takes object, not \"Big Lock\""},
        // scene, time scale, log
        {"expect scene Start\nexpect scene #0\ncall ScLevel.GoMenu\nexpect scene #0\nframes 1\n"
         "expect scene MainMenu\nexpect scene #1\nexpect active /MenuRoot",
         0},
        {"expect scene MainMenu", 1, "expected scene MainMenu, found Start (#0)"},
        {"expect scene #1x", 2, "not a build index"},
        {"expect timescale 1\ncall ScLevel.SlowDown\nexpect timescale 0.5", 0},
        {"expect timescale 2", 1, "expected 2, found 1"},
        {"boot\nexpect log \"created Root\"\nexpect log-count \"created\" 2\nexpect no-log \"zzz\"",
         0},
        {"expect log \"zzz\"", 1, "expected a log line with \"zzz\", found none in"},
        {"expect no-log \"created\"", 1,
         "expected no log line with \"created\", found \"created Root\""},
        {"expect log-count \"created\" 3", 1, "expected 3 log lines with \"created\", found 2"},
        {"expect log created", 2, "a text is written in quotes"},
        // the pointer
        {"drag 10,10 20,20 0.5\nexpect ScTicker.updates 31", 0},
        {"drag 10,10 20,20 -1", 2, "drag: a drag lasts 0 seconds or more"},
        {"drag 10,y 20,20 1", 2, "drag: argument 1: 10,y is not a point X,Y in pixels"},
        {"drag /Root 20,20 1", 2, "drag: argument 1: |is no UI object (it has no UiRect)"},
        // names are checked before anything runs
        {"wait 1\nexpect ScLevel.stars 3\nfly away", 2, "t.vyk:3: unknown command fly"},
        {"expect wings 2", 2, "t.vyk:1: expect: unknown expectation wings"},
        {"expect", 2, "what to expect is missing"},
        {"\"boot\"", 2, "unknown command \"boot\""},
        // the first failure stops the script
        {"expect ScLevel.stars 1\nfly", 2, "unknown command fly"},
        {"expect ScLevel.stars 1\nexpect ScLevel.stars 2", 1, "t.vyk:1:"},
    };
    for (const Case& c : cases) {
        Outcome o = Play(c.script);
        EXPECT_EQ(o.code, c.code) << c.script << "\n" << o.errors;
        std::string want = c.error;
        if (want.empty()) {
            // A passing script must also print nothing, not just return 0.
            EXPECT_EQ(o.errors, "") << c.script;
            continue;
        }
        // "a|b": either part may be what is reported
        bool found = false;
        // Cuts the wanted text at each bar and looks for the pieces one by one. In the row for
        // drag /Root the bar is at 18, so the second piece starts at 19. For the last piece bar is
        // npos and the length is huge, which substr cuts to the end of the text.
        for (size_t start = 0;;) {
            size_t bar = want.find('|', start);
            if (o.errors.find(want.substr(start, bar - start)) != std::string::npos) found = true;
            if (bar == std::string::npos) break;
            start = bar + 1;
        }
        EXPECT_TRUE(found) << c.script << "\nwanted: " << c.error << "\ngot: " << o.errors;
        // One newline means one message: the first failure ends the script, and nothing is printed
        // after it.
        EXPECT_EQ(std::count(o.errors.begin(), o.errors.end(), '\n'), 1) << o.errors;
    }
}

// A byte a terminal would act on reaches a message escaped, and the message comes out whole.
TEST(ScenarioRun, ControlBytesInMessagesAreEscaped) {
    using namespace std::string_literals;
    // The s suffix keeps the length of the literal. As plain C strings the scripts with \0 would
    // end at that byte, and the test would try something else.
    const std::pair<std::string, std::string> cases[] = {
        {"se\0t int k 1"s, "t.vyk:1: unknown command se\\0t\n"},
        {"expect ScLevel.st\0rs 3"s,
         "t.vyk:1: expect ScLevel.st\\0rs: 'ScLevel.st\\0rs': unexpected '\\0'\n"},
        {"set int k\x1b 1\nexpect int k\x1b 2"s,
         "t.vyk:2: expect int: expected int 2, found int 1\n"},
        {"expect string k \"a\x7f\"\n"s, "expected string \"a\\x7f\", found absent\n"},
    };
    for (const auto& [script, error] : cases) {
        Outcome o = Play(script);
        // Three of the wanted texts start with the file name and all end in a newline, so a
        // message cut short at the control byte does not match.
        EXPECT_NE(o.errors.find(error), std::string::npos) << o.errors;
    }
}

TEST(ScenarioRun, CountsFramesAtTheFrameRate) {
    app::ScenarioOptions options;
    options.world.fps = 30;
    // At 30 frames a second "wait 2" is 60 frames, and 3 more make 63. The component's own count
    // and the reported total must agree.
    Outcome o = Play("wait 2\nframes 3\nexpect ScTicker.updates 63", options);
    EXPECT_EQ(o.code, 0) << o.errors;
    EXPECT_EQ(o.frames, 63);
    EXPECT_EQ(o.expectations, 1);
    // A script that only prepares the store runs no frame.
    EXPECT_EQ(Play("set int a 1\nexpect int a 1").frames, 0);
    // An unknown command anywhere runs nothing.
    EXPECT_EQ(Play("wait 1\nfly").frames, 0);
}

TEST(ScenarioRun, RestartKeepsTheStoreAndNothingElse) {
    // The test keeps a share of the store, so it can still read it once the run is over.
    auto store = std::shared_ptr<runtime::PrefStore>(runtime::PrefStore::InMemory());
    app::ScenarioOptions options;
    options.store = store;
    // The script changes stars, the log and the store before the restart, then checks which of
    // them survive. That sc_quits is already 1 right after it shows that the old game was told to
    // quit as part of the restart.
    Outcome o = Play(
        "wait 1\n"
        "expect ScLevel.createdSoFar 1\n"
        "expect ScLevel#2.createdSoFar 2\n"
        "call ScLevel.Unlock 10\n"
        "set int sc_seen 42\n"
        "restart\n"
        "expect int sc_quits 1\n"
        "expect int sc_seen 42\n"
        // a new World: statics start again, the scene is #0 again, the log is new
        "expect scene #0\n"
        "expect ScLevel.createdSoFar 1\n"
        "expect ScLevel.stars 3\n"
        "expect ScLevel.seen 42\n"
        "expect ScTicker.updates 0\n"
        "expect log-count \"created Root\" 1\n"
        "expect no-log \"unlock\"\n"
        "frames 2\n",
        options);
    EXPECT_EQ(o.code, 0) << o.errors;
    // The total runs across the restart: 60 frames from "wait 1" and 2 from the new game.
    EXPECT_EQ(o.frames, 62);
    // The end of the script quits as well.
    EXPECT_EQ(store->GetInt("sc_quits", 0), 2);
}

TEST(ScenarioRun, StoreCommandsAfterRestartPrepareTheNextBoot) {
    // Restart ends the old game but does not boot the next at once. If it did, OnCreated would
    // read the store before the set, and seen would be -1 instead of 9.
    Outcome o = Play("boot\nrestart\nset int sc_seen 9\nexpect ScLevel.seen 9");
    EXPECT_EQ(o.code, 0) << o.errors;
}

TEST(ScenarioRun, SameScriptSeedAndRateGiveTheSameRun) {
    // Each call gets a new store, so nothing carries over between seeds. Both halves of the script
    // run frames, so OnStart draws twice and the value returned is the one from after the restart.
    auto dice = [](uint32_t seed) {
        auto store = std::shared_ptr<runtime::PrefStore>(runtime::PrefStore::InMemory());
        app::ScenarioOptions options;
        options.store = store;
        options.world.seed = seed;
        EXPECT_EQ(Play("wait 0.5\nrestart\nframes 3", options).code, 0);
        return store->GetInt("sc_dice", -1);
    };
    const int a = dice(7);
    // The default is -1 and a draw is not negative, so this proves that sc_dice was written;
    // without it, two runs that store nothing would look the same.
    EXPECT_GE(a, 0);
    EXPECT_EQ(dice(7), a);
    // Holds for these two seeds and this one draw out of a million; different seeds are not bound
    // to differ in general.
    EXPECT_NE(dice(8), a);
}

// ---- the extension point ---------------------------------------------------------------------

namespace {
// Shared by all tests in the process, since the reset below runs for each new World, whichever
// test started it. A test that checks it must set it to 0 first.
int g_worlds = 0;
int g_counter = 0;
// Constructing the object is what registers the callback. At namespace scope this happens before
// main, so the tests need no setup call.
app::ScenarioReset countWorlds([](runtime::World&) {
    ++g_worlds;
    g_counter = 0;  // a sandbox starting again
});
app::ScenarioCommand bump("sc-bump", [](app::ScenarioContext& s) {
    // The count is checked before an argument is read. Arguments are numbered from 0 here and
    // leave out the command name, while messages count them from 1.
    s.ArgCount(1);
    g_counter += s.Int(0);
});
app::ScenarioExpectation bumped("sc-bumped", [](app::ScenarioContext& s) {
    s.ArgCount(1);
    const int want = s.Int(0);
    // Fail takes what was expected and what was found and builds the message from them: "expected
    // 2 bumps, found 1". The run then ends with code 1.
    if (g_counter != want) s.Fail(std::to_string(want) + " bumps", std::to_string(g_counter));
});
app::ScenarioCommand choose("sc-choose", [](app::ScenarioContext& s) {
    s.ArgCount(2);
    // Choice returns the position of the word in the list, so second is 1 and the counter becomes
    // 10. A word that is not listed ends the script with code 2.
    g_counter = int(s.Choice(0, {"first", "second"})) * 10;
    // Resolves the second argument to a game object, which shows that a command added this way
    // reaches the scene and not only its own state.
    s.Object(1).SetActive(false);
});
}  // namespace

TEST(ScenarioRun, LaterCommandsRegisterFromTheirOwnFiles) {
    // Other tests that ran earlier in the process have already raised the count.
    g_worlds = 0;
    Outcome o = Play(
        "sc-bump 2\nsc-bump 3\nexpect sc-bumped 5\nrestart\nexpect sc-bumped 0\n"
        "sc-choose second /Menu/Play\nexpect sc-bumped 10\nexpect inactive /Menu/Play");
    EXPECT_EQ(o.code, 0) << o.errors;
    // One World before the restart and one after it. The counter going from 5 to 0 in the script
    // shows the reset ran for the second.
    EXPECT_EQ(g_worlds, 2);
    EXPECT_EQ(o.expectations, 4);

    // The previous run left the counter at 10, so finding 1 here shows that a new run resets it
    // too.
    o = Play("sc-bump 1\nexpect sc-bumped 2");
    EXPECT_EQ(o.code, 1);
    EXPECT_EQ(o.errors, "t.vyk:2: expect sc-bumped: expected 2 bumps, found 1\n");
    o = Play("sc-choose third /Menu/Play");
    EXPECT_EQ(o.code, 2);
    EXPECT_EQ(o.errors, "t.vyk:1: sc-choose: argument 1: third is not one of first, second\n");
}

// ---- the vyk run command: files, the store on disk, usage -------------------------------------

namespace {

// Owns a folder for the length of one test and removes it with its contents at the end.
class TempDir {
  public:
    TempDir() {
        std::string tmpl =
            (std::filesystem::temp_directory_path() / "vyk-scenario-XXXXXX").string();
        // mkdtemp writes the chosen name over the X characters, so it needs the string's own
        // writable buffer. It returns null on failure, and path_ then stays empty.
        char* made = mkdtemp(tmpl.data());
        if (made) path_ = made;
    }
    ~TempDir() {
        // With an error_code remove_all reports a failure instead of throwing, which a destructor
        // must not do. The result is ignored.
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    std::string File(const std::string& name, const std::string& content) const {
        std::string p = path_ + "/" + name;
        // Binary mode writes the bytes as given, and the unnamed stream closes at the end of the
        // statement, so the file is complete when its path is returned.
        std::ofstream(p, std::ios::binary) << content;
        return p;
    }
    const std::string& path() const { return path_; }

  private:
    std::string path_;
};

// Reads the whole file byte for byte; a file that cannot be opened gives an empty string.
std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace

TEST(ScenarioCommand, StoreFileLastsAcrossRunsAndABrokenOneIsLeftAlone) {
    TempDir dir;
    ASSERT_FALSE(dir.path().empty());
    // The first script needs a store without the key and leaves 3 in it. The second expects that
    // 3, so the order of the runs below matters.
    std::string first = dir.File(
        "first.vyk", "expect absent vyk_k\nset int vyk_k 3\nrestart\nexpect int vyk_k 3\n");
    std::string second = dir.File("second.vyk", "expect int vyk_k 3\nset string vyk_s \"x\"\n");
    // A relative --prefs is taken from the script's folder.
    EXPECT_EQ(app::Run({"--script", first, "--prefs", "p.db"}), 0);
    EXPECT_TRUE(std::filesystem::exists(dir.path() + "/p.db"));
    // The full path must lead to the same file that the relative one created, otherwise vyk_k is
    // absent and the code is 1.
    EXPECT_EQ(app::Run({"--script", second, "--prefs", dir.path() + "/p.db"}), 0);
    {
        // Reads the file without the player, to show that both values are really on disk. The
        // block closes the store before the next runs.
        auto store = runtime::PrefStore::Open(dir.path() + "/p.db");
        EXPECT_EQ(store->GetInt("vyk_k", 0), 3);
        EXPECT_EQ(store->GetString("vyk_s", ""), "x");
    }
    // Without --prefs the run has a store of its own.
    EXPECT_EQ(app::Run({"--script", second}), 1);

    const std::string junk = "this is not a preference store, and it must stay as it is\n";
    std::string broken = dir.File("broken.db", junk);
    // A file that is not a store is refused with code 2 and not replaced by a new one; the next
    // line compares its bytes.
    EXPECT_EQ(app::Run({"--script", second, "--prefs", broken}), 2);
    EXPECT_EQ(Read(broken), junk);
}

TEST(ScenarioCommand, BadUsageAndBadScriptsExitTwo) {
    TempDir dir;
    // Only uses the store, so it runs without booting a game and a code of 2 in the table comes
    // from the arguments.
    std::string ok = dir.File("ok.vyk", "set int a 1\nexpect int a 1\n");
    std::string bad = dir.File("bad.vyk", "boot\nexpect log \"open\n");
    struct Case {
        std::vector<std::string> args;
        int code;
    };
    // Wrong arguments, a missing script and a script that does not parse share code 2; asking for
    // help is a success. The rows with 0 show that the options alone do not cause a failure.
    const Case cases[] = {
        {{"--script", ok}, 0},
        {{"--script", ok, "--fps", "30", "--seed", "9", "--dev", "--platform", "ios"}, 0},
        {{"--script", ok, "--platform", "android", "--scenes", "."}, 0},
        {{"--help"}, 0},
        {{}, 2},
        {{"--script"}, 2},
        {{"--script", dir.path() + "/missing.vyk"}, 2},
        {{"--script", bad}, 2},
        {{"--script", ok, "--fps", "0"}, 2},
        {{"--script", ok, "--fps", "sixty"}, 2},
        {{"--script", ok, "--seed", "-1"}, 2},
        {{"--script", ok, "--platform", "dreamcast"}, 2},
        {{"--script", ok, "--scenes", "no-such-folder"}, 2},
        {{"--script", ok, "--prefs"}, 2},
        {{"--script", ok, "--loud"}, 2},
    };
    for (const Case& c : cases) {
        std::string joined;
        // Joins the arguments for the failure message, since the code alone does not tell which
        // row went wrong.
        for (const auto& a : c.args) joined += a + " ";
        EXPECT_EQ(app::Run(c.args), c.code) << joined;
    }
    // A script that cannot be read creates no store.
    EXPECT_EQ(app::Run({"--script", bad, "--prefs", dir.path() + "/never.db"}), 2);
    EXPECT_FALSE(std::filesystem::exists(dir.path() + "/never.db"));
}
