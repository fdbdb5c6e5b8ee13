#include "module/Value.h"

#include <optional>

#include "module/ValueDataT.h"
#include "module/ValueDataVoid.h"

namespace Ptv::Module {

namespace {

/// What every record of a default (a list, a matrix cell, a struct member,
/// a scalar) is counted as against `Value::maxDefaultBytes`: its handle and
/// a small record. List elements add their payload size.
constexpr std::uint64_t defaultRecordBytes = 64;
/// What one element of a list of a custom kind is counted as; its metadata
/// checks its own payload size when it makes the list.
constexpr std::uint64_t defaultCustomElementBytes = 8;

std::optional<std::uint64_t> defaultProduct(std::uint64_t a, std::uint64_t b)
{
    std::uint64_t product = 0;
    if (__builtin_mul_overflow(a, b, &product))
        return std::nullopt;
    return product;
}

std::optional<std::uint64_t> defaultSum(std::optional<std::uint64_t> a, std::optional<std::uint64_t> b)
{
    std::uint64_t sum = 0;
    if (!a || !b || __builtin_add_overflow(*a, *b, &sum))
        return std::nullopt;
    return sum;
}

/// The payload size of one element of a default list of the element type;
/// 0 for element kinds whose lists have no default.
std::uint64_t defaultListElementBytes(const Type& element)
{
    if (element.getKind() == Type::KindCustom)
        return defaultCustomElementBytes;
    return visitPayloadType(
        element.getKind(),
        []<typename T>() -> std::uint64_t {
            if constexpr (std::is_same_v<T, Enum> || std::is_same_v<T, Struct> || std::is_same_v<T, Matrix>)
                return 0;
            else
                return sizeof(T);
        },
        std::uint64_t(0));
}

/// The bytes that `copies` defaults of the type take, everything nested in
/// them counted: each matrix cell is a copy of the element's default,
/// struct members are shared between copies. None when the count overflows
/// or the type nests deeper than a type text may.
std::optional<std::uint64_t> defaultBytesOf(const Type& type, std::uint64_t copies, int depth)
{
    if (depth > Type::maxTextDepth)
        return std::nullopt;
    const std::optional<std::uint64_t> records = defaultProduct(copies, defaultRecordBytes);
    switch (type.getKind()) {
    case Type::KindEmpty:
        return 0;
    case Type::KindList: {
        const std::uint64_t elementBytes = defaultListElementBytes(type.getListElementType());
        const std::optional<std::uint64_t> elements = defaultProduct(type.getListSize(), elementBytes);
        const std::optional<std::uint64_t> one = defaultSum(elements, defaultRecordBytes);
        return one ? defaultProduct(copies, *one) : std::nullopt;
    }
    case Type::KindMatrix: {
        const std::shared_ptr<MatrixDesc> desc = type.getMatrixDesc();
        if (!desc)
            return records;
        const std::optional<std::uint64_t> cells = Matrix::cellCount(*desc);
        const std::optional<std::uint64_t> cellCopies = cells ? defaultProduct(copies, *cells) : std::nullopt;
        if (!cellCopies)
            return std::nullopt;
        return defaultSum(records, defaultBytesOf(desc->element, *cellCopies, depth + 1));
    }
    case Type::KindStruct: {
        std::optional<std::uint64_t> total = records;
        const std::shared_ptr<StructDesc> desc = type.getStructDesc();
        if (!desc)
            return total;
        // Copies of a struct share their member records, and a member with
        // a declared default holds that very object: each member without
        // one is made once.
        for (const auto& member : desc->getMembers()) {
            if (!member->defaultValue && !member->type.isEmpty())
                total = defaultSum(total, defaultBytesOf(member->type, 1, depth + 1));
            if (!total)
                return std::nullopt;
        }
        return total;
    }
    default:
        return records;
    }
}

} // namespace

std::optional<std::uint64_t> Value::defaultBytes(const Type& type, std::uint64_t copies)
{
    return defaultBytesOf(type, copies, 0);
}

bool Value::defaultFits(const Type& type, std::uint64_t copies)
{
    const std::optional<std::uint64_t> bytes = defaultBytes(type, copies);
    return bytes && *bytes <= maxDefaultBytes;
}

namespace {

template <typename T>
std::unique_ptr<Value::Data> valueDefaultRecord(Type type, T payload)
{
    return std::make_unique<Value::DataT<T>>(std::move(type), std::move(payload));
}


std::unique_ptr<Value::Data> valueDefaultListOf(const Type& listType)
{
    const Type element = listType.getListElementType();
    if (element.getKind() == Type::KindCustom)
        return element.createDefaultList(listType).release();
    // Lists of void and of lists have no record; lists of enums, structs
    // and matrices have no default.
    return visitPayloadType(
        element.getKind(),
        [&]<typename T>() -> std::unique_ptr<Value::Data> {
            if constexpr (std::is_same_v<T, Enum> || std::is_same_v<T, Struct> || std::is_same_v<T, Matrix>)
                return nullptr;
            else
                return Value::makeListData(listType, T());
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
    // The whole default, with what is nested in it, is counted before any
    // of it is made.
    if (!defaultFits(type))
        return nullptr;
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
        if (!desc)
            return nullptr;
        Matrix payload(desc);
        return valueDefaultRecord(std::move(type), std::move(payload));
    }
    case Type::KindCustom:
        return type.createDefault().release();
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
