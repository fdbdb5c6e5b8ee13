#pragma once

#include <cstdint>
#include <memory>

#include <boost/signals2/connection.hpp>
#include "core/LazySignal.h"
#include "core/LifeMark.h"
#include <boost/signals2/trackable.hpp>

#include <QSharedPointer>
#include <QString>

#include "data/DataPointerBox.h"
#include "data/ListenerBridge.h"

namespace Ptv::MVXData::Content {
class Function;
}

namespace Ptv::MVXDataControl {

class AttributesController;
class FuncGraphController;

/// Controller of a package function: its texts, value type and uid, an
/// undoable rename, the controller of its function graph and of its
/// attributes, and one signal for every change of its graph. One shared
/// controller per function at a time, handed out by the function's
/// `FunctionListener`.
class FunctionController : public boost::signals2::trackable
{
public:
    using FunctionBox = Ptv::Data::DataPointerBox<Ptv::MVXData::Content::Function>;

    explicit FunctionController(const FunctionBox& function);
    virtual ~FunctionController();
    FunctionController(const FunctionController&) = delete;
    FunctionController& operator=(const FunctionController&) = delete;

    /// The function's controller (its listener attached on first use); null
    /// for an empty box.
    static QSharedPointer<FunctionController> fromFunctionBox(const FunctionBox& function);

    const FunctionBox& getFunction() const { return m_function; }
    QString getIdentifier() const;
    QString getLabel() const;
    QString getDescription() const;
    unsigned int getType() const;
    std::uint32_t getUid() const;
    /// The controller of the function's graph; null when its value holds
    /// no function graph.
    FuncGraphController* getGraphController() const;
    AttributesController* getAttributesController() const { return m_attributes.get(); }
    /// "Set Group Identifier": the text made a valid identifier, unique
    /// among the function's siblings; recorded even when it does not change.
    void setIdentifier(const QString& identifier);

    /// Follows the graph the function's value holds now (its
    /// `graphChanged` becomes `changed`).
    void connectToGraph();

    Ptv::Core::LazySignal<void()> changed;

private:
    void emitChanged();

    FunctionBox m_function;
    std::unique_ptr<AttributesController> m_attributes;
    Ptv::Data::ListenerBridge<5, 2> m_valueListener;
    boost::signals2::scoped_connection m_graphConnection;
    bool m_announcing = false;
    Ptv::Core::LifeMark m_life;
};

} // namespace Ptv::MVXDataControl
