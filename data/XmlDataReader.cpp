#include "data/XmlDataReader.h"

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <boost/lexical_cast.hpp>

#include <QCoreApplication>

#include "core/PathNames.h"
#include "data/AttributeBase.h"
#include "data/ContainerListBase.h"
#include "data/ContainerStruct.h"
#include "data/ContainerUnionBase.h"
#include "data/DataFactory.h"
#include "data/XmlName.h"

namespace Ptv::Data {

namespace {

QString tr(const char* text)
{
    return QCoreApplication::translate("QObject", text);
}

/// Members of a structure still to be read, each with its element-name
/// record (asked once per member rather than once per comparison), with
/// room for 32 before the heap is needed; a matched member leaves by taking
/// the last one's place.
class Candidates
{
public:
    struct Member
    {
        BaseObject* object;
        const XmlName* name;
    };

    void push(BaseObject* member)
    {
        const Member entry{member, &member->xmlName()};
        if (m_size < m_fixed.size())
            m_fixed[m_size] = entry;
        else {
            if (m_more.empty())
                m_more.assign(m_fixed.begin(), m_fixed.end());
            m_more.push_back(entry);
        }
        ++m_size;
    }
    std::size_t size() const { return m_size; }
    BaseObject* at(std::size_t i) const { return member(i).object; }
    const XmlName& nameAt(std::size_t i) const { return *member(i).name; }
    void removeAt(std::size_t i)
    {
        if (m_more.empty())
            m_fixed[i] = m_fixed[m_size - 1];
        else {
            m_more[i] = m_more[m_size - 1];
            m_more.pop_back();
        }
        --m_size;
    }

private:
    const Member& member(std::size_t i) const { return m_more.empty() ? m_fixed[i] : m_more[i]; }

    std::array<Member, 32> m_fixed{};
    std::vector<Member> m_more;
    std::size_t m_size = 0;
};

} // namespace

class XmlDataReader::Data
{
public:
    Data(XmlDataReader* stream, const Factories& factories)
        : stream(stream)
        , factories(factories)
    {
    }

    int read(ContainerStruct* root, Ptv::Core::ProgressCB* callback);

    int readObject(BaseObject* object);
    int readKind(BaseObject* object);
    int readAttribute(AttributeBase* attribute);
    int readStruct(ContainerStruct* structure);
    int readList(ContainerListBase* list);
    int readUnion(ContainerUnionBase* container);
    int readEndElement();
    void collectChildrenT(const BaseObject* structure, Candidates& candidates) const;

