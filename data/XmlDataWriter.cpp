#include "data/XmlDataWriter.h"

#include <exception>

#include <QCoreApplication>

#include "data/AttributeBase.h"
#include "data/BaseObject.h"

namespace Ptv::Data {

namespace {

const QString& valueAttributeName()
{
    static const QString name = QStringLiteral("v");
    return name;
}

} // namespace

XmlDataWriter::XmlDataWriter() = default;

XmlDataWriter::XmlDataWriter(QByteArray* array)
    : QXmlStreamWriter(array)
{
}

XmlDataWriter::XmlDataWriter(QIODevice* device)
    : QXmlStreamWriter(device)
{
}

XmlDataWriter::XmlDataWriter(QString* string)
    : QXmlStreamWriter(string)
{
}

XmlDataWriter::~XmlDataWriter()
{
    m_converters.clear();
}

void XmlDataWriter::addValueConverter(int mask, Converter converter)
{
    m_converters.emplace_back(mask, std::move(converter));
}

bool XmlDataWriter::writeDocument(const BaseObject* root)
{
    m_errorString.clear();
    if (!root) {
        m_errorString = QCoreApplication::translate("QObject", "Writing Xml Error: no object to write");
        return false;
    }
    bool written = false;
    try {
        writeStartDocument();
        written = write(root);
        writeEndDocument();
    } catch (const std::exception& error) {
        m_errorString = QCoreApplication::translate("QObject", "Writing Xml Error: %1").arg(QString::fromUtf8(error.what()));
        return false;
    }
    if (!written || hasError()) {
        if (m_errorString.isEmpty())
            m_errorString = QCoreApplication::translate("QObject", "Writing Xml Error: the output could not be written");
        return false;
    }
    return true;
}

bool XmlDataWriter::write(const BaseObject* object)
{
    const XmlName& record = object->xmlName();
    if (object->isAttribute()) {
        const std::string value = static_cast<const AttributeBase*>(object)->toString();
        QString text = QString::fromUtf8(value.data(), qsizetype(value.size()));
        for (const auto& [mask, converter] : m_converters) {
            if ((mask & record.converterMask) == mask)
                text = converter(text);
        }
        writeEmptyElement(record.name);
        writeAttribute(valueAttributeName(), text);
        return !hasError();
    }

    writeStartElement(record.name);
    const bool structure = object->isStruct();
    bool written = true;
    object->forEachChild([&](BaseObject* child) {
        if (structure && child->xmlName().optional && !child->isDefined())
            return false;
        if (!write(child))
            written = false;
        // A failed device stays failed: stop writing the rest.
        return !written;
    });
    writeEndElement();
    return written && !hasError();
}

} // namespace Ptv::Data
