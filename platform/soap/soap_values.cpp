/*
 * Implements the SoapValue kinds: constructors that set the kind and one payload field, and typed
 * accessors that throw std::logic_error when asked for another kind. It also carries the record
 * ownership rules. owned_ is set only by the unique_ptr constructor, and target_ only by InOut.
 * Borrowed records copy freely, but owned ones refuse to be copied.
 */
#include "soap_values.h"

namespace platform::soap {

SoapValue::SoapValue(std::unique_ptr<TRemotable> r)
    : kind_(SoapKind::Record), record_(r.get()), owned_(std::move(r)) {}

SoapValue::SoapValue(const SoapValue& other)
    : kind_(other.kind_), text_(other.text_), number_(other.number_), flag_(other.flag_),
      record_(other.record_), target_(other.target_) {
    // The fields are copied first, then the copy is refused, so a value that owns its record never
    // gains a second holder.
    if (other.owned_) throw std::logic_error("a SOAP value that owns its record cannot be copied");
}

SoapValue& SoapValue::operator=(const SoapValue& other) {
    // Building a temporary copy and moving it in reuses the copy constructor's ownership check; if
    // that throws, *this is left unchanged.
    if (this != &other) *this = SoapValue(other);
    return *this;
}

SoapValue SoapValue::InOut(TRemotable* r) {
    // The const-pointer constructor sets the kind and record_; target_ then marks the same record
    // for refilling from an answer.
    SoapValue v(static_cast<const TRemotable*>(r));
    v.target_ = r;
    return v;
}

SoapValue SoapValue::EnumValue(int value) {
    SoapValue v;
    v.kind_ = SoapKind::Enum;
    v.number_ = value;
    return v;
}

const char* KindName(SoapKind kind) {
    switch (kind) {
    case SoapKind::None: return "nothing";
    case SoapKind::String: return "a string";
    case SoapKind::Int: return "an int";
    case SoapKind::Bool: return "a bool";
    case SoapKind::Enum: return "an enumeration";
    case SoapKind::Record: return "a record";
    case SoapKind::Array: return "an array";
    }
    // Reached only for a kind value outside the listed enumerators.
    return "?";
}

void SoapValue::Expect(SoapKind kind) const {
    if (kind_ != kind)
        throw std::logic_error(std::string("SOAP value is ") + KindName(kind_) + ", not " + KindName(kind));
}

const std::string& SoapValue::String() const { Expect(SoapKind::String); return text_; }
int32_t SoapValue::Int() const { Expect(SoapKind::Int); return number_; }
bool SoapValue::Bool() const { Expect(SoapKind::Bool); return flag_; }
int SoapValue::Enum() const { Expect(SoapKind::Enum); return number_; }
const TRemotable* SoapValue::Record() const { Expect(SoapKind::Record); return record_; }

TRemotable* SoapValue::MutableRecord() {
    Expect(SoapKind::Record);
    // A borrowed read-only record gives null here, even though Record() returns it.
    if (owned_) return owned_.get();
    return target_;
}

}  // namespace platform::soap
