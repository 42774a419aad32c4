// AMF0 and AMF3 as ByteArray.writeObject and readObject use them. Both versions keep
// a table of the objects met so far and send a repeated object as its index; AMF3 does
// the same for strings and for the traits (class name and sealed members) of objects.

#include "player/engine/script/avm2/Amf.h"

#include "player/engine/script/avm2/Calls.h"
#include "player/engine/script/avm2/Convert.h"
#include "player/engine/script/avm2/DeclaredMembers.h"
#include "player/engine/script/avm2/Properties.h"
#include "player/engine/script/avm2/VectorObject.h"
#include "player/engine/script/avm2/Vm.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>

namespace quillon::avm2 {
namespace {

enum Marker3 : std::uint8_t {
    kUndefined3 = 0x00,
    kNull3 = 0x01,
    kFalse3 = 0x02,
    kTrue3 = 0x03,
    kInteger3 = 0x04,
    kDouble3 = 0x05,
    kString3 = 0x06,
    kXmlDoc3 = 0x07,
    kDate3 = 0x08,
    kArray3 = 0x09,
    kObject3 = 0x0A,
    kXml3 = 0x0B,
    kByteArray3 = 0x0C,
    kVectorInt3 = 0x0D,
    kVectorUint3 = 0x0E,
    kVectorDouble3 = 0x0F,
    kVectorObject3 = 0x10,
    kDictionary3 = 0x11,
};

enum Marker0 : std::uint8_t {
    kNumber0 = 0x00,
    kBoolean0 = 0x01,
    kString0 = 0x02,
    kObject0 = 0x03,
    kNull0 = 0x05,
    kUndefined0 = 0x06,
    kReference0 = 0x07,
    kEcmaArray0 = 0x08,
    kObjectEnd0 = 0x09,
    kStrictArray0 = 0x0A,
    kDate0 = 0x0B,
    kLongString0 = 0x0C,
    kXml0 = 0x0F,
    kTyped0 = 0x10,
    kSwitchToAmf3 = 0x11,
};

constexpr std::int32_t kMinInt29 = -(1 << 28), kMaxInt29 = (1 << 28) - 1;

bool IsKind(const Value& v, ObjectKind kind) {
    return v.isObject() && v.asObject()->kind == kind;
}

bool IsClass(Vm& vm, const Value& v, const char* package, const char* name) {
    return v.isObject() && v.asObject()->cls &&
           v.asObject()->cls == BuiltinClass(vm, package, name);
}

// The alias a class was registered under, or "" for none.
std::string AliasOf(Vm& vm, const ClassObject* cls) {
    for (const auto& [alias, registered] : vm.classAliases) {
        if (registered == cls) {
            return alias;
        }
    }
    return {};
}

// The public variables and read-write accessors a script class declares, which both
// versions send as an object's sealed members: variables in slot order, then accessors.
std::vector<std::string> SealedMembers(Vm& vm, const Object* o) {
    if (!o->cls || o->cls == vm.core.object || o->kind != ObjectKind::Plain) {
        return {};
    }
    return DeclaredPublicMembers(vm, o, [o](const Binding& b) {
        const bool variable = b.kind == Binding::Kind::Slot && b.slot < o->traits->slots.size() &&
                              !o->traits->slots[b.slot].constant;
        return variable || (b.kind == Binding::Kind::Accessor && b.getter.abc && b.setter);
    });
}

// The enumerable dynamic properties of o, names and values, in enumeration order.
std::vector<std::pair<std::string, Value>> DynamicEntries(Vm& vm, Object* o) {
    std::vector<std::pair<std::string, Value>> entries;
    for (int i = NextIndex(vm, o, 0); i != 0; i = NextIndex(vm, o, i)) {
        entries.emplace_back(ToString(vm, NameAt(vm, o, i)), ValueAt(vm, o, i));
    }
    return entries;
}

void PutDouble(std::vector<std::uint8_t>& out, double d) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, &d, sizeof bits);
    for (int shift = 56; shift >= 0; shift -= 8) {
        out.push_back(static_cast<std::uint8_t>(bits >> shift));
    }
}

void PutBigEndian(std::vector<std::uint8_t>& out, std::uint32_t n, int bytes) {
    for (int shift = 8 * (bytes - 1); shift >= 0; shift -= 8) {
        out.push_back(static_cast<std::uint8_t>(n >> shift));
    }
}

