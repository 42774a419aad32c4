// SimpleButton in ActionScript 3: the states of a button the timeline places, built
// from its records, and those a script gives, shown, swapped and measured.

#include "Avm2TestSupport.h"
#include "script/ScriptTestSupport.h"
#include "support/EngineTestSupport.h"
#include "support/MovieWriter.h"

#include <gtest/gtest.h>

namespace quillon::test {
namespace {

using Lines = std::vector<std::string>;
using testing::Bytes;
using testing::MovieWriter;
using testing::Rgba;

struct Played : testing::ScriptRun {
    QImage image;
};

Played Play(const Bytes& movie) {
    return Played{{testing::RunMovie(movie)}, testing::RenderFrame(movie)};
}

// local.<path...>, traced.
void TracePath(AbcCode& code, Names& n, std::uint32_t local,
               std::initializer_list<const char*> path) {
    code.getLocal(local);
    for (const char* name : path) {
        code.nameOp(0x66, n(name));
    }
    code.traceTop();
}

// A button whose up state is a red 40 by 30 px box and a field reading "Up text", whose
// over state is a green box, and whose last record is `last` in the states `lastStates`.
std::uint16_t DefineButton(MovieWriter& m, std::uint8_t lastStates, std::uint16_t last) {
    const std::uint16_t red = m.defineRectangle(0, 0, 800, 600, Rgba{255, 0, 0});
    const std::uint16_t green = m.defineRectangle(0, 0, 400, 400, Rgba{0, 255, 0});
    testing::EditTextSpec field;
    field.text = "Up text";
    field.ymin = 700;
    field.ymax = 1000;
    const std::uint16_t text = m.defineEditText(field);
    return m.defineButton2({{1, red, 1, {}},
                            {1, text, 2, {}},
                            {2, green, 1, testing::Matrix::translate(100, 60)},
                            {lastStates, last ? last : green, 1, {}}});
}

// That button at (20, 20) px, down and hit one blue box.
void PlaceButton(MovieWriter& m) {
    const std::uint16_t blue = m.defineRectangle(0, 0, 200, 200, Rgba{0, 0, 255});
    m.place(testing::Place(1, DefineButton(m, 12, blue)).at(400, 400));
}

// The state on show hangs below the button yet reads no parent; those not on show stand
// off the list, where the records put them. One record is the state itself, several a
// Sprite holding them in depth order.
TEST(Avm2Button, ATimelineButtonsStatesAreBuiltFromItsRecords) {
    const Played run = Play(DocumentMovie(
        [](AbcCode& code, Names& n) {
            code.getLocal(0).pushInt(0).callProperty(0x46, n("getChildAt"), 1).setLocal(1);
            TracePath(code, n, 1, {});
            TracePath(code, n, 1, {"upState"});
            TracePath(code, n, 1, {"upState", "numChildren"});
            code.getLocal(1).nameOp(0x66, n("upState")).pushInt(1);
            code.callProperty(0x46, n("getChildAt"), 1).nameOp(0x66, n("text")).traceTop();
            TracePath(code, n, 1, {"upState", "parent"});
            code.getLocal(1).nameOp(0x66, n("upState")).nameOp(0x66, n("root")).getLocal(0);
            code.op(0xab).traceTop();
            TracePath(code, n, 1, {"overState"});
            TracePath(code, n, 1, {"overState", "x"});
            TracePath(code, n, 1, {"overState", "parent"});
            TracePath(code, n, 1, {"overState", "root"});
            code.getLocal(1).nameOp(0x66, n("downState")).getLocal(1);
            code.nameOp(0x66, n("hitTestState")).op(0xab).traceTop();
            TracePath(code, n, 1, {"width"});
        },
        PlaceButton));
    EXPECT_EQ(run.warnings, Lines{});
    EXPECT_EQ(run.traces, (Lines{"[object SimpleButton]", "[object Sprite]", "2", "Up text", "null",
                                 "true", "[object Shape]", "5", "null", "null", "false", "100"}));
    EXPECT_PIXEL(run.image, 30, 30, QColor(255, 0, 0));
}

// A button measures what it shows; the size is the difference of the sides in pixels,
// rounding and all.
TEST(Avm2Button, ABoundsSizeIsTheDifferenceOfItsSidesInPixels) {
    const Played run = Play(DocumentMovie(
        [](AbcCode& code, Names& n) {
            code.getLocal(0).pushInt(0).callProperty(0x46, n("getChildAt"), 1).setLocal(1);
            code.getLocal(1).getLocal(0).callProperty(0x46, n("getBounds"), 1).traceTop();
        },
        [](MovieWriter& m) {
            const std::uint16_t box = m.defineRectangle(3776, 2252, 1833, 424, Rgba{0, 0, 255});
            const std::uint16_t button = m.defineButton2({{15, box, 1, {}}});
            m.place(testing::Place(1, button));
        }));
    EXPECT_EQ(run.traces, Lines{"(x=188.8, y=112.6, w=91.64999999999998, h=21.200000000000017)"});
}

// s = new Shape() with a box of a colour on its graphics, in a local.
void Box(AbcCode& code, Names& n, std::uint32_t local, double color, double w, double h) {
    const std::uint32_t shape = n.display("Shape");
    code.nameOp(0x5d, shape).op(0x4a).u30(shape).u30(0).setLocal(local);
    code.getLocal(local).nameOp(0x66, n("graphics")).pushDouble(color);
    code.callProperty(0x4f, n("beginFill"), 1);
    code.getLocal(local).nameOp(0x66, n("graphics"));
    for (double v : {0.0, 0.0, w, h}) {
        code.pushDouble(v);
    }
    code.callProperty(0x4f, n("drawRect"), 4);
}

// new SimpleButton(up, over) shows up: measured and drawn by it; a new up state takes
// its place at once, and the old one leaves.
TEST(Avm2Button, AScriptsButtonShowsItsUpStateAndSwapsIt) {
    const Played run = Play(DocumentMovie([](AbcCode& code, Names& n) {
        Box(code, n, 2, 0xff0000, 40, 30);
        Box(code, n, 3, 0x00ff00, 20, 20);
        Box(code, n, 4, 0x0000ff, 60, 10);
        const std::uint32_t button = n.display("SimpleButton");
        code.nameOp(0x5d, button).getLocal(2).getLocal(3).op(0x4a).u30(button).u30(2).setLocal(1);
        code.getLocal(0).getLocal(1).callProperty(0x4f, n("addChild"), 1);
        code.getLocal(1).nameOp(0x66, n("upState")).getLocal(2).op(0xab).traceTop();
        code.getLocal(1).nameOp(0x66, n("overState")).getLocal(3).op(0xab).traceTop();
        TracePath(code, n, 1, {"downState"});
        TracePath(code, n, 2, {"parent"});
        TracePath(code, n, 1, {"width"});
        code.getLocal(1).getLocal(4).nameOp(0x61, n("upState"));
        TracePath(code, n, 1, {"width"});
        TracePath(code, n, 1, {"height"});
        TracePath(code, n, 4, {"parent"});
        code.getLocal(1).nameOp(0x66, n("upState")).getLocal(4).op(0xab).traceTop();
    }));
    EXPECT_EQ(run.warnings, Lines{});
    EXPECT_EQ(run.traces,
              (Lines{"true", "true", "null", "null", "40", "60", "10", "null", "true"}));
    EXPECT_PIXEL(run.image, 50, 5, QColor(0, 0, 255));
    EXPECT_PIXEL(run.image, 10, 20, QColor(255, 255, 255)); // the old up state is gone
}

// Every record's object is made (and named) with what its timeline holds, state by
// state, before the Sprite that holds a state of several; a sprite of a state not on
// show plays off the list with its children.
TEST(Avm2Button, StatesAreMadeInOrderAndHiddenSpritesHoldTheirChildren) {
    const Played run = Play(DocumentMovie(
        [](AbcCode& code, Names& n) {
            code.getLocal(0).pushInt(0).callProperty(0x46, n("getChildAt"), 1).setLocal(1);
            TracePath(code, n, 1, {"name"});
            for (const char* which : {"upState", "overState", "downState", "hitTestState"}) {
                TracePath(code, n, 1, {which, "name"});
            }
            TracePath(code, n, 1, {"overState", "numChildren"});
            code.getLocal(1).nameOp(0x66, n("overState")).pushInt(0);
            code.callProperty(0x46, n("getChildAt"), 1).nameOp(0x66, n("name")).traceTop();
            code.getLocal(1).nameOp(0x66, n("upState")).pushInt(1);
            code.callProperty(0x46, n("getChildAt"), 1).nameOp(0x66, n("parent"));
            code.getLocal(1).nameOp(0x66, n("upState")).op(0xab).traceTop();
            TracePath(code, n, 1, {"upState", "parent"});
        },
        [](MovieWriter& m) {
            const std::uint16_t red = m.defineRectangle(0, 0, 800, 600, Rgba{255, 0, 0});
            const std::uint16_t green = m.defineRectangle(0, 0, 400, 400, Rgba{0, 255, 0});
            const std::uint16_t blue = m.defineRectangle(0, 0, 200, 200, Rgba{0, 0, 255});
            testing::TagStream frames;
            frames.place(testing::Place(1, blue));
            frames.showFrame();
            const std::uint16_t sprite = m.defineSprite(frames);
            m.place(testing::Place(
                1,
                m.defineButton2(
                    {{1, red, 1, {}}, {1, green, 2, {}}, {2, sprite, 1, {}}, {12, blue, 1, {}}})));
        }));
    EXPECT_EQ(run.warnings, Lines{});
    EXPECT_EQ(run.traces, (Lines{"instance1", "instance8", "instance4", "instance6", "instance7",
                                 "1", "instance5", "true", "null"}));
    EXPECT_PIXEL(run.image, 10, 10, QColor(0, 255, 0));
    EXPECT_PIXEL(run.image, 30, 25, QColor(255, 0, 0));
}

// An object a script makes of the class bound to a button symbol gets that button's
// states, built from its records as a placed one's are, and shows its up state.
TEST(Avm2Button, AScriptMadeButtonOfABoundClassBuildsItsStates) {
    const Played run = Play(DocumentMovie(
        [](AbcCode& code, Names& n) {
            const std::uint32_t button = n.display("SimpleButton");
            code.nameOp(0x5d, button).op(0x4a).u30(button).u30(0).setLocal(1);
            TracePath(code, n, 1, {"upState"});
            TracePath(code, n, 1, {"upState", "numChildren"});
            code.getLocal(1).nameOp(0x66, n("upState")).pushInt(1);
            code.callProperty(0x46, n("getChildAt"), 1).nameOp(0x66, n("text")).traceTop();
            TracePath(code, n, 1, {"overState"});
            TracePath(code, n, 1, {"overState", "x"});
            TracePath(code, n, 1, {"hitTestState"});
            code.getLocal(0).getLocal(1).callProperty(0x4f, n("addChild"), 1);
        },
        [](MovieWriter& m) {
            // the hit state is the over state's green box, unmoved
            const std::uint16_t button = DefineButton(m, 8, 0);
            const std::string bound = "flash.display.SimpleButton";
            Bytes symbols = {1, 0, static_cast<std::uint8_t>(button & 0xff),
                             static_cast<std::uint8_t>(button >> 8)};
            symbols.insert(symbols.end(), bound.begin(), bound.end());
            symbols.push_back(0);
            m.tag(SymbolClassTag, symbols);
        }));
    EXPECT_EQ(run.warnings, Lines{});
    EXPECT_EQ(run.traces,
              (Lines{"[object Sprite]", "2", "Up text", "[object Shape]", "5", "[object Shape]"}));
    EXPECT_PIXEL(run.image, 10, 10, QColor(255, 0, 0));
}

// b.hitTestPoint(x, y, true) for each point, traced.
void TraceHits(AbcCode& code, Names& n, std::uint32_t local,
               std::initializer_list<std::pair<double, double>> points) {
    for (const auto& [x, y] : points) {
        code.getLocal(local).pushDouble(x).pushDouble(y).op(0x26);
        code.callProperty(0x46, n("hitTestPoint"), 3).traceTop();
    }
}

// A button's shape is its hit state, not the state it shows: a timeline button's by its
// hit records, a script's by the hit state it was given, where it would stand.
TEST(Avm2Button, HitTestPointWithTheShapeUsesTheHitState) {
    const Played timeline = Play(DocumentMovie(
        [](AbcCode& code, Names& n) {
            code.getLocal(0).pushInt(0).callProperty(0x46, n("getChildAt"), 1).setLocal(1);
            TraceHits(code, n, 1, {{25, 25}, {50, 40}, {80, 80}});
        },
        PlaceButton));
    EXPECT_EQ(timeline.traces, (Lines{"true", "false", "false"}));
    const Played script = Play(DocumentMovie([](AbcCode& code, Names& n) {
        Box(code, n, 2, 0xff0000, 40, 30);
        Box(code, n, 3, 0x0000ff, 10, 10);
        code.getLocal(3).pushDouble(50).nameOp(0x61, n("x"));
        const std::uint32_t button = n.display("SimpleButton");
        code.nameOp(0x5d, button).getLocal(2).op(0x20).op(0x20).getLocal(3);
        code.op(0x4a).u30(button).u30(4).setLocal(1);
        code.getLocal(1).pushDouble(5).nameOp(0x61, n("y"));
        code.getLocal(0).getLocal(1).callProperty(0x4f, n("addChild"), 1);
        TraceHits(code, n, 1, {{10, 10}, {55, 10}, {55, 2}});
        code.getLocal(1).pushDouble(10).pushDouble(10).op(0x27);
        code.callProperty(0x46, n("hitTestPoint"), 3).traceTop();
    }));
    EXPECT_EQ(script.warnings, Lines{});
    EXPECT_EQ(script.traces, (Lines{"false", "true", "false", "true"}));
}

// What a button's flags read before and after a script sets them.
TEST(Avm2Button, FlagsReadTheirDefaultsUntilSet) {
    const Played run = Play(DocumentMovie([](AbcCode& code, Names& n) {
        const std::uint32_t button = n.display("SimpleButton");
        code.nameOp(0x5d, button).op(0x4a).u30(button).u30(0).setLocal(1);
        for (const char* flag : {"enabled", "useHandCursor", "trackAsMenu", "mouseEnabled"}) {
            TracePath(code, n, 1, {flag});
            code.getLocal(1).getLocal(1).nameOp(0x66, n(flag)).op(0x96).nameOp(0x61, n(flag));
            TracePath(code, n, 1, {flag});
        }
        TracePath(code, n, 1, {"upState"});
    }));
    EXPECT_EQ(run.traces,
              (Lines{"true", "false", "true", "false", "false", "true", "true", "false", "null"}));
}

} // namespace
} // namespace quillon::test
