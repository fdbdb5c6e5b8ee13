#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <QString>
#include <QXmlStreamWriter>

class QByteArray;
class QIODevice;

namespace Ptv::Data {

class BaseObject;
struct XmlName;

/// Writes a data-object tree in the generic XML form: one element per
/// object named by its element-name record; attributes as empty elements
/// carrying their value text in the XML attribute "v" (after the value
/// converters whose mask the member's record covers); structures enclosing
/// their members in visiting order, optional members left out when not
/// defined; lists and unions enclosing their children. No indentation.
class XmlDataWriter : public QXmlStreamWriter
{
public:
    using Converter = std::function<QString(const QString&)>;

    XmlDataWriter();
    explicit XmlDataWriter(QByteArray* array);
    explicit XmlDataWriter(QIODevice* device);
    explicit XmlDataWriter(QString* string);
    ~XmlDataWriter();

    /// Appends a converter applied to the text of every attribute whose
    /// record's converter mask holds all bits of the given mask (mask 0:
    /// every attribute).
    void addValueConverter(int mask, Converter converter);

    /// Writes the XML declaration, the root object and the document end.
    /// False when writing failed (device error, a value that could not be
    /// turned into text, or objects nested deeper than the reader takes);
    /// `errorString` then tells why.
    bool writeDocument(const BaseObject* root);

    /// What made the last writeDocument fail, empty when it succeeded.
    const QString& errorString() const { return m_errorString; }

protected:
    /// Writes the object and everything below it; false on a device error.
    bool write(const BaseObject* object);

private:
    /// Writes the object and everything below it as UTF-8 into the body
    /// bytes, handing them to the device in large blocks; false on a device
    /// error or a value that XML cannot hold.
    bool writeBytes(const BaseObject* object);
    /// Appends the value text of an attribute, escaped as the stream writer
    /// escapes attribute values; false when it holds a character that XML
    /// cannot hold.
    bool appendValue(const BaseObject* object, const XmlName& record);
    /// The value text of an attribute (its UTF-8 bytes, after the
    /// converters that the record's mask selects); false, with the error
    /// set, when the bytes are not UTF-8 or the text holds a character that
    /// XML cannot hold. Nothing is ever written in place of such a text.
    bool convertedText(const std::string& value, const XmlName& record, QString& text);
    static QString refusedCharacterError(const XmlName& record);
    /// Closes the start tag left open by the last element, if any.
    void closeOpenStartTag();
    /// Hands the body bytes written so far to the device; false when the
    /// device does not take all of them.
    bool passBodyOn();
    /// False, with the error set, when an object at the current depth would
    /// stand deeper than `XmlDataReader` reads: such a file would not read
    /// back, and the depth bounds the call stack of the writing.
    bool depthAllowed();

    std::vector<std::pair<int, Converter>> m_converters;
    QString m_errorString;
    std::string* m_bodyBytes = nullptr;
    bool m_startTagOpen = false;
    /// The ancestors of the object being written.
    int m_depth = 0;
};

} // namespace Ptv::Data
