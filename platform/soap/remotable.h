// Remotable records and the registry of the types that travel in SOAP messages.
// A record declares its fields once, in wire order, so one writer and one reader serve all.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <vector>

namespace platform::soap {

// Base of every record that travels in a SOAP message.
class TRemotable {
public:
    virtual ~TRemotable() = default;
};

enum class SoapKind { None, String, Int, Bool, Enum, Record, Array };

struct EnumInfo {
    std::string name;
    std::string ns;
    std::vector<std::string> names;  // value i is names[i]
};

struct RecordInfo;

struct ArrayInfo {
    std::string name;
    std::string ns;
    const RecordInfo* element = nullptr;
};

// One field of a record, with the accessors of its kind set and the others empty.
struct FieldInfo {
    std::string name;
    SoapKind kind = SoapKind::None;
    const EnumInfo* enumType = nullptr;
    const RecordInfo* recordType = nullptr;  // the record, or the array's element
    const ArrayInfo* arrayType = nullptr;
    std::function<std::string&(TRemotable&)> text;
    std::function<int32_t&(TRemotable&)> number;
    std::function<bool&(TRemotable&)> flag;
    std::function<int(TRemotable&)> getEnum;
    std::function<void(TRemotable&, int)> setEnum;
    std::function<TRemotable*(TRemotable&)> getRecord;
    std::function<void(TRemotable&, std::unique_ptr<TRemotable>)> setRecord;
    std::function<std::vector<const TRemotable*>(TRemotable&)> items;
    std::function<void(TRemotable&, std::unique_ptr<TRemotable>)> append;
};

struct RecordInfo {
    std::string name;
    std::string ns;
    std::type_index type = typeid(void);
    std::function<std::unique_ptr<TRemotable>()> make;
    std::vector<FieldInfo> fields;

    // The field whose name equals `local` without regard to case, or null.
    const FieldInfo* FindField(std::string_view local) const;
    // Throws std::logic_error unless `r` is exactly of this record's class.
    void CheckType(const TRemotable& r) const;
};

template <class R> class RecordBuilder;

// Every enumeration, record and array type known to this process. Filled once at
// start-up and only read afterwards.
class TypeRegistry {
public:
    template <class E>
    const EnumInfo& RegisterEnum(std::string name, std::string ns, std::vector<std::string> names) {
        static_assert(std::is_enum_v<E>);
        auto info = std::make_unique<EnumInfo>(EnumInfo{std::move(name), std::move(ns), std::move(names)});
        return *Keep(enums_, enumOrder_, typeid(E), std::move(info));
    }
    template <class R> RecordBuilder<R> RegisterRecord(std::string name, std::string ns);
    // The array type whose elements are records of class R.
    template <class R> const ArrayInfo& RegisterArray(std::string name, std::string ns) {
        auto info = std::make_unique<ArrayInfo>(ArrayInfo{std::move(name), std::move(ns), &RecordOf<R>()});
        return *Keep(arrays_, arrayOrder_, typeid(R), std::move(info));
    }

    template <class E> const EnumInfo& EnumOf() const { return *Get(enums_, typeid(E)); }
    template <class R> const RecordInfo& RecordOf() const { return *Get(records_, typeid(R)); }
    template <class R> const ArrayInfo& ArrayOf() const { return *Get(arrays_, typeid(R)); }

    // In order of registration, for the WSDL writer.
    const std::vector<const EnumInfo*>& Enums() const { return enumOrder_; }
    const std::vector<const RecordInfo*>& Records() const { return recordOrder_; }
    const std::vector<const ArrayInfo*>& Arrays() const { return arrayOrder_; }

private:
    template <class T>
    T* Keep(std::map<std::type_index, std::unique_ptr<T>>& map, std::vector<const T*>& order,
            std::type_index type, std::unique_ptr<T> info) {
        if (map.count(type))
            throw std::logic_error("SOAP type " + info->name + " is registered twice");
        T* kept = info.get();
        map.emplace(type, std::move(info));
        order.push_back(kept);
        return kept;
    }
    template <class T>
    static const T* Get(const std::map<std::type_index, std::unique_ptr<T>>& map, std::type_index type) {
        auto it = map.find(type);
        if (it == map.end())
            throw std::logic_error(std::string("SOAP type not registered: ") + type.name());
        return it->second.get();
    }