class Writer {
public:
    Writer(Vm& vm, std::vector<std::uint8_t>& out) : vm_(vm), out_(out) {}
    void write3(const Value& v);
    void write0(const Value& v);

private:
    void grow() {
        if (out_.size() > vm_.limits().maxStringLength) {
            vm_.limitReached("a byte array longer than the limit");
        }
    }
    void u29(std::uint32_t n);
    void string3(const std::string& s);
    // True when o was written before, in which case its reference has been written.
    bool reference3(Object* o);
    void object3(Object* o);
    void array3(ArrayObject* a);
    void vector3(VectorObject* v);
    void string0(const std::string& s);
    void pairs0(Object* o, const std::vector<std::string>& sealed);

    Vm& vm_;
    std::vector<std::uint8_t>& out_;
    std::unordered_map<std::string, std::uint32_t> strings_;
    std::unordered_map<const Object*, std::uint32_t> objects_;
    std::unordered_map<const ClassObject*, std::uint32_t> traits_;
    int depth_ = 0;
};

class Nest {
public:
    Nest(Vm& vm, int& depth) : depth_(depth) {
        if (++depth_ > kAmfMaxDepth) {
            --depth_;
            vm.limitReached("AMF nested deeper than the limit");
        }
    }
    ~Nest() { --depth_; }
    Nest(const Nest&) = delete;
    Nest& operator=(const Nest&) = delete;

private:
    int& depth_;
};

void Writer::u29(std::uint32_t n) {
    n &= 0x1fffffffu;
    if (n < 0x80) {
        out_.push_back(static_cast<std::uint8_t>(n));
    } else if (n < 0x4000) {
        out_.push_back(static_cast<std::uint8_t>(0x80 | (n >> 7)));
        out_.push_back(static_cast<std::uint8_t>(n & 0x7f));
    } else if (n < 0x200000) {
        out_.push_back(static_cast<std::uint8_t>(0x80 | (n >> 14)));
        out_.push_back(static_cast<std::uint8_t>(0x80 | ((n >> 7) & 0x7f)));
        out_.push_back(static_cast<std::uint8_t>(n & 0x7f));
    } else {
        out_.push_back(static_cast<std::uint8_t>(0x80 | (n >> 22)));
        out_.push_back(static_cast<std::uint8_t>(0x80 | ((n >> 15) & 0x7f)));
        out_.push_back(static_cast<std::uint8_t>(0x80 | ((n >> 8) & 0x7f)));
        out_.push_back(static_cast<std::uint8_t>(n & 0xff));
    }
}

// The empty string is never entered in the table.
void Writer::string3(const std::string& s) {
    if (!s.empty()) {
        if (const auto it = strings_.find(s); it != strings_.end()) {
            u29(it->second << 1);
            return;
        }
        strings_.emplace(s, static_cast<std::uint32_t>(strings_.size()));
    }
    u29(static_cast<std::uint32_t>(s.size() << 1 | 1));
    out_.insert(out_.end(), s.begin(), s.end());
    grow();
}

bool Writer::reference3(Object* o) {
    if (const auto it = objects_.find(o); it != objects_.end()) {
        u29(it->second << 1);
        return true;
    }
    objects_.emplace(o, static_cast<std::uint32_t>(objects_.size()));
    return false;
}

void Writer::write3(const Value& v) {
    grow();
    if (v.isUndefined() || IsKind(v, ObjectKind::Function)) {
        out_.push_back(kUndefined3);
    } else if (v.isNull()) {
        out_.push_back(kNull3);
    } else if (v.kind() == Kind::Boolean) {
        out_.push_back(v.asBool() ? kTrue3 : kFalse3);
    } else if (v.isNumeric()) {
        const double d = v.asNumber();
        if (d >= kMinInt29 && d <= kMaxInt29 && d == std::trunc(d) &&
            !(d == 0 && std::signbit(d))) {
            out_.push_back(kInteger3);
            u29(static_cast<std::uint32_t>(static_cast<std::int32_t>(d)));
        } else {
            out_.push_back(kDouble3);
            PutDouble(out_, d);
        }
    } else if (v.isString()) {
        out_.push_back(kString3);
        string3(v.asString());
    } else {
        object3(v.asObject());
    }
}

