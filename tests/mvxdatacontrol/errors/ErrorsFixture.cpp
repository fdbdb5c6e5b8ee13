/*
 * Builds small package files as XML text and runs the services that the error tests work on. The
 * text helpers nest: node and function strings go into a graph or package content, and the
 * finished text goes to `Services::load`, which writes it to disk, reads it back and registers the
 * package. Changes are then made through `edit`, and `settle` evaluates the listeners queued in
 * the error manager. After that, `errorState`, `providerMessage` and `textsOf` read what the
 * listeners hold, with null or an empty list standing for nothing reported.
 */
#include "ErrorsFixture.h"

#include "core/Msg.h"
#include "data/DataModifierAsync.h"
#include "data/ModificationContext.h"
#include "mvxdata/content/Package.h"
#include "mvxdata/content/PackagesList.h"
#include "mvxdatacontrol/behavior/DependenciesDictionary.h"
#include "mvxdatacontrol/errors/ErrorMessageListener.h"
#include "mvxdatacontrol/io/DataNotifier.h"

#include "support/TestSupport.h"

namespace ErrorsFixture {

using Ptv::MVXData::Content::Package;
using Ptv::MVXDataControl::Errors::ErrorMessageListener;

const QByteArray currentVersion = "1.1.0.202501";

// Both arguments are pasted in as they stand, without escaping, so they must already be
// well-formed XML elements; empty ones leave empty `dependencies` and `content` elements.
QByteArray packageFile(const QByteArray& dependencies, const QByteArray& content)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><package><identifier v=\"p\"/><formatVersion v=\"" +
           currentVersion + "\"/><updaterVersion v=\"" + currentVersion +
           "\"/><fileUID v=\"{0}\"/><versionUID v=\"0\"/><dependencies>" + dependencies + "</dependencies><content>" +
           content + "</content></package>";
}

QByteArray dependencyElement(const QByteArray& file, unsigned uid)
{
    return "<dependency><filename v=\"" + file + "\"/><uid v=\"" + QByteArray::number(uid) +
           "\"/><type v=\"package\"/><fileUID v=\"0\"/><versionUID v=\"0\"/></dependency>";
}

// The graph's one output has uid 11, which `outputRoot` refers to, so the two must change
// together. Empty `inputs` leave out the `paraminputs` element altogether instead of writing an
// empty one.
QByteArray graphWith(const QByteArray& nodes, const QByteArray& root, const QByteArray& inputs)
{
    return "<graph><identifier v=\"g\"/><uid v=\"10\"/>" + (inputs.isEmpty() ? QByteArray() : "<paraminputs>" + inputs + "</paraminputs>") +
           "<graphOutputs><graphoutput><identifier v=\"out\"/><uid v=\"11\"/></graphoutput></graphOutputs><compNodes>" +
           nodes + "</compNodes><baseParameters/>" + root + "</graph>";
}

const QByteArray outputRoot = "<root><rootOutputs><rootOutput><output v=\"11\"/><format v=\"0\"/><usertag v=\"\"/>"
                              "</rootOutput></rootOutputs></root>";

// `rootNode` is the uid of a node in `nodes`: "31" selects the node that `getNode` writes.
QByteArray functionWith(const QByteArray& rootNode, const QByteArray& nodes)
{
    return "<function><identifier v=\"f\"/><uid v=\"30\"/><paraminputs/><type v=\"256\"/><paramValue><dynamicValue>"
           "<rootnode v=\"" +
           rootNode + "\"/><paramNodes>" + nodes + "</paramNodes></dynamicValue></paramValue></function>";
}

QByteArray getNode(const QByteArray& datum)
{
    return "<paramNode><uid v=\"31\"/><function v=\"get_float1\"/><type v=\"256\"/><funcDatas>" + datum +
           "</funcDatas></paramNode>";
}

// The params graph is written without nodes, so a uid given as `rootNode` matches none inside it.
QByteArray fxMapNode(const QByteArray& rootNode)
{
    return "<compNode><uid v=\"40\"/><compOutputs><compOutput><uid v=\"41\"/></compOutput></compOutputs>"
           "<compImplementation><compFilter><filter v=\"fxmaps\"/><parameters/><paramsGraphs><paramsGraph>"
           "<name v=\"fx\"/><uid v=\"42\"/><rootnode v=\"" +
           rootNode + "\"/><paramsGraphDatas/><paramsGraphNodes/></paramsGraph></paramsGraphs></compFilter>"
                      "</compImplementation></compNode>";
}

// The manager is built from the notifier and the dictionary, so both come first. Without a manager
// `settle` has nothing to do.
Services::Services(bool withErrorManager)
{
    dictionary = registration.add(new Ptv::MVXDataControl::DependenciesDictionary());
    notifier = registration.add(new Ptv::MVXDataControl::DataNotifier());
    notifier->setRoot(base.packages->getRoot());
    if (withErrorManager)
        manager = registration.add(new Ptv::MVXDataControl::Errors::ErrorMgr(notifier, dictionary));
}

Services::~Services() = default;

Package* Services::load(const QString& name, const QByteArray& text, std::uint32_t uid)
{
    if (!TestSupport::writeFile(path(name), text))
        return nullptr;
    return loadFile(path(name), uid);
}

Package* Services::loadFile(const QString& file, std::uint32_t uid)
{
    struct : Ptv::Core::ProgressCB
    {
        void setProgress(float) override {}
    } progress;
    // Starts as true, so a read that returns without reporting success counts as failed.
    bool failed = true;
    int flags = 1;
    const auto report = std::make_shared<Ptv::Core::Msg>();
    const auto package =
        base.packages->readPackageFile(file, failed, progress, {}, nullptr, report, nullptr, flags);
    if (failed || !package)
        return nullptr;
    base.packages->registerPackages({PackagesListFixture::Services::record(package.get(), uid, file)});
    return package.get();
}

void Services::edit(const std::function<bool(Ptv::Data::ModificationContext&)>& function)
{
    base.modifier->executeModification(function, QStringLiteral("edit"));
}

// Runs the queue at once, so a test need not wait for the manager's timer.
void Services::settle()
{
    if (manager)
        manager->processQueue();
}

QStringList Services::errorLog(int level) const
{
    return base.log->texts(level, QStringLiteral("ErrorMgr"));
}

QSharedPointer<Ptv::Core::Msg> message(const QString& text, int type)
{
    return QSharedPointer<Ptv::Core::Msg>::create(text, type);
}

QSharedPointer<Ptv::Core::Msg> providerMessage(const Ptv::Data::BaseObject* object, const std::string& key)
{
    const ErrorMessageListener* listener = ErrorMessageListener::find(object);
    return listener ? listener->getProviderMessage(key) : QSharedPointer<Ptv::Core::Msg>();
}

// A null message gives an empty list, so callers can pass on a lookup that found nothing. Trimming
// keeps indentation out of the comparisons.
QStringList textsOf(const QSharedPointer<Ptv::Core::Msg>& message)
{
    if (!message)
        return {};
    QStringList texts = message->toStringList(0);
    for (QString& text : texts)
        text = text.trimmed();
    return texts;
}

// Null has three causes: no listener, a listener not evaluated yet, or data without a message.
// After a report with a manager running, call `settle` first.
QSharedPointer<Ptv::Core::Msg> errorState(const Ptv::Data::BaseObject* object)
{
    ErrorMessageListener* listener = ErrorMessageListener::find(object);
    if (!listener)
        return {};
    const auto& data = listener->getErrorData();
    return data ? data->message : QSharedPointer<Ptv::Core::Msg>();
}

} // namespace ErrorsFixture
