#include "mvxdatacontrol/params/PresetsFile.h"

#include <algorithm>

#include <QDomDocument>
#include <QDomElement>
#include <QFile>
#include <QSaveFile>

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
    if (!input)
        return;
    const auto held = std::find_if(inputs.begin(), inputs.end(),
                                   [&input](const auto& other) { return other->identifier == input->identifier; });
    if (held != inputs.end())
        inputs.erase(held);
    inputs.push_back(input);
}

void PresetInfo::addInputFromController(const PresetInputController& controller)
{
    inputs.push_back(PresetInputInfo::fromController(controller));
}

void PresetInfo::subtract(const PresetInfo& other)
{
    for (const auto& removed : other.inputs) {
        const auto held = std::find_if(inputs.begin(), inputs.end(), [&removed](const auto& input) {
            return input->identifier == removed->identifier;
        });
        if (held != inputs.end() && (*held)->uid == removed->uid && (*held)->value == removed->value)
            inputs.erase(held);
    }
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
    for (QDomElement element = root.firstChildElement(QStringLiteral("mvxpreset")); !element.isNull();
         element = element.nextSiblingElement(QStringLiteral("mvxpreset"))) {
        const QString pkgUrl = element.attribute(QStringLiteral("pkgurl"));
        if (pkgUrl.isEmpty())
            continue;
        auto preset = std::make_shared<PresetInfo>(pkgUrl, element.attribute(QStringLiteral("label")),
                                                   element.attribute(QStringLiteral("usertags")));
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
            preset->addInput(std::make_shared<PresetInputInfo>(identifier, type, value, uid));
        }
        if (!preset->inputs.empty())
            addPreset(preset);
    }
    return true;
}

bool PresetsFile::readFromText(const QString& text)
{
    QDomDocument document;
    if (!document.setContent(text))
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
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const bool parsed = document.setContent(&file);
    file.close();
    return parsed;
}

bool PresetsFile::write(QDomDocument& document) const
{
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
    write(document);
    return saveDocument(path, document);
}

bool PresetsFile::saveDocument(const QString& path, const QDomDocument& document)
{
    const QByteArray bytes = document.toByteArray(1);
    if (bytes.isEmpty())
        return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // The old file is replaced only once every byte of the new text is on
    // disk: a short write or a failed flush leaves it as it was.
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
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
    if (!preset)
        return;
    const auto held = std::find_if(presets.begin(), presets.end(), [&preset](const auto& other) {
        return other->pkgUrl == preset->pkgUrl && other->label == preset->label;
    });
    if (held != presets.end())
        presets.erase(held);
    presets.push_back(preset);
}

void PresetsFile::subtract(const PresetsFile& other)
{
    for (const auto& removed : other.presets) {
        const auto held = std::find_if(presets.begin(), presets.end(), [&removed](const auto& preset) {
            return preset->pkgUrl == removed->pkgUrl && preset->label == removed->label;
        });
        if (held == presets.end())
            continue;
        (*held)->subtract(*removed);
        if ((*held)->inputs.empty())
            presets.erase(held);
    }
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
