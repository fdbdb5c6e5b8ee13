#include "iray/types/TypeMgr.h"

#include "iray/modules/MDLModule.h"
#include "iray/modules/MDLModuleMgr.h"
#include "iray/runtime/Context.h"
#include "iray/runtime/LogMgr.h"
#include "iray/types/MDLNames.h"
#include "iray/types/MDLTypeArray.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>

namespace Ptv::IRay {

TypeMgr::TypeMgr(Context* context) : m_context(context)
{
}

TypeMgr::~TypeMgr() = default;

Type::SPtr TypeMgr::getType(const std::string& name) const
{
    if (name.empty() || !m_context)
        return nullptr;
    if (const auto module = getModuleOfName(m_context, name)) {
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
    const auto module = getModuleOfName(m_context, type->getName().str());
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
    // Sizes come from the name as written: what cannot be an array's size,
    // or makes a type that holds more values (through its arrays and
    // structs alike) or nests deeper than a type may, is refused rather
    // than allocated.
    const bool deferred = sizeText.empty() || end == start;
    if (!deferred && (errno == ERANGE || size < 0 || size > MaxArrayTypeSize))
        return nullptr;
    Type::SPtr array = deferred ? MDLTypeArray::create(element)
                                : MDLTypeArray::create(element, static_cast<std::int32_t>(size));
    return isWithinTypeBounds(array) ? array : nullptr;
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
