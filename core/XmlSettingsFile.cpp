#include "core/XmlSettingsFile.h"

#include <memory>
#include <vector>

#include <QFileDevice>
#include <QHash>
#include <QMetaType>
#include <QVariant>
#include <QtEndian>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include "core/DomTools.h"
#include "core/Log.h"

namespace Ptv::Core {

namespace {

const QString rootName = QStringLiteral("root");
const QString prefixAttribute = QStringLiteral("prefix");
const QString typeAttribute = QStringLiteral("type");
// Written for key segments that are no XML names even with the "_" prefix
// (spaces, colons, a leading "-" or ".", symbols such as "µ" or "½"): the
// element is then named "_" and this attribute carries the segment as it is,
// or, when the segment holds characters XML cannot carry at all (control
// characters, lone surrogates), the second one carries the Base64 form of its
// UTF-16 code units (little-endian).
const QString nameAttribute = QStringLiteral("name");
const QString utf16NameAttribute = QStringLiteral("name16");
const QString byteArrayType = QStringLiteral("ba");
// Written for texts holding characters that XML cannot carry: the text is
// then stored as the Base64 form of its UTF-16 code units (little-endian),
// which keeps every text exactly. "b64" (the Base64 form of the UTF-8 bytes)
// is still read.
const QString utf16TextType = QStringLiteral("u16");
const QString base64TextType = QStringLiteral("b64");

enum Kind { PlainText = 0, ByteArray = 1, Base64Text = 2, Utf16Text = 3 };

/// One element of a settings document.
struct Node
{
    Node(const QString& name, Node* parent)
        : name(name)
        , parent(parent)
    {
    }
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    /// Groups nest as deep as a file or a key says: the nodes below are
    /// taken apart with a stack of their own, each after its children left.
    ~Node()
    {
        std::vector<std::unique_ptr<Node>> pending = std::move(children);
        while (!pending.empty()) {
            std::unique_ptr<Node> node = std::move(pending.back());
            pending.pop_back();
            for (std::unique_ptr<Node>& child : node->children)
                pending.push_back(std::move(child));
            node->children.clear();
        }
    }

    Node* addChild(const QString& childName)
    {
        children.push_back(std::make_unique<Node>(childName, this));
        Node* child = children.back().get();
        childIndex.insert(childName.toLower(), child);
        return child;
    }

