#pragma once
// Action Message Format, versions 0 and 3: what ByteArray.writeObject writes and
// readObject reads back, with the reference tables and class aliases both versions use.

#include "player/engine/script/avm2/Object.h"

#include <cstdint>
#include <span>
#include <vector>

namespace quillon::avm2 {

class Vm;

// Nesting deeper than this is refused: the reader and writer recurse.
constexpr int kAmfMaxDepth = 500;

// Appends value's encoding (version 0 or 3) to out.
void AmfWrite(Vm& vm, std::vector<std::uint8_t>& out, const Value& value, int version);
// Reads one value from bytes at pos, moving pos past it; EOFError #2030 when the data
// ends early, RangeError #2006 when it is not AMF of that version.
Value AmfRead(Vm& vm, std::span<const std::uint8_t> bytes, std::size_t& pos, int version);

} // namespace quillon::avm2
