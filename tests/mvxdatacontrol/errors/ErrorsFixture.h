// Services with validation running (an error manager over a data notifier
// of the packages list), packages read from text, and readers of the error
// state they get.
#pragma once

#include <functional>
#include <ostream>
#include <string>

#include <QByteArray>
#include <QSharedPointer>
#include <QString>
#include <QStringList>

#include "mvxdatacontrol/errors/ErrorMgr.h"

#include "../PackagesListFixture.h"

namespace Ptv::Core {
class Msg;
}

/// Readable QString values in test failure messages.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace Ptv::Data {
class BaseObject;
class ModificationContext;
} // namespace Ptv::Data

namespace Ptv::MVXData::Content {
class Package;
}

namespace Ptv::MVXDataControl {
class DataNotifier;
class DependenciesDictionary;
} // namespace Ptv::MVXDataControl

namespace ErrorsFixture {

/// The current format version of package files.
extern const QByteArray currentVersion;

/// The text of a package file: header, the dependencies and the content
/// elements given.
QByteArray packageFile(const QByteArray& dependencies, const QByteArray& content);
/// A dependency element.
QByteArray dependencyElement(const QByteArray& file, unsigned uid);

/// A graph "g" (uid 10) with the inputs, an output "out" (uid 11), the
/// nodes and the root element given.
QByteArray graphWith(const QByteArray& nodes, const QByteArray& root, const QByteArray& inputs = {});
/// A root element whose output is the graph's output "out".
extern const QByteArray outputRoot;
/// A function "f" (uid 30) of the root node and nodes given.
QByteArray functionWith(const QByteArray& rootNode, const QByteArray& nodes);
/// A get node (uid 31) of the function data given.
QByteArray getNode(const QByteArray& datum);
/// An FX-map node (uid 40) whose graph has the root node given.
QByteArray fxMapNode(const QByteArray& rootNode);

/// Services of a packages list with, when asked, validation running.
class Services
{
public:
    explicit Services(bool withErrorManager = true);
    ~Services();
    Services(const Services&) = delete;
    Services& operator=(const Services&) = delete;

    /// Writes the text to a file of the folder, reads it and registers the
    /// package under the uid; null when it does not read.
    Ptv::MVXData::Content::Package* load(const QString& name, const QByteArray& text, std::uint32_t uid);
    /// Reads a package file and registers the package under the uid.
    Ptv::MVXData::Content::Package* loadFile(const QString& path, std::uint32_t uid);
    /// Runs one undoable edit through the data modifier.
    void edit(const std::function<bool(Ptv::Data::ModificationContext&)>& function);
    /// Evaluates what waits in the error manager's queue.
    void settle();
    /// Texts of the "ErrorMgr" log lines of the level (1 warning, 2 error).
    QStringList errorLog(int level) const;
    QString path(const QString& name) const { return base.folder.filePath(name); }

    PackagesListFixture::Services base;
    IoTest::Registration registration;
    QSharedPointer<Ptv::MVXDataControl::DependenciesDictionary> dictionary;
    QSharedPointer<Ptv::MVXDataControl::DataNotifier> notifier;
    QSharedPointer<Ptv::MVXDataControl::Errors::ErrorMgr> manager;
};

/// A new message without children.
QSharedPointer<Ptv::Core::Msg> message(const QString& text, int type);
/// The message a provider key holds on the object (null when none).
QSharedPointer<Ptv::Core::Msg> providerMessage(const Ptv::Data::BaseObject* object, const std::string& key);
/// The non-empty texts of a message tree, depth first ("" for null).
QStringList textsOf(const QSharedPointer<Ptv::Core::Msg>& message);
/// The combined error state of the object (null when it shows none).
QSharedPointer<Ptv::Core::Msg> errorState(const Ptv::Data::BaseObject* object);

} // namespace ErrorsFixture
