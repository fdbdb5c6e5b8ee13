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

// Characters of body text gathered before they go to the device.
constexpr qsizetype kXmlBodyBlock = 1 << 19;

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
    QString bodyText;
    QXmlStreamWriter body(&bodyText);
    try {
        writeStartDocument();
        if (device() && !autoFormatting()) {
            // Element by element the stream writer would encode and hand to
            // the device a few bytes at a time; the body is written as text
            // instead and reaches the device in large UTF-8 blocks. The
            // bytes are the same.
            bodyText.reserve(kXmlBodyBlock + kXmlBodyBlock / 8);
            m_body = &body;
            m_bodyText = &bodyText;
            written = write(root);
            // An empty element stays open until the next write: close it.
            body.writeCharacters(QString());
            written = written && passBodyOn();
            m_body = nullptr;
            m_bodyText = nullptr;
        } else {
            written = write(root);
        }
        writeEndDocument();
    } catch (const std::exception& error) {
        m_body = nullptr;
        m_bodyText = nullptr;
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

bool XmlDataWriter::passBodyOn()
{
    if (!m_bodyText || m_bodyText->isEmpty())
        return true;
    const QByteArray bytes = m_bodyText->toUtf8();
    // Keeps the text's room for the next block.
    m_bodyText->resize(0);
    if (device()->write(bytes) != bytes.size()) {
        m_errorString = QCoreApplication::translate("QObject", "Writing Xml Error: the output could not be written");
        return false;
    }
    return true;
}

bool XmlDataWriter::write(const BaseObject* object)
{
    QXmlStreamWriter& stream = out();
    const XmlName& record = object->xmlName();
    if (object->isAttribute()) {
        const std::string value = static_cast<const AttributeBase*>(object)->toString();
        QString text = QString::fromUtf8(value.data(), qsizetype(value.size()));
        for (const auto& [mask, converter] : m_converters) {
            if ((mask & record.converterMask) == mask)
                text = converter(text);
        }
        stream.writeEmptyElement(record.name);
        stream.writeAttribute(valueAttributeName(), text);
        if (m_bodyText && m_bodyText->size() >= kXmlBodyBlock && !passBodyOn())
            return false;
        return !stream.hasError();
    }

    stream.writeStartElement(record.name);
    // The closure holds one pointer: it fits in the function object without
    // a heap allocation for every element written.
    struct
    {
        XmlDataWriter* writer;
        bool structure;
        bool written;
    } state{this, object->isStruct(), true};
    object->forEachChild([&state](BaseObject* child) {
        if (state.structure && child->xmlName().optional && !child->isDefined())
            return false;
        if (!state.writer->write(child))
            state.written = false;
        // A failed device stays failed: stop writing the rest.
        return !state.written;
    });
    const bool written = state.written;
    stream.writeEndElement();
    return written && !stream.hasError();
}

} // namespace Ptv::Data
