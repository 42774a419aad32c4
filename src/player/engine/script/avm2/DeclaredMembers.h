#pragma once
// The public members a script class declares, in the order serialisers visit them.

#include "player/engine/script/avm2/Object.h"

#include <functional>
#include <string>
#include <vector>

namespace quillon::avm2 {

class Vm;

// The names of o's public trait members that pass keep: variables in slot order, then
// accessors by name. JSON and AMF each choose which members they send.
std::vector<std::string> DeclaredPublicMembers(Vm& vm, const Object* o,
                                               const std::function<bool(const Binding&)>& keep);

} // namespace quillon::avm2
