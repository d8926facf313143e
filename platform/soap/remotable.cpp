/*
 * Implements case-insensitive field lookup, the exact-class check for records and the process-wide
 * type registry.
 */
#include "remotable.h"

#include "soap_xml.h"

#include <typeinfo>

using namespace platform::sysutils;

namespace platform::soap {

const FieldInfo* RecordInfo::FindField(std::string_view local) const {
    for (const FieldInfo& f : fields)
        if (SameText(f.name, local)) return &f;
    return nullptr;
}

void RecordInfo::CheckType(const TRemotable& r) const {
    // The comparison is on the dynamic type, so a subclass of the registered class is refused too.
    if (std::type_index(typeid(r)) != type)
        throw std::logic_error("a record of another class was given where " + name + " is expected");
}

TypeRegistry& Types() {
    static TypeRegistry registry;
    return registry;
}

}  // namespace platform::soap
