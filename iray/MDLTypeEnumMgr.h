#pragma once

#include "iray/MDLTypeEnum.h"

#include <QPointer>

#include <memory>
#include <string>

namespace Ptv::IRay {

class Context;

/// The context's access to enum types by name: the type manager's answer
/// when it is an enum type. Keeps no table; created at start.
class MDLTypeEnumMgr
{
public:
    explicit MDLTypeEnumMgr(Context* context);
    MDLTypeEnumMgr(const MDLTypeEnumMgr&) = delete;
    MDLTypeEnumMgr& operator=(const MDLTypeEnumMgr&) = delete;
    virtual ~MDLTypeEnumMgr() = default;

    /// Empty for a name without type or of another kind.
    std::shared_ptr<MDLTypeEnum> getEnumType(const std::string& name) const;

    Context* getContext() const;

private:
    QPointer<Context> m_context;
};

} // namespace Ptv::IRay