    XmlDataReader* stream;
    std::optional<ProgressTracker> progress;
    Factories factories;
    std::string text;
    int depth = 0;
    std::vector<std::pair<int, Converter>> converters;

private:
    /// Reads the next token, passing over blank text.
    void step()
    {
        do {
            stream->readNext();
        } while (stream->isCharacters() && stream->isWhitespace());
    }
    int streamError() const { return stream->hasError() ? int(stream->error()) : 0; }
    int fail(int code, const QString& message)
    {
        stream->raiseError(message);
        return code;
    }
    void reportProgress()
    {
        if (progress)
            progress->update();
    }
    BaseObject* create(const BaseObject* container, BaseObject* created) const
    {
        if (created)
            return created;
        const QStringView name = stream->name();
        for (const QSharedPointer<DataFactory>& factory : factories) {
            if (!factory)
                continue;
            if (BaseObject* made = factory->create(container, name))
                return made;
        }
        return nullptr;
    }
    const std::string& utf8(QStringView value);
    /// The bytes an attribute of the record takes for the value text: the
    /// text's own UTF-8, or what the converters of its mask make of it.
    const std::string& valueBytes(QStringView value, const XmlName& record);
    /// A new entry of an initialised container is marked initialised as
    /// soon as it is made, while its members are fresh in the cache, rather
    /// than walked by its container's adoption once it is read: what lists
    /// it holds are then initialised when their entries come, so the whole
    /// branch is marked once, as it is built.
    static void takeInitialization(const BaseObject* container, BaseObject* child)
    {
        if (container->isInitialized() && !child->isInitialized())
            child->propagateInitializationFinishedToChildren();
    }
};

const std::string& XmlDataReader::Data::utf8(QStringView value)
{
    // ASCII text (nearly every value) is copied unit by unit into the
    // reused string; anything else is converted as a whole.
    const std::size_t size = std::size_t(value.size());
    text.resize(size);
    char* out = text.data();
    const char16_t* in = value.utf16();
    for (std::size_t i = 0; i < size; ++i) {
        const char16_t unit = in[i];
        if (unit >= 0x80) {
            const QByteArray bytes = value.toUtf8();
            text.assign(bytes.constData(), std::size_t(bytes.size()));
            return text;
        }
        out[i] = char(unit);
    }
    return text;
}

const std::string& XmlDataReader::Data::valueBytes(QStringView value, const XmlName& record)
{
    if (converters.empty() || record.converterMask == 0)
        return utf8(value);
    QString converted = value.toString();
    bool applied = false;
    for (const auto& [mask, converter] : converters) {
        if ((mask & record.converterMask) == mask) {
            converted = converter(converted);
            applied = true;
        }
    }
    if (!applied)
        return utf8(value);
    text = Ptv::Core::PathNames::bytes(converted);
    return text;
}

int XmlDataReader::Data::read(ContainerStruct* root, Ptv::Core::ProgressCB* callback)
{
    progress.emplace(*stream, callback);
    while (!stream->isStartElement() && !stream->atEnd()) {
        step();
        if (stream->hasError())
            return streamError();
    }
    if (!stream->isStartElement())
        return streamError();
    const QString& rootName = root->xmlName().name;
    if (stream->name() != rootName)
        return fail(BadRoot, tr("Reading Xml Error: Bad root"));
    const int code = readObject(root);
    if (code != 0)
        return code;
    return streamError();
}

int XmlDataReader::Data::readObject(BaseObject* object)
{
    // Every nested element costs stack: a file nested deeper than any
    // package needs is refused rather than allowed to exhaust it.
    if (depth >= MaximumDepth) {
        return fail(TooDeep, tr("Reading Xml Error: elements nested too deeply (line=%1, column=%2)")
                                 .arg(stream->lineNumber())
                                 .arg(stream->columnNumber()));
    }
    ++depth;
    const int code = readKind(object);
    --depth;
    return code;
}

int XmlDataReader::Data::readKind(BaseObject* object)
{
    switch (object->kind()) {
    case BaseObject::Kind::Attribute:
        return readAttribute(static_cast<AttributeBase*>(object));
    case BaseObject::Kind::Struct:
        return readStruct(static_cast<ContainerStruct*>(object));
    case BaseObject::Kind::List:
        return readList(static_cast<ContainerListBase*>(object));
    case BaseObject::Kind::Union:
        return readUnion(static_cast<ContainerUnionBase*>(object));
    case BaseObject::Kind::Other:
        break;
    }
    if (auto* container = dynamic_cast<ContainerUnionBase*>(object))
        return readUnion(container);
    // Not a kind the form knows: read nothing of it.
    stream->skipCurrentElement();
    if (stream->hasError())
        return streamError();
    step();
    return streamError();
}

int XmlDataReader::Data::readAttribute(AttributeBase* attribute)
{
    {
        // The copy of the stream's attribute list goes before the next
        // token: held, it would make the stream copy the list when it
        // clears it.
        const QXmlStreamAttributes attributes = stream->attributes();
        const QLatin1StringView valueName("v");
        if (!attributes.hasAttribute(valueName)) {
            return fail(MissingValue, tr("Reading Xml Error: Attribute '%1' not found (line=%2, column=%3)")
                                          .arg(QStringLiteral("v"))
                                          .arg(stream->lineNumber())
                                          .arg(stream->columnNumber()));
        }
        const QStringView value = attributes.value(valueName);
        try {
            attribute->fromString(valueBytes(value, attribute->xmlName()));
        } catch (const boost::bad_lexical_cast&) {
            // A value text the attribute cannot take is a read error, not
            // an exception through the caller.
            return fail(InvalidValue, tr("Reading Xml Error: Invalid value '%1' for '%2' (line=%3, column=%4)")
                                          .arg(value.toString(), stream->name().toString())
                                          .arg(stream->lineNumber())
                                          .arg(stream->columnNumber()));
        }
    }
    step();
    if (stream->hasError())
        return streamError();
    return readEndElement();
}

void XmlDataReader::Data::collectChildrenT(const BaseObject* structure, Candidates& candidates) const
{
    structure->forEachChild([&candidates](BaseObject* member) {
        candidates.push(member);
        return false;
    });
}

int XmlDataReader::Data::readStruct(ContainerStruct* structure)
{
    step();
    if (stream->hasError())
        return streamError();
    Candidates candidates;
    collectChildrenT(structure, candidates);
    while (stream->isStartElement()) {
        const QStringView name = stream->name();
        std::size_t match = candidates.size();
        for (std::size_t i = 0; i < candidates.size(); ++i) {
            const QString& candidate = candidates.nameAt(i).name;
            if (candidate.size() == name.size() && candidate == name) {
                match = i;
                break;
            }
        }
        if (match < candidates.size()) {
            BaseObject* member = candidates.at(match);
            candidates.removeAt(match);
            const int code = readObject(member);
            if (code != 0)
                return code;
            continue;
        }
        stream->skipCurrentElement();
        if (stream->hasError())
            return streamError();
        reportProgress();
        if (!stream->isEndElement()) {
            return fail(NotWellFormed, tr("Reading Xml Error: Invalid End Element (line=%1, column=%2)")
                                           .arg(stream->lineNumber())
                                           .arg(stream->columnNumber()));
        }
        step();
        if (stream->hasError())
            return streamError();
    }
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        if (!candidates.nameAt(i).optional) {
            return fail(MissingMember, tr("Reading Xml Error: invalid member %1 (line=%2, column=%3)")
                                           .arg(stream->name().toString())
                                           .arg(stream->lineNumber())
                                           .arg(stream->columnNumber()));
        }
    }
    return readEndElement();
}

