// AMF0 and AMF3 as ByteArray.writeObject and readObject use them: the byte forms of
// numbers and strings, the reference tables, round trips, and damaged input refused
// with an error rather than a crash or a huge allocation.

#include "player/engine/script/avm2/Amf.h"

#include "Avm2TestSupport.h"
#include "player/engine/script/avm2/Convert.h"
#include "player/engine/script/avm2/Properties.h"

#include <gtest/gtest.h>

namespace quillon::test {
namespace {

using Buffer = std::vector<std::uint8_t>;

Buffer Encode(avm2::Vm& vm, const avm2::Value& v, int version) {
    Buffer out;
    avm2::AmfWrite(vm, out, v, version);
    return out;
}

avm2::Value Decode(avm2::Vm& vm, const Buffer& bytes, int version, std::size_t* end = nullptr) {
    std::size_t pos = 0;
    avm2::Value v = avm2::AmfRead(vm, bytes, pos, version);
    if (end) {
        *end = pos;
    }
    return v;
}

TEST(Avm2Amf, Amf3NumbersAreIntegersWithin29Bits) {
    avm2::Vm vm;
    using avm2::Value;
    EXPECT_EQ(Encode(vm, Value::integer(3), 3), (Buffer{4, 3}));
    EXPECT_EQ(Encode(vm, Value::number(200), 3), (Buffer{4, 0x81, 0x48}));
    EXPECT_EQ(Encode(vm, Value::integer(-5), 3), (Buffer{4, 0xff, 0xff, 0xff, 0xfb}));
    // -0, fractions and numbers past 29 bits are doubles.
    EXPECT_EQ(Encode(vm, Value::number(-0.0), 3), (Buffer{5, 0x80, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(Encode(vm, Value::number(1 << 28), 3), (Buffer{5, 0x41, 0xb0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(Encode(vm, Value::number(0.5), 3), (Buffer{5, 0x3f, 0xe0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(Encode(vm, Value(), 3), Buffer{0});
    EXPECT_EQ(Encode(vm, Value::boolean(true), 3), Buffer{3});
    // AMF0 has only doubles.
    EXPECT_EQ(Encode(vm, Value::integer(3), 0), (Buffer{0, 0x40, 8, 0, 0, 0, 0, 0, 0}));
    for (const double d : {-5.0, 268435455.0, -268435456.0, 1e300, 0.25}) {
        EXPECT_EQ(Decode(vm, Encode(vm, Value::number(d), 3), 3).asNumber(), d) << d;
        EXPECT_EQ(Decode(vm, Encode(vm, Value::number(d), 0), 0).asNumber(), d) << d;
    }
}

TEST(Avm2Amf, Amf3SendsRepeatsAsReferences) {
    avm2::Vm vm;
    using avm2::Value;
    const Value shared = Value::object(vm.newObject());
    avm2::SetPublic(vm, shared, "k", Value::string("ab"));
    const Value list = Value::object(
        vm.newArray({Value::string("ab"), Value::string("ab"), Value::string(""), shared, shared}));
    const Buffer bytes = Encode(vm, list, 3);
    // Array of five dense items: "ab" inline, then as string 0; "" never enters the table;
    // the object's traits (dynamic, no sealed members, no alias), its k: "ab" by reference;
    // the second object as object reference 1 (the array is 0).
    const Buffer expected = {9,   11, 1, 6, 5,   'a', 'b', 6, 0,   6, 1,
                             0xa, 11, 1, 3, 'k', 6,   0,   1, 0xa, 2};
    EXPECT_EQ(bytes, expected);
    const Value back = Decode(vm, bytes, 3);
    ASSERT_TRUE(back.isObject());
    EXPECT_EQ(avm2::ToString(vm, back), "ab,ab,,[object Object],[object Object]");
    const Value a = avm2::GetPublic(vm, back, "3"), b = avm2::GetPublic(vm, back, "4");
    EXPECT_EQ(a.asObject(), b.asObject());
    EXPECT_EQ(avm2::ToString(vm, avm2::GetPublic(vm, a, "k")), "ab");
}

TEST(Avm2Amf, ArraysKeepTheirNamedPartsInBothVersions) {
    avm2::Vm vm;
    using avm2::Value;
    const Value list = Value::object(vm.newArray({Value::integer(1), Value::integer(2)}));
    avm2::SetPublic(vm, list, "name", Value::string("x"));
    avm2::SetPublic(vm, list, "5", Value::integer(9)); // past a hole: sent by name
    for (const int version : {0, 3}) {
        std::size_t end = 0;
        const Buffer bytes = Encode(vm, list, version);
        const Value back = Decode(vm, bytes, version, &end);
        EXPECT_EQ(end, bytes.size());
        EXPECT_EQ(avm2::ToString(vm, back), "1,2,,,,9") << version;
        EXPECT_EQ(avm2::ToString(vm, avm2::GetPublic(vm, back, "name")), "x") << version;
    }
}

TEST(Avm2Amf, DamagedInputIsRefused) {
    avm2::Vm vm;
    const std::vector<std::pair<Buffer, int>> damaged = {
        {{}, 3},
        {{6, 9, 'a'}, 3},                    // a string cut short
        {{6, 4}, 3},                         // a string reference to an empty table
        {{9, 0xff, 0xff, 0xff, 0xff, 1}, 3}, // 2^28 items claimed, none there
        {{0x0a, 7, 1}, 3},                   // an externalizable object
        {{0x0a, 5}, 3},                      // a traits reference to nothing
        {{0x0f, 0x80, 0x80, 0x80, 0x07}, 3}, // a vector longer than its bytes
        {{0x30}, 3},                         // no such marker
        {{7, 0, 0}, 0},                      // an AMF0 reference to nothing
        {{0x0a, 0xff, 0xff, 0xff, 0xff}, 0}, // a strict array of 4G items
        {{3, 0, 1, 'a'}, 0},                 // an object without its end
    };
    for (const auto& [bytes, version] : damaged) {
        EXPECT_THROW(Decode(vm, bytes, version), avm2::ScriptException)
            << ::testing::PrintToString(bytes);
    }
    // Deep nesting stops at the limit rather than the native stack.
    Buffer deep;
    for (int i = 0; i < 100000; ++i) {
        deep.insert(deep.end(), {9, 3, 1});
    }
    EXPECT_ANY_THROW(Decode(vm, deep, 3));
    avm2::Value nested = avm2::Value::object(vm.newArray());
    for (int i = 0; i < avm2::kAmfMaxDepth + 10; ++i) {
        nested = avm2::Value::object(vm.newArray({nested}));
    }
    EXPECT_ANY_THROW(Encode(vm, nested, 3));
}

// new flash.utils.ByteArray()
Emit NewBytes(AbcWriter& abc) {
    const std::uint32_t cls = abc.qname(abc.ns(0x16, "flash.utils"), "ByteArray");
    return [cls](AbcCode& c) { c.nameOp(0x5d, cls).callProperty(0x4a, cls, 0); };
}

TEST(Avm2Amf, ByteArrayObjectsRoundTripThroughScripts) {
    AbcWriter abc;
    const Emit bytes = NewBytes(abc);
    const auto roundTrip = [&](Emit value, int encoding) {
        // b.objectEncoding = e; b.writeObject(v); b.position = 0; b.readObject()
        const std::uint32_t enc = abc.name("objectEncoding"), write = abc.name("writeObject"),
                            pos = abc.name("position"), read = abc.name("readObject");
        return Emit([=](AbcCode& c) {
            bytes(c);
            c.op(0x2a); // dup
            c.pushInt(encoding).nameOp(0x61, enc);
            c.op(0x2a);
            value(c);
            c.callProperty(0x4f, write, 1);
            c.op(0x2a);
            c.pushInt(0).nameOp(0x61, pos);
            c.callProperty(0x46, read, 0);
        });
    };
    const Emit list = ArrayOf({Int(1), Str("two"), Double(2.5)});
    const std::vector<TraceCase> cases = {
        {roundTrip(list, 3), "1,two,2.5"},
        {roundTrip(list, 0), "1,two,2.5"},
        {roundTrip(Str("text"), 0), "text"},
        {Get(abc, roundTrip(New(abc, "Date", {Double(86400000)}), 3), "time"), "86400000"},
        {Get(abc, NewBytes(abc), "objectEncoding"), "3"},
    };
    ExpectTraces(abc, cases);
}

TEST(Avm2Amf, MultiByteUtf16AndNullParameters) {
    AbcWriter abc;
    const auto text = [&](const char* charset, std::vector<int> raw) {
        Emit b = NewBytes(abc);
        for (std::size_t i = 0; i < raw.size(); ++i) {
            b = SetNamed(abc, b, std::to_string(i), Int(raw[i]));
        }
        return Call(abc, b, "readMultiByte",
                    {Int(static_cast<std::int32_t>(raw.size())), Str(charset)});
    };
    const std::vector<TraceCase> cases = {
        {text("utf-16be", {0, 'A', 0, 'B'}), "AB"},
        {text("unicode", {'A', 0, 0xe9, 0, 0, 0, 'C', 0}), "A\xc3\xa9"}, // ends at a zero unit
        {text("utf-16le", {0xff, 0xfe, 'Z', 0, 'x'}), "Z"}, // mark and odd byte dropped
        {text("utf-8", {'h', 'i'}), "hi"},
    };
    ExpectTraces(abc, cases);
    EXPECT_NE(ErrorOf([&](AbcWriter& a) {
                  return Call(a, NewBytes(a), "writeUTFBytes", {[](AbcCode& c) { c.op(0x20); }});
              }).find("Error #2007"),
              std::string::npos);
    EXPECT_NE(ErrorOf([&](AbcWriter& a) {
                  return Call(a, NewBytes(a), "compress", {[](AbcCode& c) { c.op(0x20); }});
              }).find("Error #2007"),
              std::string::npos);
}

} // namespace
} // namespace quillon::test