    QString name;
    int kind = PlainText;
    Node* parent = nullptr;
    std::vector<std::unique_ptr<Node>> children;
    QHash<QString, Node*> childIndex;
    QVariant value;
};

bool isSettingsAsciiNameStart(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_';
}

bool isSettingsAsciiNameChar(char16_t c)
{
    return isSettingsAsciiNameStart(c) || (c >= u'0' && c <= u'9') || c == u'-' || c == u'.';
}

bool isSettingsXmlText(const QString& text);

/// An XML name without namespace prefix, as the reader of these files
/// (QXmlStreamReader) accepts it. Letter and digit tests are wider than the
/// XML name rules ("µ", "½", "①" are no name characters): names with other
/// than ASCII characters are put to the reader itself.
bool isSettingsXmlName(const QString& name)
{
    if (name.isEmpty() || !isSettingsXmlText(name))
        return false;
    bool ascii = true;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t c = name.at(i).unicode();
        if (c >= 0x80) {
            ascii = false;
            continue;
        }
        if (i == 0 ? !isSettingsAsciiNameStart(c) : !isSettingsAsciiNameChar(c))
            return false;
    }
    if (ascii)
        return true;
    QXmlStreamReader reader(QLatin1Char('<') + name + QStringLiteral("/>"));
    bool named = false;
    while (!reader.atEnd()) {
        if (reader.readNext() == QXmlStreamReader::StartElement)
            named = reader.qualifiedName() == name && reader.attributes().isEmpty();
    }
    return named && !reader.hasError();
}

QString settingsUtf16Base64(const QString& text)
{
    QByteArray bytes(text.size() * 2, Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i)
        qToLittleEndian<quint16>(text.at(i).unicode(), bytes.data() + 2 * i);
    return QString::fromLatin1(bytes.toBase64());
}

QString settingsFromUtf16Base64(QStringView text)
{
    const QByteArray bytes = QByteArray::fromBase64(text.toLatin1());
    QString result(bytes.size() / 2, Qt::Uninitialized);
    for (qsizetype i = 0; i < result.size(); ++i)
        result[i] = QChar(qFromLittleEndian<quint16>(bytes.constData() + 2 * i));
    return result;
}

/// Whether every character of the text may stand in an XML 1.0 document and
/// comes back as it is.
bool isSettingsXmlText(const QString& text)
{
    // A carriage return would come back as a line feed.
    return !text.contains(QChar(u'\r')) && DomTools::isXmlText(text);
}

QString keyOf(const Node* node)
{
    QStringList parts;
    for (const Node* n = node; n && n->parent; n = n->parent)
        parts.prepend(n->name);
    return parts.isEmpty() ? node->name : parts.join(QLatin1Char('/'));
}

/// The value's own text, as the reader gives it back; false for a value
/// that has none (a list of other than one text, a map, a point...): it
/// would be written as an empty text.
bool settingsValueText(const QVariant& value, QString& text)
{
    text.clear();
    if (!value.isValid())
        return true;
    return QMetaType::convert(value.metaType(), value.constData(), QMetaType::fromType<QString>(), &text);
}

/// Writes the node's element; false when its value has no text.
bool writeElement(QXmlStreamWriter& writer, const Node& node)
{
    const bool digitFirst = !node.name.isEmpty() && node.name.at(0).isDigit();
    const QString elementName = digitFirst ? QLatin1Char('_') + node.name : node.name;
    const bool escaped = !isSettingsXmlName(elementName);
    writer.writeStartElement(escaped ? QStringLiteral("_") : elementName);
    if (escaped && isSettingsXmlText(node.name))
        writer.writeAttribute(nameAttribute, node.name);
    else if (escaped)
        writer.writeAttribute(utf16NameAttribute, settingsUtf16Base64(node.name));
    else if (digitFirst)
        writer.writeAttribute(prefixAttribute, QStringLiteral("_"));

    const bool isBytes = node.value.typeId() == QMetaType::QByteArray;
    QString text;
    if (isBytes)
        text = QString::fromLatin1(node.value.toByteArray().toBase64());
    else if (!settingsValueText(node.value, text))
        return false;
    const bool unsafeText = !isBytes && !isSettingsXmlText(text);
    if (isBytes)
        writer.writeAttribute(typeAttribute, byteArrayType);
    else if (unsafeText)
        writer.writeAttribute(typeAttribute, utf16TextType);
    if (unsafeText)
        text = settingsUtf16Base64(text);

    // A key that also has sub-keys keeps its own value as text in front of
    // its child elements.
    if (node.children.empty() || (node.value.isValid() && !text.trimmed().isEmpty()))
        writer.writeCharacters(text);
    return true;
}

void logReadError(const QIODevice& device, const QXmlStreamReader& reader)
{
    QString file;
    if (const auto* fileDevice = dynamic_cast<const QFileDevice*>(&device))
        file = QStringLiteral("'%1' ").arg(DefaultSettings::shownFileName(fileDevice->fileName()));
    Log::error(QStringLiteral("DefaultSettings"),
               QStringLiteral("XML parsing error in %2: %3 at line %4, column %5 (offset: %6)")
                   .arg(file, reader.errorString(), QString::number(reader.lineNumber()),
                        QString::number(reader.columnNumber()), QString::number(reader.characterOffset())));
}

} // namespace

XmlSettingsFile::XmlSettingsFile(const QString& fileName)
    : DefaultSettings(fileName, Xml)
{
}

QSettings::Format XmlSettingsFile::xmlFormat()
{
    static const QSettings::Format format =
        QSettings::registerFormat(QStringLiteral("xml"), &XmlSettingsFile::readXml, &XmlSettingsFile::writeXml,
                                  Qt::CaseInsensitive);
    return format;
}

