#pragma once

#include <QPointer>

#include <cstdint>
#include <memory>
#include <string>

namespace Ptv::IRay {

class Context;

/// The right to remove a database element, shared by every wrapper of it
/// (the module and definition wrappers): the element is removed when the
/// last wrapper lets go, and only when it is still of the kind the wrappers
/// stand for. The context is held weakly: once it is gone, or its database
/// is, nothing is removed.
class ElementLease
{
public:
    ElementLease(Context& context, std::string name, std::int32_t kind);
    ElementLease(const ElementLease&) = delete;
    ElementLease& operator=(const ElementLease&) = delete;
    /// Removes the element in a counted transaction when it is of the kind;
    /// a module element that is not there opens no counted transaction.
    ~ElementLease();

    /// The lease of the element held by the wrappers alive now, else a new
    /// one; the context's database service keeps the register.
    static std::shared_ptr<ElementLease> acquire(Context& context, const std::string& name, std::int32_t kind);

    const std::string& getName() const { return m_name; }
    std::int32_t getKind() const { return m_kind; }

private:
    QPointer<Context> m_context;
    std::string m_name;
    std::int32_t m_kind;
};

} // namespace Ptv::IRay
