#include "mvxdatacontrol/params/PresetsFile.h"

#include <algorithm>
#include <type_traits>
#include <utility>

#include <QHash>

#include <QDomDocument>
#include <QDomElement>

#include "core/DomTools.h"
#include "core/FileDoorQt.h"
#include "core/Log.h"
#include "data/DataPointerBox.h"
#include "mvxdata/content/Graph.h"
#include "mvxdata/content/Preset.h"
#include "mvxdatacontrol/data/UrlTools.h"
#include "mvxdatacontrol/graph/CompGraphController.h"
#include "mvxdatacontrol/params/PresetController.h"
#include "mvxdatacontrol/params/PresetInfo.h"
#include "mvxdatacontrol/params/PresetInputController.h"
#include "mvxdatacontrol/params/PresetInputInfo.h"
#include "mvxdatacontrol/params/PresetValue.h"

namespace Ptv::MVXDataControl {

namespace {

// The largest presets file read.
constexpr qint64 MaxPresetsFileBytes = qint64(64) << 20;

/// The attribute as an unsigned 32-bit decimal; false when absent, empty,
/// negative, not a number or too large.
bool readPresetsFileUnsigned(const QDomElement& element, const QString& name, std::uint32_t& result)
{
    const QString text = element.attribute(name);
    if (text.isEmpty() || text.startsWith(QLatin1Char('-')) || text.startsWith(QLatin1Char('+')))
        return false;
    bool ok = false;
    const unsigned int value = text.toUInt(&ok, 10);
    if (!ok)
        return false;
    result = value;
    return true;
}

/// The key of a preset within a file.
using PresetKey = std::pair<QString, QString>;

PresetKey presetKeyOf(const PresetInfo& preset)
{
    return {preset.pkgUrl, preset.label};
}

/// Positions of the items of one key in a list, oldest first, with how many
/// of the oldest have gone: the front is the first item of that key still
/// held.
struct KeyedPositions
{
    std::vector<std::size_t> positions;
    std::size_t gone = 0;

    bool hasFront() const { return gone < positions.size(); }
    std::size_t front() const { return positions[gone]; }
};

/// The items of the list without those marked gone, in order.
template <typename Item>
void dropGone(std::vector<Item>& list, const std::vector<bool>& gone)
{
    std::size_t kept = 0;
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (!gone[i])
            list[kept++] = std::move(list[i]);
    }
    list.resize(kept);
}

/// Appends the items to the list as adding them one after the other would,
/// each first removing the earliest held item of its key: a later duplicate
/// wins and takes the last place. Linear in the list and the items (a read
/// adds thousands at once). Null items are ignored.
template <typename Item, typename KeyOf>
void appendReplacingSameKey(std::vector<Item>& list, std::vector<Item>&& added, const KeyOf& keyOf)
{
    using Key = std::decay_t<decltype(keyOf(*added.front()))>;
    QHash<Key, KeyedPositions> held;
    for (const Item& item : added) {
        if (item)
            held[keyOf(*item)];
    }
    if (held.isEmpty())
        return;
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (!list[i])
            continue;
        const auto found = held.find(keyOf(*list[i]));
        if (found != held.end())
            found->positions.push_back(i);
    }
    std::vector<bool> gone(list.size() + added.size(), false);
    for (Item& item : added) {
        if (!item)
            continue;
        KeyedPositions& same = held[keyOf(*item)];
        if (same.hasFront())
            gone[same.positions[same.gone++]] = true;
        same.positions.push_back(list.size());
        list.push_back(std::move(item));
    }
    gone.resize(list.size());
    dropGone(list, gone);
}

/// For each item of `removed` in order: the earliest item of the list with
/// its key, handed to `take` with the removed item; when `take` says the
/// list's item is done, it leaves the list, and a later removed item of the
/// same key finds the next one. Linear in both lists.
template <typename Item, typename KeyOf, typename Take>
void subtractSameKey(std::vector<Item>& list, const std::vector<Item>& removed, const KeyOf& keyOf, const Take& take)
{
    using Key = std::decay_t<decltype(keyOf(*removed.front()))>;
    QHash<Key, KeyedPositions> held;
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (list[i])
            held[keyOf(*list[i])].positions.push_back(i);
    }
    std::vector<bool> gone(list.size(), false);
    // Items leave only after the loop: a list subtracted from itself is read
    // whole.
    for (const Item& item : removed) {
        if (!item)
            continue;
        const auto found = held.find(keyOf(*item));
        if (found == held.end() || !found->hasFront())
            continue;
        if (take(*list[found->front()], *item))
            gone[found->positions[found->gone++]] = true;
    }
    dropGone(list, gone);
}

} // namespace

