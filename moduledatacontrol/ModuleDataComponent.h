#pragma once

#include <memory>
#include <string>

#include "module/Type.h"
#include "mvxdatacontrol/content/DataComponent.h"

namespace Ptv::Module {
class GraphDefinition;
}

namespace Zel::ModuleDataControl {

/// The data component of module graphs (`Zel::MDLData::Content::MDLGraph`
/// and their nodes): object URLs of graphs and nodes, graph uids, file URLs
/// of graphs ("<package file>/<graph uid>"), empty copies, and type names
/// resolved in the modules of its graph definition. Making controllers is
/// left to the concrete family (the MDL data component).
class ModuleDataComponent : public Ptv::MVXDataControl::DataComponent
{
public:
    /// Query keys and values of module object URLs.
    static const QString typeParam;
    static const QString nodeType;
    static const QString nodeUidParam;
    static const QString guiObjectType;
    static const QString guiObjectUidParam;

    /// `graphDefinition` may be empty: type names then resolve to nothing.
    explicit ModuleDataComponent(std::shared_ptr<const Ptv::Module::GraphDefinition> graphDefinition);
    ~ModuleDataComponent() override;

    bool isGraph(const ObjectBox& box) override;
    /// The object URL of a graph, or of a node with "typeParam" and
    /// "MDLNodeUidParam" set; `recognised` is false for other objects.
    QString buildUrl(const ObjectBox& box, bool* recognised) override;
    /// The node or GUI object the URL's query names in the graph; else the
    /// graph itself when it is a custom MDL graph (or has no kind); else null.
    Ptv::Data::BaseObject* parseUrl(const ObjectBox& root, const QString& url) override;
    ObjectBox findItem(Ptv::Data::BaseObject* item, quint32 uid) override;
    quint32 getUid(const ObjectBox& box) override;
    /// The graph of a "<package file>/<graph uid>" URL; failures are warnings
    /// under "MDLData".
    ObjectBox getBoxFromQUrl(const QUrl& url) override;
    /// The "<package file>/<graph uid>" URL of a graph; failures are warnings
    /// under "MDLData".
    QUrl getQUrlFromBox(const ObjectBox& box) override;
    Ptv::Data::BaseObject* createEmptyObject(const ObjectBox& box) override;

    /// The named type of the first live module of the graph definition's
    /// module manager that has the name; the empty type otherwise.
    Ptv::Module::Type getTypeFromString(const std::string& name) const;

private:
    std::shared_ptr<const Ptv::Module::GraphDefinition> m_graphDefinition;
};

} // namespace Zel::ModuleDataControl
