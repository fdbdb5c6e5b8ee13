#include "module/Value.h"

#include "module/ValueDataT.h"
#include "module/ValueDataVoid.h"

namespace Ptv::Module {

namespace {

/// Whether `count` elements of `elementBytes` each stay within the budget of
/// a default value.
bool valueDefaultFits(std::uint64_t count, std::uint64_t elementBytes)
{
    return count <= Value::maxDefaultBytes / elementBytes;
}

template <typename T>
std::unique_ptr<Value::Data> valueDefaultRecord(Type type, T payload)
{
    return std::make_unique<Value::DataT<T>>(std::move(type), std::move(payload));
}

template <typename T>
std::unique_ptr<Value::Data> valueDefaultList(const Type& listType, const T& element)
{
    if (!valueDefaultFits(listType.getListSize(), sizeof(T)))
        return nullptr;
    return Value::makeListData(listType, element);
}

std::unique_ptr<Value::Data> valueDefaultListOf(const Type& listType)
{
    const Type element = listType.getListElementType();
    if (element.getKind() == Type::KindCustom)
        return element.getMeta() ? element.getMeta()->createDefaultList(listType) : nullptr;
    // Lists of void and of lists have no record; lists of enums, structs
    // and matrices have no default.
    return visitPayloadType(
        element.getKind(),
        [&]<typename T>() -> std::unique_ptr<Value::Data> {
            if constexpr (std::is_same_v<T, Enum> || std::is_same_v<T, Struct> || std::is_same_v<T, Matrix>)
                return nullptr;
            else
                return valueDefaultList(listType, T());
        },
        std::unique_ptr<Value::Data>());
}

} // namespace

template <typename T>
std::unique_ptr<Value::Data> Value::makeListData(const Type& listType, const T& element)
{
    const std::size_t count = std::size_t(listType.getListSize());
    if constexpr (std::is_same_v<T, bool>) {
        return std::make_unique<DataT<std::vector<bool>>>(listType, BitList(count, element));
    } else {
        return std::make_unique<DataT<std::vector<T>>>(listType, std::vector<T>(count, element));
    }
}

#define PTV_MODULE_LIST_DATA(...)                                                                                  \
    template std::unique_ptr<Value::Data> Value::makeListData(const Type&, const __VA_ARGS__&);
PTV_MODULE_LIST_DATA(bool)
PTV_MODULE_LIST_DATA(std::array<bool, 2>)
PTV_MODULE_LIST_DATA(std::array<bool, 3>)
PTV_MODULE_LIST_DATA(std::array<bool, 4>)
PTV_MODULE_LIST_DATA(int)
PTV_MODULE_LIST_DATA(std::array<int, 2>)
PTV_MODULE_LIST_DATA(std::array<int, 3>)
PTV_MODULE_LIST_DATA(std::array<int, 4>)
PTV_MODULE_LIST_DATA(unsigned int)
PTV_MODULE_LIST_DATA(std::array<unsigned int, 2>)
PTV_MODULE_LIST_DATA(std::array<unsigned int, 3>)
PTV_MODULE_LIST_DATA(std::array<unsigned int, 4>)
PTV_MODULE_LIST_DATA(float)
PTV_MODULE_LIST_DATA(std::array<float, 2>)
PTV_MODULE_LIST_DATA(std::array<float, 3>)
PTV_MODULE_LIST_DATA(std::array<float, 4>)
PTV_MODULE_LIST_DATA(double)
PTV_MODULE_LIST_DATA(std::array<double, 2>)
PTV_MODULE_LIST_DATA(std::array<double, 3>)
PTV_MODULE_LIST_DATA(std::array<double, 4>)
PTV_MODULE_LIST_DATA(ColorRGB)
PTV_MODULE_LIST_DATA(ColorRGBA)
PTV_MODULE_LIST_DATA(SpotColor)
PTV_MODULE_LIST_DATA(Matrix3f)
PTV_MODULE_LIST_DATA(Matrix4f)
PTV_MODULE_LIST_DATA(Matrix4d)
PTV_MODULE_LIST_DATA(Transform)
PTV_MODULE_LIST_DATA(std::string)
PTV_MODULE_LIST_DATA(std::shared_ptr<Plugin>)
PTV_MODULE_LIST_DATA(Value)
#undef PTV_MODULE_LIST_DATA

std::unique_ptr<Value::Data> Value::makeDefaultData(Type type)
{
    switch (type.getKind()) {
    case Type::KindVoid:
        return std::make_unique<DataVoid>();
    case Type::KindList:
        return valueDefaultListOf(type);
    case Type::KindEnum: {
        Enum payload(type.getEnumDesc());
        return valueDefaultRecord(std::move(type), std::move(payload));
    }
    case Type::KindStruct: {
        Struct payload(type.getStructDesc());
        return valueDefaultRecord(std::move(type), std::move(payload));
    }
    case Type::KindMatrix: {
        const std::shared_ptr<MatrixDesc> desc = type.getMatrixDesc();
        if (!desc || !Matrix::fitsDefault(*desc))
            return nullptr;
        Matrix payload(desc);
        return valueDefaultRecord(std::move(type), std::move(payload));
    }
    case Type::KindCustom: {
        const std::shared_ptr<const Type::Meta> meta = type.getMeta();
        return meta ? meta->createDefault(type) : nullptr;
    }
    case Type::KindEmpty:
        return nullptr;
    default:
        // The base kinds and "Plugin": zero, false, empty, identity
        // matrices, opaque black, no plug-in.
        return visitPayloadType(
            type.getKind(),
            [&]<typename T>() -> std::unique_ptr<Data> {
                if constexpr (payloadKind<T> != 0 || std::is_same_v<T, std::shared_ptr<Plugin>>)
                    return valueDefaultRecord(std::move(type), T());
                else
                    return nullptr;
            },
            std::unique_ptr<Data>());
    }
}

Value Value::createDefault(Type type)
{
    return Value(makeDefaultData(std::move(type)));
}

} // namespace Ptv::Module