bool XmlSettingsFile::readXml(QIODevice& device, QSettings::SettingsMap& map)
{
    QXmlStreamReader reader(&device);
    std::unique_ptr<Node> root;
    Node* current = nullptr;

    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement: {
            if (!current) {
                if (reader.name() != rootName)
                    return false;
                root = std::make_unique<Node>(rootName, nullptr);
                current = root.get();
                break;
            }
            const QXmlStreamAttributes attributes = reader.attributes();
            QString name = reader.name().toString();
            if (attributes.hasAttribute(utf16NameAttribute)) {
                name = settingsFromUtf16Base64(attributes.value(utf16NameAttribute));
            } else if (attributes.hasAttribute(nameAttribute)) {
                name = attributes.value(nameAttribute).toString();
            } else if (attributes.hasAttribute(prefixAttribute)) {
                const QString prefix = attributes.value(prefixAttribute).toString();
                if (name.startsWith(prefix))
                    name.remove(0, prefix.size());
            }
            Node* child = current->addChild(name);
            const QStringView type = attributes.value(typeAttribute);
            if (type == byteArrayType)
                child->kind = ByteArray;
            else if (type == base64TextType)
                child->kind = Base64Text;
            else if (type == utf16TextType)
                child->kind = Utf16Text;
            current = child;
            break;
        }
        case QXmlStreamReader::EndElement:
            if (!current)
                break;
            if (!current->parent)
                return true; // the tree goes with `root`
            {
                // The finished element is always its parent's last child.
                Node* parent = current->parent;
                const QString index = current->name.toLower();
                if (parent->childIndex.value(index) == current)
                    parent->childIndex.remove(index);
                parent->children.pop_back();
                current = parent;
            }
            break;
        case QXmlStreamReader::Characters: {
            if (!current || reader.isWhitespace())
                break;
            const QString text = reader.text().toString();
            QVariant value;
            if (current->kind == ByteArray)
                value = QByteArray::fromBase64(text.toUtf8());
            else if (current->kind == Base64Text)
                value = QString::fromUtf8(QByteArray::fromBase64(text.toUtf8()));
            else if (current->kind == Utf16Text)
                value = settingsFromUtf16Base64(text);
            else
                value = text;
            map.insert(keyOf(current), value);
            break;
        }
        default:
            break;
        }
    }

    map.clear();
    if (reader.hasError())
        logReadError(device, reader);
    return false;
}

bool XmlSettingsFile::writeXml(QIODevice& device, const QSettings::SettingsMap& map)
{
    Node root(rootName, nullptr);
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        const QStringList parts = it.key().split(QLatin1Char('/'), Qt::SkipEmptyParts, Qt::CaseSensitive);
        if (parts.isEmpty())
            continue;
        Node* node = &root;
        for (qsizetype i = 0; i + 1 < parts.size(); ++i) {
            Node* found = node->childIndex.value(parts.at(i).toLower(), nullptr);
            node = found ? found : node->addChild(parts.at(i));
        }
        node->addChild(parts.last())->value = it.value();
    }

    QXmlStreamWriter writer(&device);
    writer.setAutoFormatting(true);
    writer.setAutoFormattingIndent(-1);
    writer.writeStartDocument();

    // Depth first with an explicit stack; null marks an element's end.
    std::vector<const Node*> stack{&root};
    while (!stack.empty()) {
        const Node* node = stack.back();
        stack.pop_back();
        if (!node) {
            writer.writeEndElement();
            continue;
        }
        stack.push_back(nullptr);
        if (node == &root)
            writer.writeStartElement(rootName);
        else if (!writeElement(writer, *node))
            return false;
        for (const auto& child : node->children)
            stack.push_back(child.get());
    }

    writer.writeEndDocument();
    // The file is replaced only when this returns true: every value must
    // have its text, and every byte must
    // have reached it (QSaveFile's commit would drop a failure of its last
    // write).
    if (writer.hasError())
        return false;
    if (auto* file = qobject_cast<QFileDevice*>(&device))
        return file->flush();
    return true;
}

} // namespace Ptv::Core