void Writer::object3(Object* o) {
    const Nest nest(vm_, depth_);
    const Value v = Value::object(o);
    if (o->kind == ObjectKind::Xml || o->kind == ObjectKind::XmlList) {
        out_.push_back(kXml3);
        if (!reference3(o)) {
            const std::string text =
                ToString(vm_, CallProperty(vm_, v, PublicName(vm_, "toXMLString"), {}));
            u29(static_cast<std::uint32_t>(text.size() << 1 | 1));
            out_.insert(out_.end(), text.begin(), text.end());
        }
        return;
    }
    if (o->kind == ObjectKind::Vector) {
        vector3(static_cast<VectorObject*>(o));
        return;
    }
    if (o->kind == ObjectKind::ByteArray) {
        out_.push_back(kByteArray3);
        if (!reference3(o)) {
            const auto& bytes = static_cast<ByteArrayObject*>(o)->bytes;
            u29(static_cast<std::uint32_t>(bytes.size() << 1 | 1));
            out_.insert(out_.end(), bytes.begin(), bytes.end());
        }
        return;
    }
    if (o->kind == ObjectKind::Array) {
        out_.push_back(kArray3);
        if (!reference3(o)) {
            array3(static_cast<ArrayObject*>(o));
        }
        return;
    }
    if (IsClass(vm_, v, "", "Date")) {
        out_.push_back(kDate3);
        if (!reference3(o)) {
            u29(1);
            PutDouble(out_, ToNumber(vm_, GetPublic(vm_, v, "time")));
        }
        return;
    }
    if (IsClass(vm_, v, "flash.utils", "Dictionary")) {
        out_.push_back(kDictionary3);
        if (!reference3(o)) {
            std::vector<std::pair<Value, Value>> entries;
            for (int i = NextIndex(vm_, o, 0); i != 0; i = NextIndex(vm_, o, i)) {
                entries.emplace_back(NameAt(vm_, o, i), ValueAt(vm_, o, i));
            }
            u29(static_cast<std::uint32_t>(entries.size() << 1 | 1));
            out_.push_back(0); // weak keys are not kept
            for (const auto& [key, value] : entries) {
                write3(key);
                write3(value);
            }
        }
        return;
    }
    out_.push_back(kObject3);
    if (reference3(o)) {
        return;
    }
    const std::vector<std::string> sealed = SealedMembers(vm_, o);
    if (const auto it = traits_.find(o->cls); o->cls && it != traits_.end()) {
        u29(it->second << 2 | 1);
    } else {
        if (o->cls) {
            traits_.emplace(o->cls, static_cast<std::uint32_t>(traits_.size()));
        }
        u29(static_cast<std::uint32_t>(sealed.size() << 4 | (o->dynamic ? 8 : 0) | 3));
        string3(o->cls ? AliasOf(vm_, o->cls) : std::string());
        for (const std::string& name : sealed) {
            string3(name);
        }
    }
    for (const std::string& name : sealed) {
        write3(GetPublic(vm_, v, name));
    }
    if (o->dynamic) {
        for (const auto& [name, value] : DynamicEntries(vm_, o)) {
            if (!name.empty()) {
                string3(name);
                write3(value);
            }
        }
        string3("");
    }
}

// The dense part runs up to the first hole; the rest goes with the named properties.
void Writer::array3(ArrayObject* a) {
    std::size_t dense = 0;
    while (dense < a->items.size() && !a->items[dense].isHole()) {
        ++dense;
    }
    u29(static_cast<std::uint32_t>(dense << 1 | 1));
    for (const auto& [name, value] : DynamicEntries(vm_, a)) {
        const bool element = !name.empty() && name.size() < 10 &&
                             name.find_first_not_of("0123456789") == std::string::npos;
        if (element && std::stoul(name) < dense) {
            continue;
        }
        string3(name);
        write3(value);
    }
    string3("");
    for (std::size_t i = 0; i < dense; ++i) {
        write3(a->items[i]);
    }
}

