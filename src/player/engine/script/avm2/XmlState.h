#pragma once
// What the XML classes keep per machine: their settings and the two classes.

#include "player/engine/script/avm2/Object.h"
#include "player/engine/script/avm2/XmlObject.h"

namespace quillon::avm2 {

class XmlState : public Object {
public:
    XmlSettings settings;
    // Movies of version 9 and older read text given to prependChild and
    // insertChildBefore/After as markup; newer ones keep it as text.
    bool insertsMarkup = false;
    // From version 21 a node added where it already is moves there; older movies add it
    // once more and leave it where it was.
    bool movesNodes = true;
    ClassObject* xml = nullptr;
    ClassObject* list = nullptr;
    ClassObject* qname = nullptr;
};

XmlState& XmlStateOf(Vm& vm);

} // namespace quillon::avm2