// ---- PresetInputInfo ------------------------------------------------------------

PresetInputInfo::PresetInputInfo(QString identifier, std::uint32_t type, QString value, std::uint32_t uid)
    : identifier(std::move(identifier))
    , uid(uid)
    , type(type)
    , value(std::move(value))
{
}

PresetInputInfo::~PresetInputInfo() = default;

PresetValue PresetInputInfo::getValue() const
{
    return PresetValue::parse(value, PresetValue::typeFlagsFromIndex(type));
}

std::shared_ptr<PresetInputInfo> PresetInputInfo::fromController(const PresetInputController& controller)
{
    const boost::any held = controller.getValue();
    const std::uint32_t type =
        PresetValue::indexFromTypeFlags(PresetValue::typeFlagsOfValue(int(controller.getType()), held));
    const PresetValue value = PresetValue::fromAny(held);
    auto info = std::make_shared<PresetInputInfo>(QString::fromStdString(controller.getIdentifier()), type,
                                                  QString(), controller.getUid());
    const QString text = value.toString();
    if (value.isColor()) {
        // Components, then the spot colour after the first "|" (the spot
        // colour id may itself hold "|").
        const qsizetype bar = text.indexOf(QLatin1Char('|'));
        info->value = bar < 0 ? text : text.left(bar);
        info->spotColorInfo = bar < 0 ? QString() : text.mid(bar + 1);
    } else {
        info->value = text;
    }
    return info;
}

PresetValue PresetValue::fromString(const PresetInputInfo& info, int typeFlags)
{
    const PresetValue parsed = parse(info.value, typeFlags);
    if (parsed.isEmpty())
        return {};
    if (typeFlags == 0x10) {
        if (const auto* number = parsed.get<Ptv::Data::Vec<int, 1>>())
            return PresetValue(static_cast<unsigned int>((*number)[0]));
    }
    return parsed;
}

// ---- PresetInfo -------------------------------------------------------------------

PresetInfo::PresetInfo(QString pkgUrl, QString label, QString userTags)
    : pkgUrl(std::move(pkgUrl))
    , label(std::move(label))
    , userTags(std::move(userTags))
{
}

PresetInfo::~PresetInfo() = default;

std::shared_ptr<PresetInputInfo> PresetInfo::findInput(const QString& identifier) const
{
    for (const auto& input : inputs) {
        if (input->identifier == identifier)
            return input;
    }
    return nullptr;
}

void PresetInfo::addInput(const std::shared_ptr<PresetInputInfo>& input)
{
    std::vector<std::shared_ptr<PresetInputInfo>> added{input};
    appendReplacingSameKey(inputs, std::move(added), [](const PresetInputInfo& held) { return held.identifier; });
}

void PresetInfo::addInputFromController(const PresetInputController& controller)
{
    inputs.push_back(PresetInputInfo::fromController(controller));
}

void PresetInfo::subtract(const PresetInfo& other)
{
    subtractSameKey(
        inputs, other.inputs, [](const PresetInputInfo& held) { return held.identifier; },
        [](const PresetInputInfo& held, const PresetInputInfo& removed) {
            return held.uid == removed.uid && held.value == removed.value;
        });
}

std::shared_ptr<PresetInfo> PresetInfo::fromController(const PresetController& controller)
{
    auto preset = std::make_shared<PresetInfo>(PresetsFile::presetGraphUrl(controller),
                                               QString::fromStdString(controller.getLabel()),
                                               QString::fromStdString(controller.getUserTags()));
    const std::uint32_t count = controller.getPresetInputCount();
    for (std::uint32_t i = 0; i < count; ++i) {
        if (const PresetInputController* input = controller.getPresetInputController(i))
            preset->addInputFromController(*input);
    }
    return preset;
}

