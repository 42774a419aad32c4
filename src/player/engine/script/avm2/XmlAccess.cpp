// Property access on XML and XMLList: x.name and x.@name give lists of the matching
// children or attributes, x[i] an item, x..name the matching descendants.

#include "player/engine/script/avm2/Convert.h"
#include "player/engine/script/avm2/Properties.h"
#include "player/engine/script/avm2/Vm.h"
#include "player/engine/script/avm2/XmlObject.h"
#include "player/engine/script/avm2/XmlState.h"

#include <algorithm>

namespace quillon::avm2 {
namespace {

std::vector<XmlObject*> Nodes(const Value& v) {
    if (v.asObject()->kind == ObjectKind::Xml) {
        return {static_cast<XmlObject*>(v.asObject())};
    }
    return static_cast<XmlListObject*>(v.asObject())->items;
}

std::vector<XmlObject*> Items(const Value& v) {
    return Nodes(v);
}

// Whether an XML value is a lone text or attribute, which stores as its text.
bool Text(const Value& v) {
    if (v.asObject()->kind == ObjectKind::XmlList) {
        return false;
    }
    const XmlKind kind = static_cast<const XmlObject*>(v.asObject())->nodeKind;
    return kind == XmlKind::Text || kind == XmlKind::Attribute;
}

// Unlinks the nodes from `from` to the end of list from their parent and drops them
// (a stable partition leaves them there; remove_if would not).
void Detach(std::vector<XmlObject*>::iterator from, std::vector<XmlObject*>& list) {
    for (auto it = from; it != list.end(); ++it) {
        (*it)->parent = nullptr;
    }
    list.erase(from, list.end());
}

// The text a store into XML puts there: a list's or node's markup, or the value's text.
XmlObject* StoredNode(Vm& vm, const Value& value) {
    if (IsXml(value)) {
        return ToXml(vm, value);
    }
    XmlObject* text = NewXmlNode(vm, XmlKind::Text);
    text->text = ToString(vm, value);
    return text;
}

// The children of element give way to the value's text (none when that is empty).
void ReplaceContent(Vm& vm, XmlObject& element, const Value& value) {
    std::string content = IsXml(value) ? XmlToString(vm, value) : ToString(vm, value);
    Detach(element.children.begin(), element.children);
    if (!content.empty()) {
        XmlObject* text = NewXmlNode(vm, XmlKind::Text);
        text->text = std::move(content);
        text->parent = &element;
        element.children.push_back(text);
    }
}

void SetAttribute(Vm& vm, XmlObject& element, PropName& name, const Value& value) {
    std::string text;
    if (value.isObject() && value.asObject()->kind == ObjectKind::XmlList) {
        for (const XmlObject* item : static_cast<XmlListObject*>(value.asObject())->items) {
            text += (text.empty() ? "" : " ") +
                    XmlToString(vm, Value::object(const_cast<XmlObject*>(item)));
        }
    } else {
        text = ToString(vm, value);
    }
    // The first attribute the name matches takes the value and the others go; "*"
    // matching none adds none.
    auto& attrs = element.attributes;
    const auto first = std::find_if(attrs.begin(), attrs.end(),
                                    [&](XmlObject* a) { return XmlNameMatches(vm, *a, name); });
    if (first != attrs.end()) {
        (*first)->text = text;
        Detach(std::stable_partition(first + 1, attrs.end(),
                                     [&](XmlObject* a) { return !XmlNameMatches(vm, *a, name); }),
               attrs);
        return;
    }
    if (NameAtom(vm, name) == kAnyAtom) {
        return;
    }
    XmlObject* a = NewXmlNode(vm, XmlKind::Attribute);
    a->local = NameText(vm, name);
    a->text = std::move(text);
    a->parent = &element;
    element.attributes.push_back(a);
}

void CollectDescendants(Vm& vm, const XmlObject& node, PropName& name, XmlListObject& out,
                        int depth) {
    if (depth > 1024) {
        vm.limitReached("XML nested deeper than the limit");
    }
    if (name.attribute) {
        for (XmlObject* a : node.attributes) {
            if (XmlNameMatches(vm, *a, name)) {
                out.items.push_back(a);
            }
        }
    }
    for (XmlObject* child : node.children) {
        if (!name.attribute && XmlNameMatches(vm, *child, name)) {
            out.items.push_back(child);
        }
        CollectDescendants(vm, *child, name, out, depth + 1);
    }
}

} // namespace

PropName AttributeSpelled(Vm& vm, const PropName& name) {
    if (name.attribute || name.index >= 0 || name.atom == 0) {
        return name;
    }
    const std::string& text = vm.atomText(name.atom);
    if (text.empty() || text[0] != '@') {
        return name;
    }
    PropName attribute = name;
    attribute.atom = vm.intern(text.substr(1));
    attribute.attribute = true;
    return attribute;
}

bool IsXml(const Value& v) {
    return v.isObject() &&
           (v.asObject()->kind == ObjectKind::Xml || v.asObject()->kind == ObjectKind::XmlList);
}

bool XmlNameMatches(Vm& vm, const XmlObject& node, PropName& name) {
    const bool wantAttribute = name.attribute;
    if ((node.nodeKind == XmlKind::Attribute) != wantAttribute) {
        return false;
    }
    // Text, comments and instructions have no name: "*" finds them, though only when asked
    // in a namespace set that has the unnamed namespace, not in any namespace at all.
    const bool any = NameAtom(vm, name) == kAnyAtom;
    if (!wantAttribute && node.nodeKind != XmlKind::Element) {
        const auto ns = name.ns();
        return any && std::any_of(ns.begin(), ns.end(), [&](std::uint32_t n) {
                   return n != kAnyNs && vm.nsUri(n).empty();
               });
    }
    if (!any && vm.atomText(name.atom) != node.local) {
        return false;
    }
    for (std::uint32_t ns : name.ns()) {
        if (ns == kAnyNs || vm.nsUri(ns) == node.uri || (wantAttribute && ns == kPublicNs)) {
            return true;
        }
    }
    return false;
}

XmlListObject* XmlChildren(Vm& vm, const Value& obj, PropName& given) {
    PropName name = AttributeSpelled(vm, given);
    XmlListObject* list = NewXmlList(vm);
    for (XmlObject* node : Nodes(obj)) {
        for (XmlObject* child : name.attribute ? node->attributes : node->children) {
            if (XmlNameMatches(vm, *child, name)) {
                list->items.push_back(child);
            }
        }
    }
    if (obj.asObject()->kind == ObjectKind::Xml) {
        list->target = static_cast<XmlObject*>(obj.asObject());
        list->targetName = NameText(vm, name);
        list->targetAttribute = name.attribute;
    }
    return list;
}

Value XmlConcat(Vm& vm, const Value& a, const Value& b) {
    XmlListObject* list = NewXmlList(vm);
    list->items = Nodes(a);
    const std::vector<XmlObject*> more = Nodes(b);
    if (list->items.size() + more.size() > vm.limits().maxArrayLength) {
        vm.limitReached("an XMLList longer than the limit");
    }
    list->items.insert(list->items.end(), more.begin(), more.end());
    return Value::object(list);
}

Value XmlDescendants(Vm& vm, const Value& obj, PropName& name) {
    if (!IsXml(obj)) {
        vm.throwError(ErrorKind::TypeError, 1016,
                      "Descendants operator (..) not supported on type " + ClassName(vm, obj) +
                          ".");
    }
    XmlListObject* list = NewXmlList(vm);
    for (const XmlObject* node : Nodes(obj)) {
        CollectDescendants(vm, *node, name, *list, 0);
    }
    return Value::object(list);
}

namespace {

// What an insertion adds for a value that is no XML: its markup parsed (nothing when the
// settings drop all of it), or its text. Text appended after an element goes into a new
// element of the same name; anywhere else it is a bare text node.
std::vector<XmlObject*> AddedNodes(Vm& vm, XmlObject& parent, const Value& value, bool parse,
                                   bool append) {
    if (IsXml(value)) {
        return Nodes(value);
    }
    if (parse) { // an old movie's insertion
        const std::vector<XmlObject*> nodes = ParseXml(vm, ToString(vm, value));
        if (nodes.empty()) {
            return {};
        }
        return {ParsedXml(vm, nodes)};
    }
    XmlObject* text = StoredNode(vm, value);
    const XmlObject* last = parent.children.empty() ? nullptr : parent.children.back();
    if (!append || !last || last->nodeKind != XmlKind::Element) {
        return {text};
    }
    XmlObject* element = NewXmlNode(vm, XmlKind::Element);
    element->uri = last->uri;
    element->prefix = last->prefix;
    element->local = last->local;
    text->parent = element;
    element->children.push_back(text);
    return {element};
}

} // namespace

void XmlInsert(Vm& vm, XmlObject& parent, std::size_t index, const Value& value, bool parse,
               bool named) {
    const std::vector<XmlObject*> added =
        AddedNodes(vm, parent, value, parse, named && index >= parent.children.size());
    for (XmlObject* node : added) {
        for (const XmlObject* up = &parent; up; up = up->parent) {
            if (up == node) {
                vm.throwError(ErrorKind::TypeError, 1118, "Illegal cyclical loop between nodes.");
            }
        }
    }
    XmlObject* before = index < parent.children.size() ? parent.children[index] : nullptr;
    for (XmlObject* node : added) {
        if (node == before && XmlStateOf(vm).movesNodes) {
            before = nullptr; // it moves, so it cannot mark the place
            const auto& kids = parent.children;
            const auto at = std::find(kids.begin(), kids.end(), node);
            for (auto next = at + 1; next != kids.end() && !before; ++next) {
                if (std::find(added.begin(), added.end(), *next) == added.end()) {
                    before = *next;
                }
            }
        }
    }
    for (XmlObject* node : added) {
        XmlObject* old = node->parent;
        if (old && node->nodeKind != XmlKind::Attribute && XmlStateOf(vm).movesNodes) {
            std::erase(old->children, node);
        }
        node->parent = &parent;
    }
    auto& kids = parent.children;
    const auto at = before ? std::find(kids.begin(), kids.end(), before) : kids.end();
    kids.insert(at, added.begin(), added.end());
}

void XmlAppend(Vm& vm, XmlObject& parent, const Value& value, bool prepend) {
    XmlInsert(vm, parent, prepend ? 0 : parent.children.size(), value,
              prepend && XmlStateOf(vm).insertsMarkup, !prepend);
}

namespace {

// list[i] = value where the item is: an element takes a text value as its content, an
// attribute as its value; XML takes the item's place, in its parent too.
void ReplaceItem(Vm& vm, XmlListObject& list, std::size_t i, const Value& value) {
    XmlObject* old = list.items[i];
    const bool primitive = !IsXml(value) || Text(value);
    if (primitive && old->nodeKind == XmlKind::Element) {
        ReplaceContent(vm, *old, value);
        return;
    }
    if (primitive && old->nodeKind == XmlKind::Attribute) {
        old->text = IsXml(value) ? XmlToString(vm, value) : ToString(vm, value);
        return;
    }
    std::vector<XmlObject*> added;
    if (primitive) {
        added.push_back(StoredNode(
            vm, Value::string(IsXml(value) ? XmlToString(vm, value) : ToString(vm, value))));
    } else {
        added = Nodes(value);
    }
    if (XmlObject* parent = old->parent) {
        for (const XmlObject* node : added) {
            for (const XmlObject* up = parent; up; up = up->parent) {
                if (up == node) {
                    vm.throwError(ErrorKind::TypeError, 1118,
                                  "Illegal cyclical loop between nodes.");
                }
            }
        }
        auto& kids = parent->children;
        const auto at = std::find(kids.begin(), kids.end(), old);
        if (at != kids.end()) {
            const auto index = at - kids.begin();
            kids.erase(at);
            kids.insert(kids.begin() + index, added.begin(), added.end());
            old->parent = nullptr;
            for (XmlObject* node : added) {
                node->parent = parent;
            }
        }
    }
    list.items.erase(list.items.begin() + static_cast<std::ptrdiff_t>(i));
    list.items.insert(list.items.begin() + static_cast<std::ptrdiff_t>(i), added.begin(),
                      added.end());
}

// A name in the AS3 namespace alone is a method of the class, never a child.
bool MethodName(Vm& vm, const PropName& name) {
    const auto ns = name.ns();
    return !name.attribute && !ns.empty() &&
           std::all_of(ns.begin(), ns.end(), [&](std::uint32_t n) { return n == vm.as3Ns(); });
}

} // namespace

bool XmlObject::getOwn(Vm& vm, PropName& name, Value& out) {
    if (MethodName(vm, name)) {
        return false;
    }
    if (name.index >= 0 && !name.attribute) {
        out = name.index == 0 ? Value::object(this) : Value();
        return true;
    }
    out = Value::object(XmlChildren(vm, Value::object(this), name));
    return true;
}

bool XmlObject::setOwn(Vm& vm, PropName& given, const Value& value) {
    PropName name = AttributeSpelled(vm, given);
    if (name.attribute) {
        SetAttribute(vm, *this, name, value);
        return true;
    }
    if (name.index >= 0) {
        return true; // x[0] = v changes nothing on a single node
    }
    // An XML value takes the place of the first child of that name (a copy of it, or of
    // every item of a list); anything else becomes the text of that child.
    const bool primitive = !IsXml(value) || Text(value);
    auto& kids = children;
    auto first = std::find_if(kids.begin(), kids.end(),
                              [&](XmlObject* c) { return XmlNameMatches(vm, *c, name); });
    if (first != kids.end()) {
        Detach(std::stable_partition(first + 1, kids.end(),
                                     [&](XmlObject* c) { return !XmlNameMatches(vm, *c, name); }),
               kids);
    }
    const auto at = static_cast<std::size_t>(first - kids.begin());
    if (primitive) {
        if (at == kids.size()) {
            if (NameAtom(vm, name) == kAnyAtom) {
                return true;
            }
            XmlObject* element = NewXmlNode(vm, XmlKind::Element);
            element->local = NameText(vm, name);
            element->parent = this;
            kids.push_back(element);
        }
        ReplaceContent(vm, *kids[at], value);
        return true;
    }
    std::vector<XmlObject*> copies;
    for (const XmlObject* item : Items(value)) {
        copies.push_back(XmlCopy(vm, *item));
        copies.back()->parent = this;
    }
    if (at < kids.size()) {
        kids[at]->parent = nullptr;
        kids.erase(kids.begin() + static_cast<std::ptrdiff_t>(at));
    }
    kids.insert(kids.begin() + static_cast<std::ptrdiff_t>(at), copies.begin(), copies.end());
    return true;
}

bool XmlObject::deleteOwn(Vm& vm, PropName& given, bool& deleted) {
    PropName name = AttributeSpelled(vm, given);
    auto& list = name.attribute ? attributes : children;
    Detach(std::stable_partition(list.begin(), list.end(),
                                 [&](XmlObject* c) { return !XmlNameMatches(vm, *c, name); }),
           list);
    deleted = true;
    return true;
}

bool XmlObject::hasOwn(Vm& vm, PropName& name, bool& has) {
    if (name.index >= 0 && !name.attribute) {
        has = name.index == 0;
        return true;
    }
    // Not found: methods and dynamic properties are still looked up as usual.
    has = !XmlChildren(vm, Value::object(this), name)->items.empty();
    return has;
}

bool XmlListObject::getOwn(Vm& vm, PropName& name, Value& out) {
    if (MethodName(vm, name)) {
        return false;
    }
    if (name.index >= 0 && !name.attribute) {
        out = static_cast<std::uint64_t>(name.index) < items.size()
                  ? Value::object(items[name.index])
                  : Value();
        return true;
    }
    out = Value::object(XmlChildren(vm, Value::object(this), name));
    return true;
}

bool XmlListObject::setOwn(Vm& vm, PropName& name, const Value& value) {
    if (name.index >= 0 && !name.attribute) {
        if (static_cast<std::uint64_t>(name.index) < items.size()) {
            ReplaceItem(vm, *this, static_cast<std::size_t>(name.index), value);
            return true;
        }
        XmlObject* node = StoredNode(vm, value);
        if (items.size() >= vm.limits().maxArrayLength) {
            vm.limitReached("an XMLList longer than the limit");
        } else {
            if (target && !targetAttribute) {
                XmlAppend(vm, *target, Value::object(node));
            }
            items.push_back(node);
        }
        return true;
    }
    if (items.size() == 1) {
        return items[0]->setOwn(vm, name, value);
    }
    vm.throwError(ErrorKind::TypeError, 1089,
                  "Assignment to lists with more than one item is not supported.");
}

bool XmlListObject::deleteOwn(Vm& vm, PropName& name, bool& deleted) {
    if (name.index >= 0 && !name.attribute) {
        if (static_cast<std::uint64_t>(name.index) < items.size()) {
            XmlObject* node = items[name.index];
            if (XmlObject* parent = node->parent) {
                auto& list =
                    node->nodeKind == XmlKind::Attribute ? parent->attributes : parent->children;
                std::erase(list, node);
                node->parent = nullptr;
            }
            items.erase(items.begin() + name.index);
        }
        deleted = true;
        return true;
    }
    for (XmlObject* item : items) {
        item->deleteOwn(vm, name, deleted);
    }
    deleted = true;
    return true;
}

bool XmlListObject::hasOwn(Vm& vm, PropName& name, bool& has) {
    if (name.index >= 0 && !name.attribute) {
        has = static_cast<std::uint64_t>(name.index) < items.size();
        return true;
    }
    // Not found: methods and dynamic properties are still looked up as usual.
    has = !XmlChildren(vm, Value::object(this), name)->items.empty();
    return has;
}

} // namespace quillon::avm2
