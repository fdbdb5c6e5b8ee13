/*
 * Walks a package tree depth first and calls a visit hook for each kind of object it recognises.
 * visitPackage brackets the walk, visitObject drives it with an explicit stack, and enter calls
 * the hooks for one object and returns the list to descend into. A parent's hooks therefore run
 * before those of its children.
 */
#include "mvxdata/content/DataVisitor.h"

#include <vector>

#include "core/Msg.h"
#include "mvxdata/content/Graph.h"
#include "mvxdata/content/Group.h"
#include "mvxdata/content/Package.h"

namespace Ptv::MVXData {

using namespace Ptv::MVXData::Content;

DataVisitor::DataVisitor(Ptv::Data::BaseObject* root, const QSharedPointer<Ptv::Core::Msg>& report)
    : m_root(root)
    , m_report(report)
{
}

DataVisitor::~DataVisitor() = default;

// A null root still gets beginVisit and endVisit, with nothing between them.
void DataVisitor::visitPackage()
{
    beginVisit();
    if (m_root)
        visitObject(m_root);
    endVisit();
}

// Null means there is nothing below to walk, which also covers a null object, since each cast then
// fails.
const Ptv::Data::ContainerListBase* DataVisitor::enter(Ptv::Data::BaseObject* object)
{
    if (auto* package = dynamic_cast<Package*>(object))
        return &package->content;
    if (auto* graph = dynamic_cast<Graph*>(object)) {
        visitGraph(graph);
        return &graph->compNodes;
    }
    if (auto* group = dynamic_cast<Group*>(object)) {
        visitGroup(group);
        return &group->content;
    }
    if (auto* node = dynamic_cast<CompNode*>(object)) {
        visitCompNode(node);
        BaseObject* implementation = node->compImplementation.child();
        if (auto* instance = dynamic_cast<CompInstance*>(implementation)) {
            visitCompInstance(instance);
            // The instanced graph is known only by its path and is not entered from here.
            return nullptr;
        }
        if (auto* filter = dynamic_cast<CompFilter*>(implementation)) {
            visitCompFilter(filter);
            const std::string& identifier = filter->filter.value();
            // The general filter hook has already run, so these three kinds get a second, specific
            // call.
            if (identifier == "fxmaps")
                visitFxMapsFilter(filter);
            else if (identifier == "blend")
                visitBlendFilter(filter);
            else if (identifier == "curve")
                visitCurveFilter(filter);
            return &filter->paramsGraphs;
        }
        return nullptr;
    }
    if (auto* fxMap = dynamic_cast<FxMapGraph*>(object)) {
        visitFxMapGraph(fxMap);
        return &fxMap->paramsGraphDatas;
    }
    if (auto* data = dynamic_cast<FxMapData*>(object))
        visitFxMapData(data);
    return nullptr;
}

void DataVisitor::visitObject(Ptv::Data::BaseObject* object)
{
    if (!object)
        return;
    // One frame per list on the way down: the list and the element being
    // walked. The next element is read only once the walk below the
    // current one has finished, so hooks may add elements after it.
    struct Frame
    {
        // Points into the live model, so hooks must not destroy a list that is still being walked.
        const Ptv::Data::ContainerListBase* list;
        Ptv::Data::ContainerListBase::const_iterator position;
        bool walked;
    };
    std::vector<Frame> stack;
    if (const auto* list = enter(object))
        stack.push_back({list, list->begin(), false});
    while (!stack.empty()) {
        Frame& frame = stack.back();
        if (frame.walked) {
            ++frame.position;
            frame.walked = false;
        }
        if (frame.position == frame.list->end()) {
            stack.pop_back();
            continue;
        }
        // Set before the push_back below, which may reallocate the stack and leave frame dangling.
        frame.walked = true;
        BaseObject* child = *frame.position;
        if (const auto* list = enter(child))
            stack.push_back({list, list->begin(), false});
    }
}

// Returns the file name of the first dependency with this uid, or an empty string when none
// matches or the root is not a package.
QString DataVisitor::getDependencyFileName(std::uint32_t uid) const
{
    const auto* package = dynamic_cast<const Package*>(m_root);
    if (!package)
        return {};
    for (const Dependency* dependency : package->dependencies.items()) {
        if (dependency->uid.value() == uid) {
            const std::string& filename = dependency->filename.value();
            return QString::fromUtf8(filename.data(), qsizetype(filename.size()));
        }
    }
    return {};
}

} // namespace Ptv::MVXData