// ---- PresetsFile --------------------------------------------------------------------

PresetsFile::PresetsFile() = default;
PresetsFile::~PresetsFile() = default;

bool PresetsFile::read(const QDomNode& node)
{
    const QDomElement root = node.firstChildElement(QStringLiteral("mvxpresets"));
    if (root.isNull())
        return false;
    std::vector<std::shared_ptr<PresetInfo>> read;
    for (QDomElement element = root.firstChildElement(QStringLiteral("mvxpreset")); !element.isNull();
         element = element.nextSiblingElement(QStringLiteral("mvxpreset"))) {
        const QString pkgUrl = element.attribute(QStringLiteral("pkgurl"));
        if (pkgUrl.isEmpty())
            continue;
        auto preset = std::make_shared<PresetInfo>(pkgUrl, element.attribute(QStringLiteral("label")),
                                                   element.attribute(QStringLiteral("usertags")));
        std::vector<std::shared_ptr<PresetInputInfo>> inputs;
        for (QDomElement item = element.firstChildElement(QStringLiteral("presetinput")); !item.isNull();
             item = item.nextSiblingElement(QStringLiteral("presetinput"))) {
            const QString identifier = item.attribute(QStringLiteral("identifier"));
            std::uint32_t uid = 0;
            std::uint32_t type = 0;
            if (identifier.isEmpty() || !readPresetsFileUnsigned(item, QStringLiteral("uid"), uid) ||
                !readPresetsFileUnsigned(item, QStringLiteral("type"), type))
                continue;
            QString value = item.attribute(QStringLiteral("value"));
            if (value.isEmpty())
                continue;
            const QString spotColor = item.attribute(QStringLiteral("spotcolorinfo"));
            if (!spotColor.isEmpty())
                value += QLatin1Char('|') + spotColor;
            inputs.push_back(std::make_shared<PresetInputInfo>(identifier, type, value, uid));
        }
        // Duplicates resolve as adding each in turn would, in one pass.
        appendReplacingSameKey(preset->inputs, std::move(inputs),
                               [](const PresetInputInfo& held) { return held.identifier; });
        if (!preset->inputs.empty())
            read.push_back(std::move(preset));
    }
    appendReplacingSameKey(presets, std::move(read), presetKeyOf);
    return true;
}

namespace {

/// Whether a presets document may go into a DOM; says in the log why not.
template <typename Source>
bool presetsNestWithin(const Source& source, const QString& name)
{
    int line = 0;
    if (Ptv::Core::DomTools::nestsWithin(source, Ptv::Core::DomTools::MaximumDomDepth, &line))
        return true;
    Ptv::Core::Log::warning(QStringLiteral("PresetsFile"),
                            QStringLiteral("%1 is not read: its elements are nested too deeply (line %2)")
                                .arg(name, QString::number(line)));
    return false;
}

} // namespace

bool PresetsFile::readFromText(const QString& text)
{
    QDomDocument document;
    if (!presetsNestWithin(text, QStringLiteral("The presets text")) || !document.setContent(text))
        return false;
    return read(document);
}

bool PresetsFile::readFromFile(const QString& path)
{
    QDomDocument document;
    if (!loadDocument(path, document))
        return false;
    return read(document);
}

bool PresetsFile::loadDocument(const QString& path, QDomDocument& document)
{
    QByteArray text;
    if (!Ptv::Core::FileDoorQt::readFile(path, MaxPresetsFileBytes, text))
        return false;
    if (!presetsNestWithin(text, QStringLiteral("\"%1\"").arg(path)))
        return false;
    return bool(document.setContent(text));
}

