#include "data/XmlDataWriter.h"

#include <exception>
#include <string>
#include <utility>

#include <QByteArrayView>
#include <QCoreApplication>
#include <QStringDecoder>
#include <QStringView>

#include "core/DomTools.h"
#include "core/PathNames.h"
#include "data/AttributeBase.h"
#include "data/BaseObject.h"
#include "data/XmlDataReader.h"
#include "data/XmlName.h"

namespace Ptv::Data {

namespace {

const QString& valueAttributeName()
{
    static const QString name = QStringLiteral("v");
    return name;
}

// Bytes of body text gathered before they go to the device.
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
    std::string bodyBytes;
    m_depth = 0;
    try {
        writeStartDocument();
        if (device() && !autoFormatting()) {
            // Element by element the stream writer would build text, encode
            // it and hand it to the device a few bytes at a time; the body is
            // written here straight as UTF-8 instead, escaped as the stream
            // writer escapes, and reaches the device in large blocks. The
            // bytes are the same.
            bodyBytes.reserve(std::size_t(kXmlBodyBlock + kXmlBodyBlock / 8));
            m_bodyBytes = &bodyBytes;
            m_startTagOpen = false;
            written = writeBytes(root);
            written = written && passBodyOn();
            m_bodyBytes = nullptr;
        } else {
            written = write(root);
        }
        writeEndDocument();
    } catch (const std::exception& error) {
        m_bodyBytes = nullptr;
        m_errorString = QCoreApplication::translate("QObject", "Writing Xml Error: %1").arg(Ptv::Core::PathNames::text(error.what()));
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
    if (!m_bodyBytes || m_bodyBytes->empty())
        return true;
    const qint64 size = qint64(m_bodyBytes->size());
    const bool taken = device()->write(m_bodyBytes->data(), size) == size;
    // Keeps the room for the next block.
    m_bodyBytes->clear();
    if (!taken) {
        m_errorString = QCoreApplication::translate("QObject", "Writing Xml Error: the output could not be written");
        return false;
    }
    return true;
}

bool XmlDataWriter::depthAllowed()
{
    if (m_depth < XmlDataReader::MaximumDepth)
        return true;
    m_errorString = QCoreApplication::translate("QObject", "Writing Xml Error: elements nested too deeply");
    return false;
}

bool XmlDataWriter::write(const BaseObject* object)
{
    if (!depthAllowed())
        return false;
    const XmlName& record = object->xmlName();
    if (object->isAttribute()) {
        const std::string value = static_cast<const AttributeBase*>(object)->toString();
        QString text;
        if (!convertedText(value, record, text))
            return false;
        writeEmptyElement(record.name);
        writeAttribute(valueAttributeName(), text);
        return !hasError();
    }

    writeStartElement(record.name);
    // The closure holds one pointer: it fits in the function object without
    // a heap allocation for every element written.
    struct
    {
        XmlDataWriter* writer;
        bool structure;
        bool written;
    } state{this, object->isStruct(), true};
    ++m_depth;
    object->forEachChild([&state](BaseObject* child) {
        if (state.structure && child->xmlName().optional && !child->isDefined())
            return false;
        if (!state.writer->write(child))
            state.written = false;
        // A failed device stays failed: stop writing the rest.
        return !state.written;
    });
    --m_depth;
    const bool written = state.written;
    writeEndElement();
    return written && !hasError();
}

namespace {

/// Appends an element name as UTF-8, from the bytes its record keeps.
void appendXmlName(std::string& out, const XmlName& record)
{
    out.append(record.utf8.constData(), std::size_t(record.utf8.size()));
}

void appendText(std::string& out, const char* text)
{
    out.append(text);
}
void appendText(QString& out, const char* text)
{
    out.append(QLatin1StringView(text));
}
void appendUnit(std::string& out, char16_t unit)
{
    out.push_back(char(unit));
}
void appendUnit(QString& out, char16_t unit)
{
    out.append(QChar(unit));
}

/// Appends one character of an attribute value as the stream writer writes
/// it: markup characters and the white space it keeps as references, every
/// other character as it is. False for characters XML cannot hold (control
/// characters, U+FFFE and U+FFFF), which the stream writer refuses.
template <typename Out>
bool appendEscapedUnit(Out& out, char16_t unit)
{
    switch (unit) {
    case u'<':
        appendText(out, "&lt;");
        return true;
    case u'>':
        appendText(out, "&gt;");
        return true;
    case u'&':
        appendText(out, "&amp;");
        return true;
    case u'"':
        appendText(out, "&quot;");
        return true;
    case u'\t':
        appendText(out, "&#9;");
        return true;
    case u'\n':
        appendText(out, "&#10;");
        return true;
    case u'\r':
        appendText(out, "&#13;");
        return true;
    default:
        if (unit < 0x20 || unit >= 0xFFFE)
            return false;
        appendUnit(out, unit);
        return true;
    }
}

} // namespace

bool XmlDataWriter::convertedText(const std::string& value, const XmlName& record, QString& text)
{
    // Bytes that are not UTF-8 (a Latin-1 name, an encoded surrogate, a cut
    // or overlong sequence) would come out as U+FFFD: a changed text that
    // reads back as something else. The value is refused instead.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    text = decoder.decode(QByteArrayView(value.data(), qsizetype(value.size())));
    const bool utf8 = !decoder.hasError();
    // A reference to a file holds the bytes of its name, which the file
    // system lets be anything: it is converted from them (made relative to
    // the package, given its alias), and written when what it became is
    // UTF-8 ("../library/noise.mvx" from a folder whose name is not).
    if (!utf8 && record.converterMask != 0)
        text = Ptv::Core::PathNames::text(value);
    for (const auto& [mask, converter] : m_converters) {
        if ((mask & record.converterMask) == mask)
            text = converter(text);
    }
    if (!utf8 && (record.converterMask == 0 || Ptv::Core::PathNames::holdsNameBytes(text))) {
        m_errorString = record.converterMask == 0
            ? QCoreApplication::translate("QObject", "Writing Xml Error: the value of \"%1\" is not UTF-8 text")
                  .arg(record.name)
            : QCoreApplication::translate("QObject",
                                          "Writing Xml Error: the value of \"%1\" names the file %2, whose name holds "
                                          "bytes that are not UTF-8, which a package file cannot hold")
                  .arg(record.name, Ptv::Core::PathNames::shown(text));
        return false;
    }
    if (!Ptv::Core::DomTools::isXmlText(text)) {
        m_errorString = refusedCharacterError(record);
        return false;
    }
    return true;
}

QString XmlDataWriter::refusedCharacterError(const XmlName& record)
{
    return QCoreApplication::translate("QObject", "Writing Xml Error: the value of \"%1\" holds a character that XML cannot hold")
        .arg(record.name);
}

void XmlDataWriter::closeOpenStartTag()
{
    if (m_startTagOpen) {
        m_bodyBytes->push_back('>');
        m_startTagOpen = false;
    }
}

bool XmlDataWriter::appendValue(const BaseObject* object, const XmlName& record)
{
    const std::string value = static_cast<const AttributeBase*>(object)->toString();
    std::string& out = *m_bodyBytes;
    bool converted = false;
    for (const auto& [mask, converter] : m_converters)
        converted = converted || (mask & record.converterMask) == mask;
    bool ascii = true;
    for (const char byte : value)
        ascii = ascii && static_cast<unsigned char>(byte) < 0x80;
    if (ascii && !converted) {
        // Nearly every value: ASCII text that no converter changes, escaped
        // byte by byte.
        for (const char byte : value) {
            if (!appendEscapedUnit(out, char16_t(byte))) {
                m_errorString = refusedCharacterError(record);
                return false;
            }
        }
        return true;
    }
    QString text;
    if (!convertedText(value, record, text))
        return false;
    QString escaped;
    escaped.reserve(text.size());
    for (const QChar unit : std::as_const(text))
        appendEscapedUnit(escaped, unit.unicode());
    const QByteArray bytes = escaped.toUtf8();
    out.append(bytes.constData(), std::size_t(bytes.size()));
    return true;
}

bool XmlDataWriter::writeBytes(const BaseObject* object)
{
    if (!depthAllowed())
        return false;
    std::string& out = *m_bodyBytes;
    const XmlName& record = object->xmlName();
    closeOpenStartTag();
    out.push_back('<');
    appendXmlName(out, record);
    if (object->isAttribute()) {
        out.append(" v=\"");
        if (!appendValue(object, record))
            return false;
        out.append("\"/>");
        return qsizetype(out.size()) < kXmlBodyBlock || passBodyOn();
    }

    // An element without children closes as an empty one.
    m_startTagOpen = true;
    struct
    {
        XmlDataWriter* writer;
        bool structure;
        bool written;
    } state{this, object->isStruct(), true};
    ++m_depth;
    object->forEachChild([&state](BaseObject* child) {
        if (state.structure && child->xmlName().optional && !child->isDefined())
            return false;
        if (!state.writer->writeBytes(child))
            state.written = false;
        return !state.written;
    });
    --m_depth;
    if (!state.written)
        return false;
    if (m_startTagOpen) {
        out.append("/>");
        m_startTagOpen = false;
    } else {
        out.append("</");
        appendXmlName(out, record);
        out.push_back('>');
    }
    return qsizetype(out.size()) < kXmlBodyBlock || passBodyOn();
}

} // namespace Ptv::Data
