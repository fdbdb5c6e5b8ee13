/*
 * Turns objects into XML text and back for the tests, in a form that can be compared as plain
 * strings. writeXml drops the declaration and withoutIndentation the layout, while readXml returns
 * the reader's code and passes its message on.
 */
#include "MDLTestTools.h"

#include <QRegularExpression>
#include <QSharedPointer>

#include "data/ContainerStruct.h"
#include "data/XmlDataReader.h"
#include "data/XmlDataWriter.h"
#include "mdldata/MDLDataFactory.h"

namespace MDLTest {

QString packagesDir()
{
    return QStringLiteral(KESTRUNE_MDL_PACKAGES_DIR);
}

QString writeXml(const Ptv::Data::BaseObject& object)
{
    QByteArray bytes;
    Ptv::Data::XmlDataWriter writer(&bytes);
    writer.writeDocument(&object);
    QString text = QString::fromUtf8(bytes);
    const qsizetype end = text.indexOf(QLatin1String("?>"));
    if (text.startsWith(QLatin1String("<?xml")) && end >= 0)
        text.remove(0, end + 2);
    return text.trimmed();
}

int readXml(const QString& document, Ptv::Data::BaseObject& object, QString* error, Factory factory)
{
    // The reader fills structures only; for another object the result is -1 and error stays
    // untouched.
    auto* structure = dynamic_cast<Ptv::Data::ContainerStruct*>(&object);
    if (!structure)
        return -1;
    Ptv::Data::XmlDataReader::Factories factories;
    if (factory == Factory::With)
        factories.append(QSharedPointer<Ptv::Data::DataFactory>(new Zel::MDLData::MDLDataFactory()));
    Ptv::Data::XmlDataReader reader(document, factories);
    const int code = reader.read(structure);
    if (error)
        *error = reader.errorString();
    return code;
}

QString withoutIndentation(const QString& text)
{
    // Matches only blanks that fill the whole gap between two tags, so text with other characters
    // keeps its spaces.
    static const QRegularExpression between(QStringLiteral(">\\s+<"));
    QString result = text;
    result.replace(between, QStringLiteral("><"));
    return result.trimmed();
}

} // namespace MDLTest
