/*
 * Wraps one FX-map data record: two listeners turn the record's data messages into the `changed`
 * and `uidChanged` signals, and an inner ParametersController supplies the parameter controllers,
 * whose additions, removals and changes are passed on as signals of this class. A controller built
 * on an empty box has no inner controller and no listeners, and the accessors then answer with
 * null, 0 or something empty. The static lookup goes the other way, from a record up to its
 * graph's controller and down that controller's list.
 */
#include "mvxdatacontrol/graph/FxMapDataController.h"

#include "data/DataMessage.h"
#include "data/FindParent.h"
#include "data/ListenerBridge.h"
#include "mvxdata/content/FxMapGraph.h"
#include "mvxdatacontrol/graph/FxMapGraphController.h"
#include "mvxdatacontrol/graph/FxMapNodeController.h"
#include "mvxdatacontrol/params/ParametersController.h"

namespace Ptv::MVXDataControl {

struct FxMapDataController::Impl
{
    // Registered on the whole record, whereas `uidBridge` is registered on the uid value alone.
    Ptv::Data::ListenerBridge<5, Ptv::Data::MessageKind::DescendantChanged> recordBridge;
    Ptv::Data::ListenerBridge<5, Ptv::Data::MessageKind::ValueChanged> uidBridge;
    std::unique_ptr<ParametersController> parameters;
    boost::signals2::scoped_connection added;
    boost::signals2::scoped_connection aboutToBeRemoved;
    boost::signals2::scoped_connection parameterChanged;
};

FxMapDataController::FxMapDataController(const FxMapDataBox& data)
    : m_data(data)
    , m_impl(std::make_unique<Impl>())
{
    // `m_impl` already exists here, so the accessors may dereference it unchecked and need to test
    // only `parameters`.
    if (!m_data)
        return;
    m_set = FxMapNodeController::findParametersSet(m_data->type.value());
    m_impl->recordBridge.connect([this](const Ptv::Data::DataMessage&) { changed(); });
    m_impl->uidBridge.connect([this](const Ptv::Data::DataMessage&) { uidChanged(); });
    m_data->addListener(m_impl->recordBridge);
    m_data->uid.addListener(m_impl->uidBridge);

    ParametersController::Sets sets;
    // An unknown kind has no set; `sets` then stays empty instead of holding a null entry.
    if (m_set)
        sets.push_back(m_set);
    // Connected before the controllers are made, so that none of them goes
    // unannounced.
    m_impl->parameters = std::make_unique<ParametersController>(
        ParametersController::ParameterListBox(&m_data->parameters), ParametersController::Sets(), false);
    m_impl->added = m_impl->parameters->parameterControllerAdded.connect(
        [this](unsigned int position) { parameterControllerAdded(position); });
    m_impl->aboutToBeRemoved = m_impl->parameters->parameterControllerAboutToBeRemoved.connect(
        [this](unsigned int position) { parameterControllerAboutToBeRemoved(position); });
    m_impl->parameterChanged =
        m_impl->parameters->parameterChanged.connect([this](const std::string&) { parameterChanged(); });
    m_impl->parameters->createParameterControllers(sets, false);
}

FxMapDataController::~FxMapDataController()
{
    // The parameter controllers go first, silently, while the signals
    // still exist.
    if (m_impl) {
        // With the three forwards cut first, nothing that `parameters` emits while it is destroyed
        // reaches the outside.
        m_impl->added.disconnect();
        m_impl->aboutToBeRemoved.disconnect();
        m_impl->parameterChanged.disconnect();
        m_impl->parameters.reset();
    }
    m_impl.reset();
}

ParametersController* FxMapDataController::getParametersController() const
{
    return m_impl->parameters.get();
}

const QList<ParameterController*>& FxMapDataController::getParameterControllers() const
{
    // Static because the function returns a reference, which must outlive the call.
    static const QList<ParameterController*> none;
    return m_impl->parameters ? m_impl->parameters->getParameterControllers() : none;
}

ParameterController* FxMapDataController::getParameterController(const std::string& identifier) const
{
    return m_impl->parameters ? m_impl->parameters->getParameterController(identifier) : nullptr;
}

FxMapDataController* FxMapDataController::fromDataBox(const FxMapDataBox& data)
{
    if (!data || !data->parent())
        return nullptr;
    auto* graph = Ptv::Data::findParent<Ptv::MVXData::Content::FxMapGraph>(data->parent());
    if (!graph)
        return nullptr;
    FxMapGraphController* controller = FxMapGraphController::fromGraphBox(FxMapGraphController::GraphBox(graph));
    if (!controller)
        return nullptr;
    // Compares record objects, not uids, so two records sharing a uid still find their own
    // controllers. A record whose controller is still being constructed is not in the list yet and
    // gives null.
    for (FxMapDataController* candidate : controller->getDataControllers()) {
        if (candidate->getData().get() == data.get())
            return candidate;
    }
    return nullptr;
}

std::uint32_t FxMapDataController::getUid() const
{
    return m_data ? m_data->uid.value() : 0;
}

std::string FxMapDataController::getType() const
{
    return m_data ? m_data->type.value() : std::string();
}

} // namespace Ptv::MVXDataControl