bool PresetsFile::write(QDomDocument& document) const
{
    // A text that XML cannot hold (a control character, a lone surrogate)
    // would be written as something else or make the file unreadable: the
    // file is not written at all.
    for (const auto& preset : presets) {
        if (preset->inputs.empty())
            continue;
        bool writable = Ptv::Core::DomTools::isXmlText(preset->pkgUrl) && Ptv::Core::DomTools::isXmlText(preset->label) &&
                        Ptv::Core::DomTools::isXmlText(preset->userTags);
        for (const auto& input : preset->inputs) {
            writable = writable && Ptv::Core::DomTools::isXmlText(input->identifier) &&
                       Ptv::Core::DomTools::isXmlText(input->value) && Ptv::Core::DomTools::isXmlText(input->spotColorInfo);
        }
        if (!writable)
            return false;
    }
    QDomElement root = document.createElement(QStringLiteral("mvxpresets"));
    root.setAttribute(QStringLiteral("formatversion"), QString::number(1.0));
    document.appendChild(root);
    int count = 0;
    for (const auto& preset : presets) {
        if (preset->inputs.empty())
            continue;
        QDomElement element = document.createElement(QStringLiteral("mvxpreset"));
        element.setAttribute(QStringLiteral("pkgurl"), preset->pkgUrl);
        element.setAttribute(QStringLiteral("label"), preset->label);
        element.setAttribute(QStringLiteral("usertags"), preset->userTags);
        for (const auto& input : preset->inputs) {
            QDomElement item = document.createElement(QStringLiteral("presetinput"));
            item.setAttribute(QStringLiteral("identifier"), input->identifier);
            item.setAttribute(QStringLiteral("uid"), QString::number(input->uid));
            item.setAttribute(QStringLiteral("type"), QString::number(input->type));
            item.setAttribute(QStringLiteral("value"), input->value);
            if (!input->spotColorInfo.isEmpty())
                item.setAttribute(QStringLiteral("spotcolorinfo"), input->spotColorInfo);
            element.appendChild(item);
        }
        if (element.hasChildNodes()) {
            root.appendChild(element);
            ++count;
        }
    }
    root.setAttribute(QStringLiteral("count"), QString::number(count));
    return true;
}

bool PresetsFile::writeToFile(const QString& path) const
{
    QDomDocument document;
    return write(document) && saveDocument(path, document);
}

bool PresetsFile::saveDocument(const QString& path, const QDomDocument& document)
{
    const QByteArray bytes = document.toByteArray(1);
    if (bytes.isEmpty())
        return false;
    // The new file is renamed over what stands there (never a device, a FIFO
    // or a socket) only once every byte of the new text is on disk: a short
    // write or a failed flush leaves it as it was.
    return Ptv::Core::FileDoorQt::writeFile(path, bytes);
}

std::shared_ptr<PresetInfo> PresetsFile::findPreset(const QString& pkgUrl, const QString& label) const
{
    for (const auto& preset : presets) {
        if (preset->pkgUrl == pkgUrl && preset->label == label)
            return preset;
    }
    return nullptr;
}

std::shared_ptr<PresetInfo> PresetsFile::findPresetByLabel(const QString& label) const
{
    for (const auto& preset : presets) {
        if (preset->label == label)
            return preset;
    }
    return nullptr;
}

void PresetsFile::addPreset(const std::shared_ptr<PresetInfo>& preset)
{
    std::vector<std::shared_ptr<PresetInfo>> added{preset};
    appendReplacingSameKey(presets, std::move(added), presetKeyOf);
}

void PresetsFile::subtract(const PresetsFile& other)
{
    subtractSameKey(presets, other.presets, presetKeyOf, [](PresetInfo& held, const PresetInfo& removed) {
        held.subtract(removed);
        return held.inputs.empty();
    });
}

std::shared_ptr<PresetsFile> PresetsFile::fromGraphController(const CompGraphController& controller)
{
    auto file = std::make_shared<PresetsFile>();
    const std::uint32_t count = controller.getPresetCount();
    for (std::uint32_t i = 0; i < count; ++i) {
        if (const PresetController* preset = controller.getPresetController(i))
            file->addPresetFromController(*preset);
    }
    return file;
}

void PresetsFile::addPresetFromController(const PresetController& controller)
{
    presets.push_back(PresetInfo::fromController(controller));
}

QString PresetsFile::presetGraphUrl(const PresetController& controller)
{
    const Ptv::MVXData::Content::Preset* preset = controller.getPreset();
    if (!preset || !preset->parent())
        return {};
    const Ptv::Data::DataPointerBox<Ptv::Data::BaseObject> graph(preset->parent()->parent());
    return graph ? UrlTools::getObjectUrl(graph.get()) : QString();
}

} // namespace Ptv::MVXDataControl
