#include "player/engine/script/avm2/DeclaredMembers.h"

#include "player/engine/script/avm2/Names.h"
#include "player/engine/script/avm2/Vm.h"

#include <algorithm>

namespace quillon::avm2 {

std::vector<std::string> DeclaredPublicMembers(Vm& vm, const Object* o,
                                               const std::function<bool(const Binding&)>& keep) {
    if (!o->traits) {
        return {};
    }
    // accessors sort after every slot, then by name
    constexpr std::uint64_t kAccessorOrder = std::uint64_t{1} << 40;
    std::vector<std::pair<std::uint64_t, std::string>> members;
    for (const auto& [key, b] : o->traits->bindings) {
        if ((key >> 32) == kPublicNs && keep(b)) {
            members.emplace_back(b.kind == Binding::Kind::Slot ? b.slot : kAccessorOrder,
                                 vm.atomText(static_cast<std::uint32_t>(key & 0xffffffffu)));
        }
    }
    std::sort(members.begin(), members.end());
    std::vector<std::string> names;
    names.reserve(members.size());
    for (auto& [order, name] : members) {
        names.push_back(std::move(name));
    }
    return names;
}

} // namespace quillon::avm2