void Writer::vector3(VectorObject* v) {
    const ClassObject* type = v->type;
    const std::uint8_t marker = type == vm_.core.intClass    ? kVectorInt3
                                : type == vm_.core.uintClass ? kVectorUint3
                                : type == vm_.core.number    ? kVectorDouble3
                                                             : kVectorObject3;
    out_.push_back(marker);
    if (reference3(v)) {
        return;
    }
    u29(static_cast<std::uint32_t>(v->items.size() << 1 | 1));
    out_.push_back(v->fixed ? 1 : 0);
    if (marker == kVectorObject3) {
        string3(type ? AliasOf(vm_, type) : std::string());
    }
    for (const Value& item : v->items) {
        if (marker == kVectorDouble3) {
            PutDouble(out_, item.asNumber());
        } else if (marker == kVectorInt3) {
            PutBigEndian(out_, static_cast<std::uint32_t>(ToInt32(vm_, item)), 4);
        } else if (marker == kVectorUint3) {
            PutBigEndian(out_, ToUint32(vm_, item), 4);
        } else {
            write3(item);
        }
        grow();
    }
}

void Writer::string0(const std::string& s) {
    PutBigEndian(out_, static_cast<std::uint32_t>(std::min<std::size_t>(s.size(), 0xffff)), 2);
    out_.insert(out_.end(), s.begin(),
                s.begin() + static_cast<std::ptrdiff_t>(std::min<std::size_t>(s.size(), 0xffff)));
}

void Writer::pairs0(Object* o, const std::vector<std::string>& sealed) {
    const Value v = Value::object(o);
    for (const std::string& name : sealed) {
        string0(name);
        write0(GetPublic(vm_, v, name));
    }
    for (const auto& [name, value] : DynamicEntries(vm_, o)) {
        string0(name);
        write0(value);
    }
    out_.insert(out_.end(), {0, 0, kObjectEnd0});
}

void Writer::write0(const Value& v) {
    grow();
    if (v.isUndefined() || IsKind(v, ObjectKind::Function)) {
        out_.push_back(kUndefined0);
    } else if (v.isNull()) {
        out_.push_back(kNull0);
    } else if (v.kind() == Kind::Boolean) {
        out_.push_back(kBoolean0);
        out_.push_back(v.asBool() ? 1 : 0);
    } else if (v.isNumeric()) {
        out_.push_back(kNumber0);
        PutDouble(out_, v.asNumber());
    } else if (v.isString()) {
        const std::string& s = v.asString();
        if (s.size() > 0xffff) {
            out_.push_back(kLongString0);
            PutBigEndian(out_, static_cast<std::uint32_t>(s.size()), 4);
            out_.insert(out_.end(), s.begin(), s.end());
        } else {
            out_.push_back(kString0);
            string0(s);
        }
    } else {
        Object* o = v.asObject();
        const Nest nest(vm_, depth_);
        if (o->kind == ObjectKind::ByteArray || o->kind == ObjectKind::Vector ||
            IsClass(vm_, v, "flash.utils", "Dictionary")) {
            // AMF0 has no form for these: they go over to AMF3.
            out_.push_back(kSwitchToAmf3);
            Writer(vm_, out_).write3(v);
            return;
        }
        if (o->kind == ObjectKind::Xml || o->kind == ObjectKind::XmlList) {
            const std::string text =
                ToString(vm_, CallProperty(vm_, v, PublicName(vm_, "toXMLString"), {}));
            out_.push_back(kXml0);
            PutBigEndian(out_, static_cast<std::uint32_t>(text.size()), 4);
            out_.insert(out_.end(), text.begin(), text.end());
            return;
        }
        if (IsClass(vm_, v, "", "Date")) {
            out_.push_back(kDate0);
            PutDouble(out_, ToNumber(vm_, GetPublic(vm_, v, "time")));
            PutBigEndian(out_, 0, 2);
            return;
        }
        if (const auto it = objects_.find(o); it != objects_.end() && it->second <= 0xffff) {
            out_.push_back(kReference0);
            PutBigEndian(out_, it->second, 2);
            return;
        }
        objects_.emplace(o, static_cast<std::uint32_t>(objects_.size()));
        if (o->kind == ObjectKind::Array) {
            auto* a = static_cast<ArrayObject*>(o);
            out_.push_back(kEcmaArray0);
            PutBigEndian(out_, static_cast<std::uint32_t>(a->items.size()), 4);
            pairs0(o, {});
            return;
        }
        const std::string alias = o->cls ? AliasOf(vm_, o->cls) : std::string();
        if (!alias.empty()) {
            out_.push_back(kTyped0);
            string0(alias);
        } else {
            out_.push_back(kObject0);
        }
        pairs0(o, SealedMembers(vm_, o));
    }
}

