#pragma once

#include <string>

#include <boost/signals2/connection.hpp>

#include <QObject>
#include <QSharedPointer>

namespace Ptv::Core {
class Msg;
}

namespace Ptv::MVXDataControl {
class FuncNodeController;
}

namespace Ptv::MVXDataControl::Errors {

/// Warns on a function graph's output node when the value type it returns
/// is not one the graph may return (a parameter's function returning
/// another type than the parameter's, say): "The current output node
/// returns a value of type %1.", under its own provider key on the node.
/// Checks run from the event loop, one posted per change of the graph's
/// output node or of the node's value type. Made and owned by the function
/// node controller while validation runs (an `ErrorMgr` is registered).
class FuncNodeErrorProviderOutputNodeType : public QObject
{
    Q_OBJECT

public:
    /// The node controller outlives the provider.
    explicit FuncNodeErrorProviderOutputNodeType(FuncNodeController* node);
    ~FuncNodeErrorProviderOutputNodeType() override;
    FuncNodeErrorProviderOutputNodeType(const FuncNodeErrorProviderOutputNodeType&) = delete;
    FuncNodeErrorProviderOutputNodeType& operator=(const FuncNodeErrorProviderOutputNodeType&) = delete;

    /// "FuncNodeErrorProviderOutputNodeType".
    static const std::string& providerKey();

    /// Posts one more deferred check (nothing coalesces them; a check still
    /// posted when the provider goes is dropped).
    void scheduleCheck();
    /// The warning for the node, or null when it is not its graph's output
    /// node or its type fits.
    QSharedPointer<Ptv::Core::Msg> checkOutputNodeType() const;

private:
    void runCheck();

    FuncNodeController* m_node;
    boost::signals2::scoped_connection m_outputNodeConnection;
    boost::signals2::scoped_connection m_valueTypeConnection;
};

} // namespace Ptv::MVXDataControl::Errors
