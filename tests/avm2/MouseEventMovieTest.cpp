// MouseEvent as scripts make it: its constructor's defaults, the fields its text shows,
// and a stage point read through the target's place.

#include "Avm2TestSupport.h"
#include "script/ScriptTestSupport.h"
#include "support/MovieWriter.h"

#include <gtest/gtest.h>

namespace quillon::test {
namespace {

using Lines = std::vector<std::string>;

// local = new MouseEvent(args...), the arguments pushed by push.
void NewMouseEvent(AbcCode& code, Names& n, std::uint32_t local, std::uint32_t count,
                   const std::function<void()>& push) {
    const std::uint32_t cls = n.abc.qname(n.abc.ns(0x16, "flash.events"), "MouseEvent");
    code.nameOp(0x5d, cls);
    push();
    code.op(0x4a).u30(cls).u30(count).setLocal(local);
}

void TraceField(AbcCode& code, Names& n, std::uint32_t local, const char* name) {
    code.getLocal(local).nameOp(0x66, n(name)).traceTop();
}

TEST(Avm2MouseEvent, ConstructorDefaultsBubbleWithoutAPoint) {
    const auto run = testing::RunMovie(DocumentMovie([](AbcCode& code, Names& n) {
        NewMouseEvent(code, n, 1, 1, [&] { code.pushString("over"); });
        for (const char* name :
             {"bubbles", "cancelable", "localX", "stageY", "delta", "relatedObject", "altKey"}) {
            TraceField(code, n, 1, name);
        }
    }));
    EXPECT_EQ(run.warnings, Lines{});
    EXPECT_EQ(run.traces, (Lines{"true", "false", "NaN", "NaN", "0", "null", "false"}));
}

// Without a target the stage point reads 0; once dispatched it is the local point
// through the target's place on the stage, and follows a new local point.
TEST(Avm2MouseEvent, StagePointFollowsTheTargetAndTheTextShowsEveryField) {
    const auto run = testing::RunMovie(DocumentMovie([](AbcCode& code, Names& n) {
        NewMouseEvent(code, n, 1, 11, [&] {
            code.pushString("click").op(0x27).op(0x26).pushDouble(5).pushDouble(1.5).op(0x20);
            code.op(0x26).op(0x27).op(0x27).op(0x26).pushInt(3);
        });
        code.getLocal(1).callProperty(0x46, n("toString"), 0).traceTop();
        TraceField(code, n, 1, "stageX");
        const std::uint32_t sprite = n.display("Sprite");
        code.nameOp(0x5d, sprite).op(0x4a).u30(sprite).u30(0).setLocal(2);
        code.getLocal(2).pushDouble(100).nameOp(0x61, n("x"));
        code.getLocal(2).pushDouble(2).nameOp(0x61, n("scaleY"));
        code.getLocal(0).getLocal(2).callProperty(0x4f, n("addChild"), 1);
        code.getLocal(2).getLocal(1).callProperty(0x4f, n("dispatchEvent"), 1);
        TraceField(code, n, 1, "stageX");
        TraceField(code, n, 1, "stageY");
        code.getLocal(1).pushDouble(1).nameOp(0x61, n("localX"));
        TraceField(code, n, 1, "stageX");
    }));
    EXPECT_EQ(run.warnings, Lines{});
    EXPECT_EQ(run.traces,
              (Lines{"[MouseEvent type=\"click\" bubbles=false cancelable=true eventPhase=2 "
                     "localX=5 localY=1.5 stageX=0 stageY=0 relatedObject=null ctrlKey=true "
                     "altKey=false shiftKey=false buttonDown=true delta=3]",
                     "0", "105", "3", "101"}));
}

} // namespace
} // namespace quillon::test