class Reader {
public:
    Reader(Vm& vm, std::span<const std::uint8_t> bytes, std::size_t& pos)
        : vm_(vm), bytes_(bytes), pos_(pos) {}
    Value read3();
    Value read0();

private:
    struct TraitsInfo {
        std::string className;
        bool dynamic = false;
        std::vector<std::string> sealed;
    };
    const std::uint8_t* take(std::size_t n) {
        if (pos_ > bytes_.size() || bytes_.size() - pos_ < n) {
            vm_.throwError(ErrorKind::EOFError, 2030, "End of file was encountered.");
        }
        const std::uint8_t* at = bytes_.data() + pos_;
        pos_ += n;
        return at;
    }
    std::uint32_t bigEndian(int n) {
        const std::uint8_t* at = take(static_cast<std::size_t>(n));
        std::uint32_t v = 0;
        for (int i = 0; i < n; ++i) {
            v = v << 8 | at[i];
        }
        return v;
    }
    double number() {
        const std::uint8_t* at = take(8);
        std::uint64_t bits = 0;
        for (int i = 0; i < 8; ++i) {
            bits = bits << 8 | at[i];
        }
        double d = 0;
        std::memcpy(&d, &bits, sizeof d);
        return d;
    }
    [[noreturn]] void damaged() {
        vm_.throwError(ErrorKind::RangeError, 2006, "The supplied index is out of bounds.");
    }
    // A count of items each at least one byte long, checked against what is left.
    std::size_t count(std::uint32_t n) {
        if (n > bytes_.size() - std::min(pos_, bytes_.size())) {
            vm_.throwError(ErrorKind::EOFError, 2030, "End of file was encountered.");
        }
        return n;
    }
    std::uint32_t u29();
    std::string text(std::size_t n) {
        const auto* at = reinterpret_cast<const char*>(take(n));
        return std::string(at, n);
    }
    std::string string3();
    Value object3(std::uint8_t marker);
    Value readObject3();
    Value objectRef3(std::uint32_t& header);
    Value vector3(std::uint8_t marker);
    ClassObject* aliased(const std::string& alias) {
        const auto it = vm_.classAliases.find(alias);
        return it == vm_.classAliases.end() ? nullptr : it->second;
    }
    void pairs0(const Value& into);

    Vm& vm_;
    std::span<const std::uint8_t> bytes_;
    std::size_t& pos_;
    std::vector<std::string> strings_;
    std::vector<Value> objects_;
    std::vector<TraitsInfo> traits_;
    int depth_ = 0;
};

std::uint32_t Reader::u29() {
    std::uint32_t n = 0;
    for (int i = 0; i < 3; ++i) {
        const std::uint8_t b = *take(1);
        n = n << 7 | (b & 0x7f);
        if (!(b & 0x80)) {
            return n;
        }
    }
    return n << 8 | *take(1);
}

std::string Reader::string3() {
    const std::uint32_t header = u29();
    if (!(header & 1)) {
        if ((header >> 1) >= strings_.size()) {
            damaged();
        }
        return strings_[header >> 1];
    }
    std::string s = text(header >> 1);
    if (!s.empty()) {
        strings_.push_back(s);
    }
    return s;
}

// The object a reference header names; leaves header's value bits for inline ones.
Value Reader::objectRef3(std::uint32_t& header) {
    header = u29();
    if (header & 1) {
        header >>= 1;
        return Value::hole();
    }
    if ((header >> 1) >= objects_.size()) {
        damaged();
    }
    return objects_[header >> 1];
}

Value Reader::read3() {
    const std::uint8_t marker = *take(1);
    switch (marker) {
    case kUndefined3:
        return Value();
    case kNull3:
        return Value::null();
    case kFalse3:
    case kTrue3:
        return Value::boolean(marker == kTrue3);
    case kInteger3: {
        const std::uint32_t n = u29();
        return Value::integer(static_cast<std::int32_t>(n << 3) >> 3);
    }
    case kDouble3:
        return Value::number(number());
    case kString3:
        return Value::string(string3());
    default:
        return object3(marker);
    }
}

