/*
 * Routes check results to listeners and builds the message trees that checks report. The append
 * helpers create the report root on first use, so a report that is still null afterwards means
 * nothing was added to it.
 */
#include "mvxdatacontrol/errors/ErrorReports.h"

#include <QCoreApplication>

#include "core/Msg.h"
#include "data/BaseObject.h"
#include "mvxdata/desc/Type.h"
#include "mvxdatacontrol/errors/ErrorMessageListener.h"
#include "mvxdatacontrol/graph/ConnectorTypeRecord.h"

namespace Ptv::MVXDataControl::Errors {

using Ptv::Core::Msg;

void reportProviderMessages(const Ptv::Data::DataPointerBox<Ptv::Data::BaseObject>& object,
                            QSharedPointer<Msg> message, const std::string& providerKey)
{
    // A null message only looks a listener up, because without one there is no entry to remove.
    ErrorMessageListener* listener =
        message ? ErrorMessageListener::getOrCreate(object) : ErrorMessageListener::find(object);
    if (listener)
        listener->setMessage(std::move(message), providerKey);
}

QString getTypeDisplayName(const ConnectorTypeRecord& record)
{
    if (record.kind != ConnectorTypeRecord::Flags)
        return QString::fromStdString(record.typeName);
    static constexpr int flags[] = {0x1,    0x2,    0x4,    0x10,   0x20,   0x40,   0x80,    0x100,
                                    0x200,  0x400,  0x800,  0x1000, 0x4000, 0x8000, 0x10000, 0x20000};
    int named = 0;
    int nameable = 0;
    for (const int flag : flags)
        nameable |= flag;
    // Bits outside the table are masked off, or the early exit below could not trigger for them.
    // For typeFlags 0x5 the loop names 0x1, skips 0x2, joins the name of 0x4 with "or" and stops
    // at 0x10. With no nameable bit the text stays empty.
    const int wanted = record.typeFlags & nameable;
    QString text;
    for (const int flag : flags) {
        if (named == wanted)
            break;
        if (!(record.typeFlags & flag))
            continue;
        const QString name = Ptv::MVXData::Desc::Type::getDisplayName(flag);
        text = text.isEmpty() && named == 0
                   ? name
                   : QCoreApplication::translate("Ptv::MVXData::Desc::Type", "%1 or %2").arg(text, name);
        named |= flag;
    }
    return text;
}

QSharedPointer<Msg> appendMessage(QSharedPointer<Msg>& report, const QString& text, int type)
{
    if (text.isEmpty())
        return {};
    // The root is created after the text test, so an empty text leaves a null report null.
    if (!report)
        report = QSharedPointer<Msg>::create();
    return report->addChild(text, type);
}

QSharedPointer<Msg> appendChildMessage(QSharedPointer<Msg>& report, const QSharedPointer<Msg>& child)
{
    if (!child)
        return {};
    if (!report)
        report = QSharedPointer<Msg>::create();
    report->addChild(child);
    return child;
}

} // namespace Ptv::MVXDataControl::Errors
