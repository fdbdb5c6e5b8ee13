#pragma once

#include <QPointer>

#include <memory>

namespace Ptv::IRay {

class Context;
class Data;
class Type;

/// Handle on the renderer context that makes the default value of any
/// type. Copied by value (values keep one, and may outlive the context: it
/// is held weakly); made from any context pointer, also none (then failures
/// are not logged).
class DataFactory
{
public:
    explicit DataFactory(Context* context = nullptr);

    /// The default value of the type (its `createDefaultData`), empty for an
    /// empty type; a type that gives no value logs "Fail to create data from
    /// type '<name>'" at level 1.
    std::shared_ptr<Data> createData(const std::shared_ptr<Type>& type) const;

    /// The factory the context registered, else this one.
    DataFactory contextFactory() const;

    /// Null once the context is gone.
    Context* getContext() const;

private:
    QPointer<Context> m_context;
};

} // namespace Ptv::IRay