Value Reader::object3(std::uint8_t marker) {
    const Nest nest(vm_, depth_);
    std::uint32_t header = 0;
    if (marker == kObject3) {
        return readObject3();
    }
    if (marker > kDictionary3) {
        damaged();
    }
    if (Value known = objectRef3(header); !known.isHole()) {
        return known;
    }
    if (marker >= kVectorInt3 && marker <= kVectorObject3) {
        objects_.push_back(Value());
        const std::size_t slot = objects_.size() - 1;
        const std::uint32_t length = header;
        const std::uint8_t fixed = *take(1);
        ClassObject* type = marker == kVectorInt3      ? vm_.core.intClass
                            : marker == kVectorUint3   ? vm_.core.uintClass
                            : marker == kVectorDouble3 ? vm_.core.number
                                                       : nullptr;
        if (marker == kVectorObject3) {
            type = aliased(string3());
            if (!type) {
                type = vm_.core.object;
            }
        }
        const Value generic = Value::object(BuiltinClass(vm_, "__AS3__.vec", "Vector"));
        const Value param = Value::object(type);
        const Value cls = ApplyType(vm_, generic, std::span<const Value>(&param, 1));
        VectorObject* v = NewVector(vm_, static_cast<ClassObject*>(cls.asObject()));
        objects_[slot] = Value::object(v);
        const std::size_t width = marker == kVectorDouble3 ? 8 : marker == kVectorObject3 ? 1 : 4;
        if (length > (bytes_.size() - std::min(pos_, bytes_.size())) / width) {
            vm_.throwError(ErrorKind::EOFError, 2030, "End of file was encountered.");
        }
        CheckResize(vm_, *v, length);
        for (std::uint32_t i = 0; i < length; ++i) {
            Value item = marker == kVectorDouble3 ? Value::number(number())
                         : marker == kVectorInt3
                             ? Value::integer(static_cast<std::int32_t>(bigEndian(4)))
                         : marker == kVectorUint3 ? Value::unsignedInt(bigEndian(4))
                                                  : read3();
            v->items.push_back(VectorStore(vm_, *v, item));
        }
        v->fixed = fixed != 0;
        return objects_[slot];
    }
    switch (marker) {
    case kXmlDoc3:
    case kXml3: {
        const std::string source = text(header);
        const Value arg = Value::string(source);
        const Value xml =
            ConstructClass(vm_, BuiltinClass(vm_, "", "XML"), std::span<const Value>(&arg, 1));
        objects_.push_back(xml);
        return xml;
    }
    case kDate3: {
        const Value arg = Value::number(number());
        const Value date =
            ConstructClass(vm_, BuiltinClass(vm_, "", "Date"), std::span<const Value>(&arg, 1));
        objects_.push_back(date);
        return date;
    }
    case kByteArray3: {
        const Value result = ConstructClass(vm_, vm_.core.byteArray, {});
        const std::uint8_t* at = take(header);
        static_cast<ByteArrayObject*>(result.asObject())->bytes.assign(at, at + header);
        objects_.push_back(result);
        return result;
    }
    case kArray3: {
        ArrayObject* a = vm_.newArray();
        const Value result = Value::object(a);
        objects_.push_back(result);
        const std::size_t dense = count(header);
        for (std::string name = string3(); !name.empty(); name = string3()) {
            SetPublic(vm_, result, name, read3());
        }
        for (std::size_t i = 0; i < dense; ++i) {
            SetPublic(vm_, result, std::to_string(i), read3());
        }
        return result;
    }
    case kDictionary3: {
        const Value dict = ConstructClass(vm_, BuiltinClass(vm_, "flash.utils", "Dictionary"), {});
        objects_.push_back(dict);
        const std::size_t entries = count(header);
        take(1); // weak keys
        for (std::size_t i = 0; i < entries; ++i) {
            const Value key = read3();
            SetProperty(vm_, dict, NameFromValue(vm_, key), read3());
        }
        return dict;
    }
    default:
        damaged();
    }
}

