// E4X closer to the language: which top-level node a document is, how end tags and
// declarations read, what "*" finds, and how stores and insertions change the tree.

#include "Avm2TestSupport.h"

#include <gtest/gtest.h>

namespace quillon::test {
namespace {

// new XML(markup)
Emit Doc(AbcWriter& abc, const std::string& markup) {
    return New(abc, "XML", {Str(markup)});
}

// XML.name = on, then value.
Emit With(AbcWriter& abc, const std::string& setting, bool on, Emit value) {
    const Emit set =
        SetNamed(abc, Lex(abc, "XML"), setting, [on](AbcCode& c) { c.op(on ? 0x26 : 0x27); });
    return [=](AbcCode& c) {
        set(c);
        c.op(0x29); // pop
        value(c);
    };
}

// Keeps value in local 1, runs change on it, then leaves what show makes of it.
Emit Changed(Emit value, Emit change, Emit show) {
    return [=](AbcCode& c) {
        value(c);
        c.setLocal(1);
        change(c);
        c.op(0x29); // pop
        show(c);
    };
}
const Emit kLocal = [](AbcCode& c) { c.getLocal(1); };

TEST(Avm2XmlE4x, TheOneElementIsTheDocument) {
    AbcWriter abc;
    const std::string mixed = "<!-- c --><e>t</e><?pi x?><![CDATA[  ]]>";
    const std::vector<TraceCase> cases = {
        {Call(abc, Doc(abc, mixed), "toXMLString"), "<e>t</e>"},
        {With(abc, "ignoreComments", false,
              With(abc, "ignoreProcessingInstructions", false,
                   Call(abc, Doc(abc, mixed), "toXMLString"))),
         "<e>t</e>"},
        // Text beside the element falls away too.
        {Call(abc, Doc(abc, "  <![CDATA[abcd]]><body/>"), "toXMLString"), "<body/>"},
        // Without an element, one node stands alone.
        {With(abc, "ignoreProcessingInstructions", true,
              Call(abc, Doc(abc, "<?pi x?><!-- c -->"), "nodeKind")),
         "comment"},
    };
    ExpectTraces(abc, cases);
}

TEST(Avm2XmlE4x, MarkupErrorsNameWhatIsWrong) {
    const std::vector<ErrorCase> cases = {
        {[](AbcWriter& abc) { return Doc(abc, "<![CDATA[abcd]]>text"); },
         "TypeError: Error #1088: The markup in the document following the root element must "
         "be well-formed."},
        {[](AbcWriter& abc) { return Doc(abc, "<a></b >"); },
         "TypeError: Error #1085: The element type \"a\" must be terminated by the matching "
         "end-tag \"</a>\"."},
        {[](AbcWriter& abc) { return Doc(abc, "<!DOCTYPE a"); },
         "TypeError: Error #1093: XML parser failure: Unterminated DOCTYPE declaration."},
        {[](AbcWriter& abc) { return Doc(abc, "<?xml version=\"1.0\" <a/>"); },
         "TypeError: Error #1092: XML parser failure: Unterminated XML declaration."},
        {[](AbcWriter& abc) { return Doc(abc, "<:x>hi</:x>"); },
         "TypeError: Error #1084: Element or attribute (\":x\") do not match QName production: "
         "QName::=(NCName':')?NCName."},
        {[](AbcWriter& abc) { return Doc(abc, "<x p:='v'/>"); },
         "TypeError: Error #1084: Element or attribute (\"p:\") do not match QName production: "
         "QName::=(NCName':')?NCName."},
    };
    for (const ErrorCase& e : cases) {
        EXPECT_EQ(ErrorOf(e.emit), e.error);
    }
}

TEST(Avm2XmlE4x, EndTagsReadPastWhatFollowsTheirName) {
    AbcWriter abc;
    const std::vector<TraceCase> cases = {
        {Call(abc, Doc(abc, "<a></a >"), "toXMLString"), "<a/>"},
        {Call(abc, Doc(abc, "<a></a/>"), "toXMLString"), "<a/>"},
        {Call(abc, Doc(abc, "<a></a hello=\"world\">"), "toXMLString"), "<a/>"},
        {Call(abc, Doc(abc, "<r><a></a/><b/></r>"), "toXMLString"), "<r>\n  <a/>\n  <b/>\n</r>"},
        // An instruction's body starts after the spaces that follow its target.
        {With(abc, "ignoreProcessingInstructions", false,
              Call(abc, Call(abc, Doc(abc, "<r><?foo     bar?></r>"), "processingInstructions"),
                   "toXMLString")),
         "<?foo bar?>"},
    };
    ExpectTraces(abc, cases);
}

TEST(Avm2XmlE4x, AnyNameFindsTextButElementsDoNot) {
    AbcWriter abc;
    const Emit doc = Doc(abc, "<a><b>123</b>x<c/></a>");
    const std::vector<TraceCase> cases = {
        {Get(abc, Get(abc, doc, "b"), "*"), "123"},
        {Call(abc, Get(abc, doc, "*"), "length"), "3"},
        {Call(abc, Call(abc, doc, "child", {Str("*")}), "length"), "3"},
        {Call(abc, Call(abc, doc, "elements"), "length"), "2"},
        {Call(abc, Call(abc, doc, "descendants"), "length"), "4"},
        {Call(abc, Get(abc, doc, "b"), "nodeKind"), "element"},
    };
    ExpectTraces(abc, cases);
}

TEST(Avm2XmlE4x, StoresAndInsertionsShapeTheTree) {
    AbcWriter abc;
    const std::vector<TraceCase> cases = {
        // Text appended after an element goes into an element of its name.
        {Changed(Doc(abc, "<a><b/></a>"), Call(abc, kLocal, "appendChild", {Str("t")}),
                 Call(abc, kLocal, "toXMLString")),
         "<a>\n  <b/>\n  <b>t</b>\n</a>"},
        // After text, or inserted anywhere, it stays text.
        {Changed(Doc(abc, "<a>x</a>"), Call(abc, kLocal, "appendChild", {Str("<c/>")}),
                 Call(abc, Call(abc, kLocal, "children"), "length")),
         "2"},
        {Call(abc, kLocal, "toString"), "x<c/>"},
        {Changed(Doc(abc, "<a><b/></a>"),
                 Call(abc, kLocal, "insertChildAfter", {Get(abc, kLocal, "b"), Str("t")}),
                 Call(abc, kLocal, "toXMLString")),
         "<a>\n  <b/>\n  t\n</a>"},
        // Storing XML under a name puts it in place of that child.
        {Changed(Doc(abc, "<a><p>1</p><q/></a>"),
                 SetNamed(abc, kLocal, "p", Doc(abc, "<item>2</item>")),
                 Call(abc, kLocal, "toXMLString")),
         "<a>\n  <item>2</item>\n  <q/>\n</a>"},
        // A node appended where it already is moves to the end.
        {Changed(Doc(abc, "<a><b/><c/></a>"),
                 Call(abc, kLocal, "appendChild", {Get(abc, kLocal, "b")}),
                 Call(abc, kLocal, "toXMLString")),
         "<a>\n  <c/>\n  <b/>\n</a>"},
    };
    ExpectTraces(abc, cases);
}

TEST(Avm2XmlE4x, RemovedNodesLoseTheirParent) {
    AbcWriter abc;
    const std::uint32_t b = abc.name("b");
    const Emit deleteB = [=](AbcCode& c) {
        c.getLocal(1);
        c.nameOp(0x6a, b); // deleteproperty
    };
    const Emit keepB = [=](AbcCode& c) {
        c.getLocal(1);
        c.nameOp(0x66, b); // getproperty
        c.setLocal(2);
    };
    const Emit setChildren = Call(abc, kLocal, "setChildren", {Str("x")});
    const Emit parentOfKept = Call(
        abc, [](AbcCode& c) { c.getLocal(2); }, "parent");
    const std::vector<TraceCase> cases = {
        {Changed(
             Doc(abc, "<a><b/></a>"),
             [=](AbcCode& c) {
                 keepB(c);
                 deleteB(c);
             },
             parentOfKept),
         "undefined"},
        {Changed(
             Doc(abc, "<a><b/></a>"),
             [=](AbcCode& c) {
                 keepB(c);
                 setChildren(c);
             },
             parentOfKept),
         "undefined"},
    };
    ExpectTraces(abc, cases);
}

TEST(Avm2XmlE4x, FilterOnANumberNamesNumber) {
    const std::string error = ErrorOf([](AbcWriter&) {
        return [](AbcCode& c) {
            c.pushInt(5);
            c.op(0x78); // checkfilter
        };
    });
    EXPECT_EQ(error, "TypeError: Error #1123: Filter operator not supported on type Number.");
}

} // namespace
} // namespace quillon::test
