#pragma once

#include <cstdint>

#include <QSharedPointer>
#include <QString>

namespace Ptv::Core {
class Msg;
}
namespace Ptv::Data {
class BaseObject;
class ContainerListBase;
}
namespace Ptv::MVXData::Content {
class CompFilter;
class CompInstance;
class CompNode;
class FxMapData;
class FxMapGraph;
class Graph;
class Group;
}

namespace Ptv::MVXData {

/// Base of one-pass visitors over the content tree of a package: folders,
/// compositing graphs, their nodes and implementations, and the FX-map
/// graphs and data records of filter nodes, depth first, each object's
/// hooks before anything below it. Every hook of the base does nothing; a
/// subclass overrides the ones it needs and keeps its own findings. The
/// walk keeps its position in each list on an explicit stack, so folders
/// nested to any depth cannot exhaust the call stack. Hooks may change the
/// object they are given and anything below it, but must not remove it (or
/// an object above it) from its list.
class DataVisitor
{
public:
    /// The root (normally a package) must outlive the visitor; the report
    /// may be null and is left to subclasses.
    DataVisitor(Ptv::Data::BaseObject* root, const QSharedPointer<Ptv::Core::Msg>& report);
    virtual ~DataVisitor();

    DataVisitor(const DataVisitor&) = delete;
    DataVisitor& operator=(const DataVisitor&) = delete;

    /// `beginVisit`, the walk from the root, `endVisit`.
    void visitPackage();
    /// The walk from one object of the content tree.
    void visitObject(Ptv::Data::BaseObject* object);
    /// File name of the first dependency of the root package with the uid;
    /// empty when there is none or the root is not a package.
    QString getDependencyFileName(std::uint32_t uid) const;

protected:
    virtual void beginVisit() {}
    virtual void endVisit() {}
    virtual void visitGraph(Content::Graph*) {}
    virtual void visitGroup(Content::Group*) {}
    virtual void visitCompNode(Content::CompNode*) {}
    virtual void visitCompInstance(Content::CompInstance*) {}
    virtual void visitCompFilter(Content::CompFilter*) {}
    /// The filter again, when its identifier is "fxmaps".
    virtual void visitFxMapsFilter(Content::CompFilter*) {}
    /// The filter again, when its identifier is "blend".
    virtual void visitBlendFilter(Content::CompFilter*) {}
    /// The filter again, when its identifier is "curve".
    virtual void visitCurveFilter(Content::CompFilter*) {}
    virtual void visitFxMapGraph(Content::FxMapGraph*) {}
    virtual void visitFxMapData(Content::FxMapData*) {}

    Ptv::Data::BaseObject* root() const { return m_root; }
    const QSharedPointer<Ptv::Core::Msg>& report() const { return m_report; }

private:
    /// Runs the hooks of one object; the list to walk below it, or null.
    const Ptv::Data::ContainerListBase* enter(Ptv::Data::BaseObject* object);

    Ptv::Data::BaseObject* m_root = nullptr;
    QSharedPointer<Ptv::Core::Msg> m_report;
};

} // namespace Ptv::MVXData