    std::map<std::type_index, std::unique_ptr<EnumInfo>> enums_;
    std::map<std::type_index, std::unique_ptr<RecordInfo>> records_;
    std::map<std::type_index, std::unique_ptr<ArrayInfo>> arrays_;
    std::vector<const EnumInfo*> enumOrder_;
    std::vector<const RecordInfo*> recordOrder_;
    std::vector<const ArrayInfo*> arrayOrder_;
};

// The process's one type registry.
TypeRegistry& Types();

// Declares the fields of record class R in wire order, by member pointer:
//   Types().RegisterRecord<TLogInResult>("TLogInResult", "urn:X")
//       .Field("SessionID", &TLogInResult::SessionID).Field("Success", &TLogInResult::Success);
// Nested records, enumerations and arrays must be registered before the records using them.
template <class R> class RecordBuilder {
public:
    RecordBuilder(RecordInfo& info, const TypeRegistry& types) : info_(info), types_(types) {}

    RecordBuilder& Field(std::string name, std::string R::*m) {
        FieldInfo& f = Add(std::move(name), SoapKind::String);
        f.text = [m](TRemotable& r) -> std::string& { return Self(r).*m; };
        return *this;
    }
    RecordBuilder& Field(std::string name, int32_t R::*m) {
        FieldInfo& f = Add(std::move(name), SoapKind::Int);
        f.number = [m](TRemotable& r) -> int32_t& { return Self(r).*m; };
        return *this;
    }
    RecordBuilder& Field(std::string name, bool R::*m) {
        FieldInfo& f = Add(std::move(name), SoapKind::Bool);
        f.flag = [m](TRemotable& r) -> bool& { return Self(r).*m; };
        return *this;
    }
    template <class E>
        requires std::is_enum_v<E>
    RecordBuilder& Field(std::string name, E R::*m) {
        FieldInfo& f = Add(std::move(name), SoapKind::Enum);
        f.enumType = &types_.EnumOf<E>();
        f.getEnum = [m](TRemotable& r) { return static_cast<int>(Self(r).*m); };
        f.setEnum = [m](TRemotable& r, int v) { Self(r).*m = static_cast<E>(v); };
        return *this;
    }
    template <class T> RecordBuilder& Field(std::string name, std::unique_ptr<T> R::*m) {
        FieldInfo& f = Add(std::move(name), SoapKind::Record);
        f.recordType = &types_.RecordOf<T>();
        f.getRecord = [m](TRemotable& r) -> TRemotable* { return (Self(r).*m).get(); };
        f.setRecord = [m](TRemotable& r, std::unique_ptr<TRemotable> v) {
            (Self(r).*m).reset(static_cast<T*>(v.release()));
        };
        return *this;
    }
    template <class T> RecordBuilder& Field(std::string name, std::vector<std::unique_ptr<T>> R::*m) {
        FieldInfo& f = Add(std::move(name), SoapKind::Array);
        f.arrayType = &types_.ArrayOf<T>();
        f.recordType = f.arrayType->element;
        f.items = [m](TRemotable& r) {
            std::vector<const TRemotable*> out;
            for (auto& item : Self(r).*m)
                if (item) out.push_back(item.get());
            return out;
        };
        f.append = [m](TRemotable& r, std::unique_ptr<TRemotable> v) {
            (Self(r).*m).emplace_back(static_cast<T*>(v.release()));
        };
        return *this;
    }

private:
    static R& Self(TRemotable& r) { return static_cast<R&>(r); }
    FieldInfo& Add(std::string name, SoapKind kind) {
        info_.fields.push_back(FieldInfo{});
        info_.fields.back().name = std::move(name);
        info_.fields.back().kind = kind;
        return info_.fields.back();
    }

    RecordInfo& info_;
    const TypeRegistry& types_;
};

template <class R> RecordBuilder<R> TypeRegistry::RegisterRecord(std::string name, std::string ns) {
    static_assert(std::is_base_of_v<TRemotable, R>);
    auto info = std::make_unique<RecordInfo>();
    info->name = std::move(name);
    info->ns = std::move(ns);
    info->type = typeid(R);
    info->make = [] { return std::unique_ptr<TRemotable>(new R()); };
    return RecordBuilder<R>(*Keep(records_, recordOrder_, typeid(R), std::move(info)), *this);
}

}  // namespace platform::soap
