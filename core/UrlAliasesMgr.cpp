/*
 * Creates the alias table and file-path rule at construction, so both getters return non-null
 * pointers.
 */
#include "core/UrlAliasesMgr.h"

#include "core/FilePathMgr.h"
#include "core/UrlAliases.h"

namespace Ptv::Core {

UrlAliasesMgr::UrlAliasesMgr()
    : aliases(std::make_shared<UrlAliases>())
    , filePathMgr(std::make_shared<FilePathMgr>())
{
}

UrlAliasesMgr::~UrlAliasesMgr() = default;

} // namespace Ptv::Core
