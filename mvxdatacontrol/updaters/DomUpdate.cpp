#include "mvxdatacontrol/updaters/DomUpdate.h"

#include <QCoreApplication>
#include <QDomDocument>
#include <QIODevice>

#include "core/Msg.h"
#include "core/ProgressCB.h"
#include "mvxdatacontrol/io/MVXImporter.h"
#include "mvxdatacontrol/io/UpdaterTools.h"

namespace Ptv::MVXDataControl::UpdaterTools {

namespace {

QString translate(const QByteArray& context, const char* text, const QByteArray& disambiguation)
{
    return QCoreApplication::translate(context.constData(), text,
                                       disambiguation.isEmpty() ? nullptr : disambiguation.constData());
}

void setProgress(Ptv::Core::ProgressCB* progress, float value)
{
    if (progress)
        progress->setProgress(value);
}

} // namespace

bool runDomUpdate(QIODevice* device, const QSharedPointer<Ptv::Core::Msg>& report, Ptv::Core::ProgressCB* progress,
                  const DomUpdateSettings& settings, const DomWorkStep& work)
{
    setProgress(progress, 0.0f);
    QDomDocument document;
    QString errorMessage;
    int errorLine = -1;
    int errorColumn = -1;
    if (!device || !document.setContent(device, false, &errorMessage, &errorLine, &errorColumn)) {
        if (report) {
            QString text;
            if (settings.variant == DomUpdateVariant::C) {
                text = translate(settings.xmlErrorContext, "Xml error (line=%1, column=%2):\n%3",
                                 settings.xmlErrorDisambiguation)
                           .arg(QString::number(errorLine), QString::number(errorColumn), errorMessage);
            } else {
                text = translate(settings.xmlErrorContext, "Xml error (line=%1, column=%2)",
                                 settings.xmlErrorDisambiguation)
                           .arg(errorLine)
                           .arg(errorColumn)
                    + QStringLiteral(" :\n") + errorMessage;
            }
            report->addChild(text, Ptv::Core::Msg::Error);
        }
        return false;
    }
    setProgress(progress, 0.2f);

    const bool changed = work ? work(document, report) : false;
    if (changed && report && !settings.summary.isEmpty())
        report->addChild(settings.summary, Ptv::Core::Msg::AutoChange);

    if (settings.variant == DomUpdateVariant::A) {
        setProgress(progress, 1.0f);
        return replaceDeviceContent(device, document.toByteArray(1));
    }
    if (!changed) {
        setProgress(progress, 1.0f);
        return true;
    }
    const bool written = replaceDeviceContent(device, document.toByteArray(1));
    if (!written && report) {
        report->addChild(translate(settings.writeErrorContext, "Failed to set device content",
                                   settings.writeErrorDisambiguation),
                         Ptv::Core::Msg::Error);
    }
    setProgress(progress, 1.0f);
    return written;
}

bool isPackageFileImporter(const Ptv::Core::Extensions::IDataImporter* importer)
{
    return dynamic_cast<const MVXImporter*>(importer) != nullptr;
}

} // namespace Ptv::MVXDataControl::UpdaterTools