int XmlDataReader::Data::readList(ContainerListBase* list)
{
    step();
    while (!stream->hasError() && stream->isStartElement()) {
        std::unique_ptr<BaseObject> child(create(list, list->createChild(stream->name())));
        if (!child) {
            stream->skipCurrentElement();
            if (stream->hasError())
                return streamError();
            step();
            continue;
        }
        takeInitialization(list, child.get());
        const int code = readObject(child.get());
        if (code != 0)
            return code;
        list->pushBackNoHistory(child.release());
    }
    if (stream->hasError())
        return streamError();
    return readEndElement();
}

int XmlDataReader::Data::readUnion(ContainerUnionBase* container)
{
    step();
    if (stream->hasError())
        return streamError();
    if (stream->isStartElement()) {
        std::unique_ptr<BaseObject> child(create(container, container->createChild(stream->name())));
        if (!child) {
            stream->skipCurrentElement();
            if (stream->hasError())
                return streamError();
            step();
            if (stream->hasError())
                return streamError();
        } else {
            takeInitialization(container, child.get());
            const int code = readObject(child.get());
            if (code != 0)
                return code;
            container->setNoHistory(child.release());
        }
    }
    return readEndElement();
}

int XmlDataReader::Data::readEndElement()
{
    reportProgress();
    if (stream->isEndElement()) {
        step();
        return streamError();
    }
    return fail(NotWellFormed, tr("Reading Xml Error: Invalid End Element (line=%1, column=%2)")
                                   .arg(stream->lineNumber())
                                   .arg(stream->columnNumber()));
}

XmlDataReader::XmlDataReader(const QString& document, const Factories& factories)
    : QXmlStreamReader(document)
    , d(new Data(this, factories))
{
    // The form has no namespaces; resolving them costs time on every
    // element.
    setNamespaceProcessing(false);
}

XmlDataReader::XmlDataReader(QIODevice* device, const Factories& factories)
    : QXmlStreamReader(device)
    , d(new Data(this, factories))
{
    // The form has no namespaces; resolving them costs time on every
    // element.
    setNamespaceProcessing(false);
}

XmlDataReader::~XmlDataReader()
{
    delete d;
}

void XmlDataReader::addValueConverter(int mask, Converter converter)
{
    d->converters.emplace_back(mask, std::move(converter));
}

int XmlDataReader::read(ContainerStruct* root, Ptv::Core::ProgressCB* progress)
{
    if (!root)
        return 0;
    return d->read(root, progress);
}

} // namespace Ptv::Data
