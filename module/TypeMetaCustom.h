#pragma once

#include <string>
#include <vector>

#include "module/TypeMeta.h"
#include "module/ValueDataT.h"

namespace Ptv::Module {

/// Metadata of a custom kind whose values are objects of a known class T
/// (default-constructible, copyable, with ==), such as the USD asset path.
/// Every such metadata equals every other of the same T, names aside. Its
/// values have no text form: they are written as the empty text, and no
/// text reads into them.
template <typename T>
class Type::TypeMetaCustom : public Type::Meta
{
public:
    TypeMetaCustom() = default;
    explicit TypeMetaCustom(std::string name)
        : m_name(std::move(name))
    {
    }

    bool equals(const Meta& other) const override { return dynamic_cast<const TypeMetaCustom*>(&other) != nullptr; }
    std::string getName() const override { return m_name; }
    std::string getElementTypeName() const override { return std::string(); }
    std::uint64_t getDimensionCount() const override { return 0; }
    std::uint64_t getDimension(std::uint64_t) const override { return 0; }

    /// A record of `type` holding a default T.
    std::unique_ptr<Value::Data> createDefault(const Type& type) const override
    {
        return std::make_unique<Value::DataT<T>>(type, T());
    }
    /// A list record of `listType` holding `Type::getListSize` default Ts.
    std::unique_ptr<Value::Data> createDefaultList(const Type& listType) const override
    {
        const std::uint64_t count = listType.getListSize();
        if (count > Value::maxDefaultBytes / sizeof(T))
            return nullptr;
        return std::make_unique<Value::DataT<std::vector<T>>>(listType, std::vector<T>(std::size_t(count)));
    }

private:
    std::string m_name;
};

} // namespace Ptv::Module
