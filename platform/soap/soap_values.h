// One value of a SOAP parameter or result (string, int, bool, enumeration or record),
// shared by server handlers and client calls.
#pragma once

#include "remotable.h"

#include <concepts>
#include <memory>
#include <string>

namespace platform::soap {

// Values that borrow their record copy freely (so argument lists can be braced);
// copying one that owns its record throws std::logic_error.
class SoapValue {
public:
    SoapValue() = default;  // no value
    SoapValue(const SoapValue& other);
    SoapValue& operator=(const SoapValue& other);
    SoapValue(SoapValue&&) noexcept = default;
    SoapValue& operator=(SoapValue&&) noexcept = default;
    SoapValue(std::string s) : kind_(SoapKind::String), text_(std::move(s)) {}
    SoapValue(const char* s) : SoapValue(std::string(s)) {}
    SoapValue(int32_t n) : kind_(SoapKind::Int), number_(n) {}
    template <class B>
        requires std::same_as<B, bool>
    SoapValue(B b) : kind_(SoapKind::Bool), flag_(b) {}
    template <class E>
        requires std::is_enum_v<E>
    SoapValue(E e) : kind_(SoapKind::Enum), number_(static_cast<int32_t>(e)) {}
    // A record that stays the caller's; it is only sent. Null sends no record.
    SoapValue(const TRemotable* r) : kind_(SoapKind::Record), record_(r) {}
    SoapValue(const TRemotable& r) : SoapValue(&r) {}
    // A record owned by this value.
    SoapValue(std::unique_ptr<TRemotable> r);
    template <class T>
        requires std::is_base_of_v<TRemotable, T>
    SoapValue(std::unique_ptr<T> r) : SoapValue(std::unique_ptr<TRemotable>(std::move(r))) {}
    // A record that stays the caller's and is refilled from the answer's element of
    // the same parameter name.
    static SoapValue InOut(TRemotable* r);
    static SoapValue EnumValue(int value);

    SoapKind Kind() const { return kind_; }
    const std::string& String() const;
    int32_t Int() const;
    bool Bool() const;
    int Enum() const;
    template <class E> E Enum() const { return static_cast<E>(Enum()); }
    const TRemotable* Record() const;
    // The record to refill from an answer, or null.
    TRemotable* Target() const { return target_; }
    // Hands over the owned record as class T (null when there is none).
    template <class T> std::unique_ptr<T> TakeRecord() {
        const TRemotable* r = Record();
        if (!r) return nullptr;
        if (!owned_) throw std::logic_error("this SOAP value does not own its record");
        T* typed = dynamic_cast<T*>(owned_.get());
        if (!typed) throw std::logic_error("the SOAP record is of another class than asked for");
        owned_.release();
        record_ = nullptr;
        return std::unique_ptr<T>(typed);
    }
    // The record, for a handler that changes it in place (owned or in-out only).
    TRemotable* MutableRecord();

private:
    void Expect(SoapKind kind) const;

    SoapKind kind_ = SoapKind::None;
    std::string text_;
    int32_t number_ = 0;
    bool flag_ = false;
    const TRemotable* record_ = nullptr;
    TRemotable* target_ = nullptr;
    std::unique_ptr<TRemotable> owned_;
};

const char* KindName(SoapKind kind);

}  // namespace platform::soap
