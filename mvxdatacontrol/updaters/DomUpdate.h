#pragma once

#include <functional>

#include <QByteArray>
#include <QSharedPointer>
#include <QString>

class QDomDocument;
class QIODevice;

namespace Ptv::Core {
class Msg;
class ProgressCB;
} // namespace Ptv::Core

namespace Ptv::Core::Extensions {
class IDataImporter;
}

namespace Ptv::MVXDataControl::UpdaterTools {

/// How the DOM update frame ends.
enum class DomUpdateVariant {
    /// Always writes the document back (after progress 1.0); a failed write
    /// adds no message. XML error text "Xml error (line=%1, column=%2)",
    /// then " :\n" and the parser's message.
    A,
    /// Writes only when the work step changed something; a failed write is
    /// reported. XML error text as in A.
    B,
    /// As B, with the XML error text "Xml error (line=%1, column=%2):\n%3".
    C,
};

/// The fixed choices of one updater for the frame.
struct DomUpdateSettings
{
    DomUpdateVariant variant = DomUpdateVariant::C;
    /// Translation context and disambiguation of the XML error text.
    QByteArray xmlErrorContext = "Xml";
    QByteArray xmlErrorDisambiguation;
    /// Translation context and disambiguation of "Failed to set device
    /// content".
    QByteArray writeErrorContext = "Zel::Core";
    QByteArray writeErrorDisambiguation;
    /// Line added to the report (type 1) when the work step changed the
    /// document, before it is written; none when empty.
    QString summary;
};

/// The updater's own rewrite: works on the parsed document, may report
/// under the report (null allowed) and answers whether it changed anything.
using DomWorkStep = std::function<bool(QDomDocument& document, const QSharedPointer<Ptv::Core::Msg>& report)>;

/// The frame around every DOM-based format updater: parse the whole device
/// into a document (progress 0 and 0.2), run the work step, write the
/// document back with one-space indentation through `replaceDeviceContent`
/// as the variant says, report progress 1.0. False on an XML error (device
/// left as it was) or a failed write.
bool runDomUpdate(QIODevice* device, const QSharedPointer<Ptv::Core::Msg>& report, Ptv::Core::ProgressCB* progress,
                  const DomUpdateSettings& settings, const DomWorkStep& work);

/// Whether the importer is the package file importer, the only importer
/// whose files the format updaters rewrite.
bool isPackageFileImporter(const Ptv::Core::Extensions::IDataImporter* importer);

} // namespace Ptv::MVXDataControl::UpdaterTools
