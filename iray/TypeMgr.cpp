#include "iray/TypeMgr.h"

#include "iray/MDLNames.h"
#include "iray/MDLTypeArray.h"
#include "iray/modules/MDLModule.h"
#include "iray/modules/MDLModuleMgr.h"
#include "iray/runtime/Context.h"
#include "iray/runtime/LogMgr.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>

namespace Ptv::IRay {

namespace {

/// The loaded module a name belongs to, empty when none.
MDLModule::SPtr moduleOfName(Context& context, const std::string& name)
{
    const MDLPath moduleName = getModuleDatabaseName(name);
    if (moduleName.empty())
        return nullptr;
    const auto modules = context.getMDLModuleMgr().lock();
    return modules ? modules->getModule(moduleName.str()) : nullptr;
}

/// The values the default of an array of `size` elements of the type
/// holds, nested sized arrays counted through. An empty array is one value
/// still: a million empty arrays are a million values.
std::int64_t nestedValueCount(std::int64_t size, const Type::SPtr& type)
{
    std::int64_t count = std::max<std::int64_t>(size, 1);
    for (auto array = std::dynamic_pointer_cast<MDLTypeArray>(type); array && count <= MaxArrayTypeSize;
         array = std::dynamic_pointer_cast<MDLTypeArray>(array->getElementType(0)))
        count *= std::max<std::int64_t>(array->getArraySize(), 1);
    return count;
}

} // namespace

TypeMgr::TypeMgr(Context* context) : m_context(context)
{
}

TypeMgr::~TypeMgr() = default;

Type::SPtr TypeMgr::getType(const std::string& name) const
{
    if (name.empty() || !m_context)
        return nullptr;
    if (const auto module = moduleOfName(*m_context, name)) {
        if (Type::SPtr type = module->getType(name))
            return type;
    }
    if (Type::SPtr type = getArrayType(*m_context, name))
        return type;
    if (const auto& log = m_context->getLogMgr())
        logError(*log, "Type not found '" + name + "'");
    return nullptr;
}

Type::SPtr TypeMgr::registerType(const Type::SPtr& type) const
{
    if (!type || !m_context)
        return nullptr;
    const auto module = moduleOfName(*m_context, type->getName().str());
    if (!module)
        return nullptr;
    module->addType(type); // keeps a type already held under the name
    return type;
}

Type::SPtr getArrayType(Context& context, const std::string& name)
{
    if (name.empty() || name.back() != ']')
        return nullptr;
    const std::size_t open = name.rfind('[');
    if (open == std::string::npos)
        return nullptr;
    // Each bracket is one more level of look-up: a name cannot nest
    // without bound.
    if (static_cast<std::size_t>(std::count(name.begin(), name.end(), '[')) > MaxArrayTypeNesting)
        return nullptr;
    const std::size_t close = name.find(']', open);
    const std::string elementName = name.substr(0, open);
    const std::string sizeText = name.substr(open + 1, close - open - 1);
    const auto types = context.getTypeMgr().lock();
    const Type::SPtr element = types ? types->getType(toMDLDatabaseName(elementName)) : nullptr;
    if (!element)
        return nullptr;
    const char* start = sizeText.c_str();
    char* end = nullptr;
    errno = 0;
    const long long size = std::strtoll(start, &end, 10);
    if (sizeText.empty() || end == start)
        return MDLTypeArray::create(element);
    // Sizes come from the name as written: what cannot be an array's size
    // is refused rather than allocated.
    if (errno == ERANGE || size < 0 || size > MaxArrayTypeSize
        || nestedValueCount(size, element) > MaxArrayTypeSize)
        return nullptr;
    return MDLTypeArray::create(element, static_cast<std::int32_t>(size));
}

bool setDataFromString(const Data::SPtr& data, const std::string& text)
{
    if (!data || text.empty())
        return false;
    return data->fromString(text);
}

std::string getDataString(const Data::SPtr& data)
{
    return data ? data->toString() : std::string();
}

Context* TypeMgr::getContext() const
{
    return m_context;
}

} // namespace Ptv::IRay
