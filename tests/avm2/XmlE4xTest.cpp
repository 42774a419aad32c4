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
    const Emit lastKept = Call(abc,
                               Get(
                                   abc, [](AbcCode& c) { c.getLocal(2); }, "1"),
                               "parent");
    const Emit parentOfC = Call(abc, Get(abc, kLocal, "c"), "parent");
    const std::vector<TraceCase> cases = {
        {Changed(
             Doc(abc, "<a><b/></a>"),
             [=](AbcCode& c) {
                 keepB(c);
                 deleteB(c);
             },
             parentOfKept),
         "undefined"},
        // Among others: the deleted ones lose it, the rest keep theirs.
        {Changed(
             Doc(abc, "<a><b/><c/><b/></a>"),
             [=](AbcCode& c) {
                 keepB(c);
                 deleteB(c);
             },
             [=](AbcCode& c) {
                 lastKept(c);
                 c.op(0x29); // pop
                 parentOfC(c);
             }),
         "<a>\n  <c/>\n</a>"},
        {lastKept, "undefined"},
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

// a == b
Emit Equals(Emit a, Emit b) {
    return [=](AbcCode& c) {
        a(c);
        b(c);
        c.op(0xab);
    };
}

TEST(Avm2XmlE4x, EqualityFollowsTheLanguage) {
    AbcWriter abc;
    const Emit undefined = [](AbcCode& c) { c.op(0x21); };
    const Emit yes = [](AbcCode& c) { c.op(0x26); };
    const Emit attrs = Doc(abc, "<x a='1' b='2'/>");
    const std::vector<TraceCase> cases = {
        // Elements compare their attributes and names, not just their text.
        {Equals(Doc(abc, "<a>abc</a>"), Doc(abc, "<a h='w'>abc</a>")), "false"},
        {Equals(Doc(abc, "<a>abc</a>"), Doc(abc, "<x>abc</x>")), "false"},
        {Equals(Doc(abc, "<a b='2' c='3'>t</a>"), Doc(abc, "<a c='3' b='2'>t</a>")), "true"},
        // Simple content against a primitive compares as text.
        {Equals(Doc(abc, "<t>true</t>"), yes), "true"},
        {Equals(Doc(abc, "<t>1</t>"), Int(1)), "true"},
        // An empty list equals undefined and no string; a list of one its item.
        {Equals(Get(abc, attrs, "missing"), undefined), "true"},
        {Equals(Get(abc, attrs, "missing"), Str("")), "false"},
        {Equals(Call(abc, attrs, "attributes"),
                Call(abc, Doc(abc, "<y b='1' c='2'/>"), "attributes")),
         "true"},
        {Equals(Call(abc, attrs, "attribute", {Str("a")}), Int(1)), "true"},
        {Equals(New(abc, "QName", {Str("u"), Str("n")}), New(abc, "QName", {Str("u"), Str("n")})),
         "true"},
        {Equals(New(abc, "Namespace", {Str("u")}), New(abc, "Namespace", {Str("u")})), "true"},
        {Equals(New(abc, "Namespace", {Str("u")}), New(abc, "Namespace", {Str("v")})), "false"},
    };
    ExpectTraces(abc, cases);
}

TEST(Avm2XmlE4x, ListsAndOwnProperties) {
    AbcWriter abc;
    const Emit list = New(abc, "XMLList", {Str("<a><b>1</b></a><a><b>2</b><c/></a>")});
    const Emit doc = Doc(abc, "<r><b/></r>");
    const std::vector<TraceCase> cases = {
        {Call(abc, Call(abc, list, "child", {Int(1)}), "toXMLString"), "<c/>"},
        {Call(abc, Call(abc, list, "child", {Int(0)}), "length"), "2"},
        {Call(abc, list, "propertyIsEnumerable", {Int(1)}), "true"},
        {Call(abc, list, "propertyIsEnumerable", {Int(2)}), "false"},
        {Call(abc, list, "hasOwnProperty", {Int(0)}), "true"},
        // Methods belong to the prototype, children are the node's own.
        {Call(abc, doc, "hasOwnProperty", {Str("toXMLString")}), "false"},
        {Call(abc, doc, "hasOwnProperty", {Str("b")}), "true"},
        {Call(abc, Get(abc, Lex(abc, "XML"), "prototype"), "hasOwnProperty", {Str("copy")}),
         "true"},
        // Spaces may stand around an attribute's '='.
        {Get(abc, Doc(abc, "<t foo = 'bar'/>"), "@foo"), "bar"},
    };
    ExpectTraces(abc, cases);
    const std::string error = ErrorOf([](AbcWriter& abc) {
        return Call(abc, New(abc, "XMLList", {Str("<a/><b/>")}), "setName", {Str("n")});
    });
    EXPECT_EQ(error, "TypeError: Error #1086: The setName method only works on lists containing "
                     "one item.");
}

TEST(Avm2XmlE4x, PrintingDeclaresNamesAndHonoursTheIndent) {
    AbcWriter abc;
    const Emit renamed =
        Changed(Doc(abc, "<n a='v'><c/></n>"),
                Call(abc, kLocal, "setName", {New(abc, "QName", {Str("http://u"), Str("m")})}),
                Call(abc, kLocal, "toXMLString"));
    const std::vector<TraceCase> cases = {
        // A name in a namespace nothing declares declares it, after the attributes.
        {renamed, "<m a=\"v\" xmlns=\"http://u\">\n  <c/>\n</m>"},
        {Call(abc, Doc(abc, "<p:a x='1' xmlns:p='u'/>"), "toXMLString"),
         "<p:a x=\"1\" xmlns:p=\"u\"/>"},
        // A negative indent prints on one line.
        {SetNamed(abc, Lex(abc, "XML"), "prettyIndent", Int(-5)), "[class XML]"},
        {Call(abc, Doc(abc, "<a><b/><c/></a>"), "toXMLString"), "<a><b/><c/></a>"},
    };
    ExpectTraces(abc, cases);
}

TEST(Avm2XmlE4x, NamesReferencesAndInstructions) {
    AbcWriter abc;
    const Emit doc = Doc(abc, "<a xmlns:p='u'><p:b/></a>");
    const Emit anyName = New(abc, "QName", {[](AbcCode& c) { c.op(0x20); }, Str("*")});
    const Emit texts = Doc(abc, "<a>t<b>u</b></a>");
    const Emit pis = With(abc, "ignoreProcessingInstructions", false,
                          Doc(abc, "<r><?xyz a='1'?><?other b?></r>"));
    const std::vector<TraceCase> cases = {
        {Then(Call(abc, doc, "name"), 0x95), "object"},
        {Call(abc, Call(abc, doc, "children"), "name"), "u::b"},
        {Get(abc, Call(abc, Call(abc, doc, "children"), "name"), "localName"), "b"},
        // An unknown reference keeps all it holds; a known one is decoded.
        {Doc(abc, "<d>A &&amp; B</d>"), "A &&amp; B"},
        {Doc(abc, "<d>A &amp;&amp; B &#65;</d>"), "A && B A"},
        {Call(abc, Get(abc, Lex(abc, "XML"), "prototype"), "toString"), ""},
        // Any name in any namespace finds elements only; by a string, text too.
        {Call(abc, Call(abc, texts, "descendants", {anyName}), "length"), "1"},
        {Call(abc, Call(abc, texts, "descendants"), "length"), "3"},
        {Call(abc, Call(abc, pis, "processingInstructions", {Str("xyz")}), "toXMLString"),
         "<?xyz a='1'?>"},
        {Call(abc, Call(abc, pis, "processingInstructions"), "length"), "2"},
    };
    ExpectTraces(abc, cases);
}

TEST(Avm2XmlE4x, CopiesRenamesAndWildcardStores) {
    AbcWriter abc;
    const Emit withPi =
        With(abc, "ignoreProcessingInstructions", false, Doc(abc, "<r><?pi x?><a/></r>"));
    const Emit ignorePis = SetNamed(abc, Lex(abc, "XML"), "ignoreProcessingInstructions",
                                    [](AbcCode& c) { c.op(0x26); });
    const Emit copied =
        Changed(withPi, ignorePis, Call(abc, New(abc, "XML", {kLocal}), "children"));
    const Emit attrs = Doc(abc, "<x foo='a' bar='b'/>");
    const std::vector<TraceCase> cases = {
        // new XML(xml) leaves out what the settings now ignore.
        {Call(abc, copied, "length"), "1"},
        {Call(abc, Call(abc, New(abc, "XML", {Doc(abc, "<r><a/></r>")}), "children"), "length"),
         "1"},
        // A namespace without a prefix takes the prefix it has in scope.
        {Changed(
             Doc(abc, "<a xmlns:p='u'><b/></a>"),
             Call(abc, Get(abc, kLocal, "b"), "setNamespace", {New(abc, "Namespace", {Str("u")})}),
             Call(abc, Call(abc, kLocal, "children"), "toXMLString")),
         "<p:b xmlns:p=\"u\"/>"},
        // x.@* = v sets one attribute and drops the others; with none it adds none.
        {Call(abc, SetNamed(abc, attrs, "@*", Str("1")), "toXMLString"), "<x foo=\"1\"/>"},
        {Call(abc, SetNamed(abc, Doc(abc, "<x/>"), "@*", Str("1")), "toXMLString"), "<x/>"},
    };
    ExpectTraces(abc, cases);
}

TEST(Avm2XmlE4x, MethodsAreNoChildren) {
    AbcWriter abc;
    const std::uint32_t as3Name =
        abc.qname(abc.ns(0x08, "http://adobe.com/AS3/2006/builtin"), "name");
    const Emit doc = Doc(abc, "<a><name>n</name></a>");
    const std::vector<TraceCase> cases = {
        {Get(abc, doc, "name"), "n"},
        // In the AS3 namespace the name is the method.
        {Then(
             [=](AbcCode& c) {
                 doc(c);
                 c.nameOp(0x66, as3Name);
             },
             0x95),
         "function"},
        // Simple content lends the methods of its text.
        {Call(abc, Doc(abc, "<a>t</a>"), "toUpperCase"), "T"},
    };
    ExpectTraces(abc, cases);
    const std::string error =
        ErrorOf([](AbcWriter& abc) { return Call(abc, Doc(abc, "<a>t</a>"), "foobar"); });
    EXPECT_EQ(error, "TypeError: Error #1006: foobar is not a function.");
}

TEST(Avm2XmlE4x, StoringAListItemChangesTheTree) {
    AbcWriter abc;
    const Emit items = Get(abc, kLocal, "b");
    const std::vector<TraceCase> cases = {
        // XML takes the item's place in its parent.
        {Changed(Doc(abc, "<a><b>1</b><b>2</b></a>"),
                 SetNamed(abc, items, "1", Doc(abc, "<c>3</c>")), Call(abc, kLocal, "toXMLString")),
         "<a>\n  <b>1</b>\n  <c>3</c>\n</a>"},
        // Text becomes an element's content.
        {Changed(Doc(abc, "<a><b>1</b><b>2</b></a>"), SetNamed(abc, items, "0", Str("x")),
                 Call(abc, kLocal, "toXMLString")),
         "<a>\n  <b>x</b>\n  <b>2</b>\n</a>"},
        // A list stored in one item's place puts all its items there.
        {Changed(Doc(abc, "<a><b>1</b><b>2</b></a>"),
                 SetNamed(abc, items, "0", New(abc, "XMLList", {Str("<c/><d/>")})),
                 Call(abc, Call(abc, kLocal, "children"), "length")),
         "3"},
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