Value Reader::readObject3() {
    std::uint32_t header = 0;
    if (Value known = objectRef3(header); !known.isHole()) {
        return known;
    }
    const TraitsInfo* traits = nullptr;
    if (!(header & 1)) {
        if ((header >> 1) >= traits_.size()) {
            damaged();
        }
        traits = &traits_[header >> 1];
    } else if (header & 2) {
        vm_.throwError(ErrorKind::TypeError, 1034,
                       "Type Coercion failed: an externalizable object cannot be read.");
    } else {
        TraitsInfo info;
        info.dynamic = (header & 4) != 0;
        const std::size_t sealed = count(header >> 3);
        info.className = string3();
        for (std::size_t i = 0; i < sealed; ++i) {
            info.sealed.push_back(string3());
        }
        traits_.push_back(std::move(info));
        traits = &traits_.back();
    }
    // Copies: reading members may add traits and move the table.
    const std::vector<std::string> sealed = traits->sealed;
    const bool dynamic = traits->dynamic;
    ClassObject* cls = aliased(traits->className);
    const Value result = cls ? ConstructClass(vm_, cls, {}) : Value::object(vm_.newObject());
    objects_.push_back(result);
    for (const std::string& name : sealed) {
        SetPublic(vm_, result, name, read3());
    }
    if (dynamic) {
        for (std::string name = string3(); !name.empty(); name = string3()) {
            SetPublic(vm_, result, name, read3());
        }
    }
    return result;
}

void Reader::pairs0(const Value& into) {
    for (;;) {
        const std::string name = text(bigEndian(2));
        if (name.empty() && pos_ < bytes_.size() && bytes_[pos_] == kObjectEnd0) {
            ++pos_;
            return;
        }
        SetPublic(vm_, into, name, read0());
    }
}

Value Reader::read0() {
    const std::uint8_t marker = *take(1);
    switch (marker) {
    case kNumber0:
        return Value::number(number());
    case kBoolean0:
        return Value::boolean(*take(1) != 0);
    case kString0:
        return Value::string(text(bigEndian(2)));
    case kLongString0:
        return Value::string(text(bigEndian(4)));
    case kXml0: {
        const Value arg = Value::string(text(bigEndian(4)));
        return ConstructClass(vm_, BuiltinClass(vm_, "", "XML"), std::span<const Value>(&arg, 1));
    }
    case kNull0:
        return Value::null();
    case kUndefined0:
        return Value();
    case kReference0: {
        const std::uint32_t index = bigEndian(2);
        if (index >= objects_.size()) {
            damaged();
        }
        return objects_[index];
    }
    case kDate0: {
        const Value arg = Value::number(number());
        bigEndian(2); // the time zone, unused
        return ConstructClass(vm_, BuiltinClass(vm_, "", "Date"), std::span<const Value>(&arg, 1));
    }
    case kSwitchToAmf3:
        return Reader(vm_, bytes_, pos_).read3();
    default:
        break;
    }
    const Nest nest(vm_, depth_);
    if (marker == kObject0 || marker == kTyped0) {
        ClassObject* cls = marker == kTyped0 ? aliased(text(bigEndian(2))) : nullptr;
        const Value result = cls ? ConstructClass(vm_, cls, {}) : Value::object(vm_.newObject());
        objects_.push_back(result);
        pairs0(result);
        return result;
    }
    if (marker == kEcmaArray0) {
        const Value result = Value::object(vm_.newArray());
        objects_.push_back(result);
        bigEndian(4); // the count, which the end marker makes redundant
        pairs0(result);
        return result;
    }
    if (marker == kStrictArray0) {
        const Value result = Value::object(vm_.newArray());
        objects_.push_back(result);
        const std::size_t n = count(bigEndian(4));
        for (std::size_t i = 0; i < n; ++i) {
            SetPublic(vm_, result, std::to_string(i), read0());
        }
        return result;
    }
    damaged();
}

} // namespace

void AmfWrite(Vm& vm, std::vector<std::uint8_t>& out, const Value& value, int version) {
    Writer writer(vm, out);
    if (version == 0) {
        writer.write0(value);
    } else {
        writer.write3(value);
    }
}

Value AmfRead(Vm& vm, std::span<const std::uint8_t> bytes, std::size_t& pos, int version) {
    Reader reader(vm, bytes, pos);
    return version == 0 ? reader.read0() : reader.read3();
}

} // namespace quillon::avm2
