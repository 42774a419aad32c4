#include "player/engine/script/avm2/Globals.h"

#include "player/engine/script/avm2/Interpreter.h"
#include "player/engine/script/avm2/Properties.h"
#include "player/engine/script/avm2/VectorObject.h"
#include "player/engine/script/avm2/Vm.h"

namespace quillon::avm2 {
namespace {

bool Defines(Vm& vm, Object* scope, PropName& name, bool isWith) {
    if (isWith) {
        return HasProperty(vm, Value::object(scope), name);
    }
    if (FindBinding(scope->traits, name)) {
        return true;
    }
    return name.hasPublic && scope->dyn && scope->dyn->find(NameAtom(vm, name));
}

PropName NameOf(const Name& name) {
    PropName p;
    p.atom = name.atom;
    p.set = &name.ns;
    p.hasPublic = name.hasPublic;
    return p;
}

} // namespace

Object* FindGlobalFor(Vm& vm, const PropName& name) {
    if (FindBinding(vm.builtins->traits, name)) {
        return vm.builtins;
    }
    for (const auto& unit : vm.units) {
        for (std::size_t i = 0; i < unit->scripts.size(); ++i) {
            ScriptState& script = unit->scripts[i];
            if (script.global && FindBinding(script.global->traits, name)) {
                if (!script.started) {
                    vm.runScript(*unit, i);
                }
                return script.global;
            }
        }
    }
    return nullptr;
}

namespace {
// Type names nest (Vector.<Vector.<int>>) this deep at most; a damaged file may make
// one its own parameter.
constexpr int kMaxTypeNesting = 16;
} // namespace

ClassObject* DefinedClass(Vm& vm, const Name& name, int nesting) {
    if (name.typeBase) {
        if (nesting >= kMaxTypeNesting) {
            return nullptr;
        }
        // Vector.<T> once T is defined; a type application of anything else is no class,
        // and Vector.<*> takes a vector of any type: both are left unchecked.
        if (name.typeParams.size() != 1 || name.typeParams[0]->atom == kAnyAtom) {
            return nullptr;
        }
        ClassObject* base = DefinedClass(vm, *name.typeBase, nesting + 1);
        ClassObject* t = base && base->name == "__AS3__.vec.Vector"
                             ? DefinedClass(vm, *name.typeParams[0], nesting + 1)
                             : nullptr;
        if (!t) {
            return nullptr;
        }
        const Value type = Value::object(t);
        const Value cls = ApplyType(vm, Value::object(base), std::span<const Value>(&type, 1));
        return static_cast<ClassObject*>(cls.asObject());
    }
    const PropName p = NameOf(name);
    Object* holder = FindBinding(vm.builtins->traits, p) ? vm.builtins : nullptr;
    for (std::size_t u = 0; u < vm.units.size() && !holder; ++u) {
        for (const ScriptState& script : vm.units[u]->scripts) {
            if (script.global && script.started && FindBinding(script.global->traits, p)) {
                holder = script.global;
                break;
            }
        }
    }
    const Value v = holder ? GetProperty(vm, Value::object(holder), p) : Value();
    return v.isObject() && v.asObject()->kind == ObjectKind::Class
               ? static_cast<ClassObject*>(v.asObject())
               : nullptr;
}

namespace {
Value FindDefinitionAt(Vm& vm, const Name& name, int nesting) {
    if (name.typeBase) {
        if (nesting >= kMaxTypeNesting) {
            vm.throwError(ErrorKind::TypeError, 1127,
                          "Type application attempted on a non-parameterized type.");
        }
        std::vector<Value> params;
        for (const Name* param : name.typeParams) {
            params.push_back(param->atom == kAnyAtom ? Value::null()
                                                     : FindDefinitionAt(vm, *param, nesting + 1));
        }
        return ApplyType(vm, FindDefinitionAt(vm, *name.typeBase, nesting + 1), params);
    }
    PropName p = NameOf(name);
    Object* global = FindGlobalFor(vm, p);
    return global ? GetProperty(vm, Value::object(global), p) : Value();
}
} // namespace

Value FindDefinition(Vm& vm, const Name& name) {
    return FindDefinitionAt(vm, name, 0);
}

Value FindProperty(Frame& f, PropName& name, bool strict) {
    Vm& vm = f.vm;
    // The outermost scope is the script's global object. Its own traits come first, then
    // the definitions of every script, and only then what was stored on it at run time,
    // so a global variable named "int" cannot hide the class int.
    const bool outerHoldsGlobal = f.outer && !f.outer->entries.empty();
    const ScopeEntry* bottom = outerHoldsGlobal ? &f.outer->entries.front()
                               : f.scopeTop > 0 ? &f.scopes[0]
                                                : nullptr;
    Object* global = bottom && bottom->value.isObject() ? bottom->value.asObject() : nullptr;
    const auto defines = [&](const ScopeEntry& e) {
        if (!e.value.isObject()) {
            return false;
        }
        if (e.value.asObject() == global && !e.isWith) {
            return FindBinding(e.value.asObject()->traits, name) != nullptr;
        }
        return Defines(vm, e.value.asObject(), name, e.isWith);
    };
    for (int i = f.scopeTop - 1; i >= 0; --i) {
        if (defines(f.scopes[i])) {
            return f.scopes[i].value;
        }
    }
    if (f.outer) {
        const auto& entries = f.outer->entries;
        for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
            if (defines(*it)) {
                return it->value;
            }
        }
    }
    if (Object* definer = FindGlobalFor(vm, name)) {
        return Value::object(definer);
    }
    if (global && !bottom->isWith && Defines(vm, global, name, false)) {
        return bottom->value;
    }
    if (strict) {
        vm.throwError(ErrorKind::ReferenceError, 1065,
                      "Variable " + NameText(vm, name) + " is not defined.");
    }
    return bottom ? bottom->value : Value::object(vm.builtins);
}

} // namespace quillon::avm2
