/*
 * Converts binary "scene" options into readable ones and prefixes the names of baking options.
 * convertResourceOptions() decodes each scene option into a map and passes it to
 * generateSceneOptions(), which runs two passes: sceneValuesToText() turns the values into text,
 * then reorganizeSceneValues() merges entries that belong together. The second pass needs the
 * complete text map, because it looks up sibling entries by key. The generated options take the
 * place of the old one, which is removed afterwards.
 */
#include "mvxdatacontrol/updaters/MVXFormatUpdater20175.h"

#include <QDataStream>

#include "core/Msg.h"
#include "mvxdatacontrol/updaters/FormatUpdaterDom.h"
#include "mvxdatacontrol/updaters/LegacyVariantReader.h"

namespace Ptv::MVXDataControl {

namespace {

QString sceneBoolText(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

QStringList sceneItemTexts(const QVariantList& items)
{
    QStringList texts;
    texts.reserve(items.size());
    for (const QVariant& item : items)
        texts.append(item.toString());
    return texts;
}

// The head depends on the number of items: none or one gives no head, two to four give the base
// name with the count, such as "float3", and more give "list". The colour flag matters only in the
// middle range, where it replaces the base name.
QString tupleHead(const QString& baseName, qsizetype count, bool color)
{
    if (count <= 1)
        return {};
    if (count <= 4)
        return color ? QStringLiteral("ColorRGBA") : baseName + QString::number(count);
    return QStringLiteral("list");
}

QString joinTuple(const QString& head, const QStringList& items)
{
    const QString joined = items.join(QLatin1Char(','));
    // Without a head the items stand bare: "float3" with 1, 2, 3 gives "float3(1,2,3)", while a
    // single 5 gives "5".
    return head.isEmpty() ? joined : head + QLatin1Char('(') + joined + QLatin1Char(')');
}

/// The text of a post-effect parameter record ("type" and "value").
QString postEffectParameterText(const QVariantMap& record)
{
    const QVariant value = record.value(QStringLiteral("value"));
    // A record without "type" yields 0 here and is thus treated as a boolean.
    switch (record.value(QStringLiteral("type")).toUInt()) {
    case 0:
        return sceneBoolText(value.toBool());
    case 1:
    case 2:
    case 3:
        return value.toString();
    // Types 4 and 5 hold lists: the integers 8 and 4 become "int2(8,4)".
    case 4:
        return MVXFormatUpdater20175::tupleText(QStringLiteral("int"), sceneItemTexts(value.toList()));
    case 5:
        return MVXFormatUpdater20175::tupleText(QStringLiteral("float"), sceneItemTexts(value.toList()));
    // An unknown type gives an empty text; the caller still keeps the entry under its key.
    default:
        return {};
    }
}

/// The text of a material parameter list.
QString materialParameterText(const QVariantList& items)
{
    const qsizetype count = items.size();
    if (count == 0)
        return {};
    QString baseName;
    // The first item decides the type for the whole list, so the list is taken to be uniform.
    switch (items.first().typeId()) {
    case QMetaType::Bool:
        // A list of several booleans has no text form and gives an empty string.
        return count == 1 ? sceneBoolText(items.first().toBool()) : QString();
    case QMetaType::Int:
        baseName = QStringLiteral("int");
        break;
    case QMetaType::UInt:
        break;
    case QMetaType::Double:
    case QMetaType::Float:
        baseName = QStringLiteral("float");
        break;
    default:
        return {};
    }
    if (count == 1)
        return items.first().toString();
    const QStringList texts = sceneItemTexts(items);
    // Long lists divisible by three are written as triples: 18 floats become "list(" with six
    // "float3(...)" groups. Nine floats stay a flat "list(...)" because they are below the limit,
    // and 20 do so because they do not divide evenly.
    if (count > 16 && count % 3 == 0) {
        QStringList groups;
        // The divisibility test above guarantees that the last group is complete too.
        for (qsizetype i = 0; i < count; i += 3)
            groups.append(baseName + QStringLiteral("3(") + texts.mid(i, 3).join(QLatin1Char(',')) + QLatin1Char(')'));
        return QStringLiteral("list(") + groups.join(QLatin1Char(',')) + QLatin1Char(')');
    }
    return MVXFormatUpdater20175::tupleText(baseName, texts);
}

} // namespace

MVXFormatUpdater20175::MVXFormatUpdater20175(const Ptv::Core::Extensions::DataVersion& version, quint8 options)
    : MVXFormatUpdater(version, {}, options, true,
                       {"Zel::Core::MVXFormatUpdater20175", nullptr,
                        QT_TRANSLATE_NOOP("Zel::Core::MVXFormatUpdater20175",
                                          "Change format of options stored on scene resources for baking and 3DView"),
                        QT_TRANSLATE_NOOP("Zel::Core::MVXFormatUpdater20175",
                                          "Convert 'scene' option from binary format to human readable format and "
                                          "prefix all baking options by 'baking/'")},
                       0)
{
}

bool MVXFormatUpdater20175::update(QIODevice* device, const QSharedPointer<Ptv::Core::Msg>& report,
                                   Ptv::Core::ProgressCB* progress) const
{
    return UpdaterTools::runDomUpdate(device, report, progress, legacyFrame(UpdaterTools::DomUpdateVariant::B),
                                      &MVXFormatUpdater20175::convertResourceOptions);
}

bool MVXFormatUpdater20175::convertResourceOptions(UpdaterDocument& document,
                                                   const QSharedPointer<Ptv::Core::Msg>& report)
{
    static const QString optionName = QStringLiteral("option");
    static const QString bakingPrefix = QStringLiteral("bakingresource");
    bool found = false;
    const FormatUpdaterDom::ElementList resources = FormatUpdaterDom::getChildElements(
        FormatUpdaterDom::getContentElement(document), QStringLiteral("resource"), true);
    for (const UpdaterElement& resource : resources) {
        UpdaterElement options = resource.firstChildElement(QStringLiteral("options"));
        if (options.isNull())
            continue;
        int generated = 0;
        int baking = 0;
        UpdaterElement next;
        for (UpdaterElement option = options.firstChildElement(optionName); !option.isNull(); option = next) {
            // The successor is fetched first, because the option may be removed below and would
            // then no longer lead to it. Generated options are inserted ahead of the old one, so
            // this walk does not meet them.
            next = option.nextSiblingElement(optionName);
            const UpdaterElement name = option.firstChildElement(QStringLiteral("name"));
            if (name.isNull())
                continue;
            const QString text = FormatUpdaterDom::getValue(name);
            if (text == QLatin1String("scene")) {
                const UpdaterElement value = option.firstChildElement(QStringLiteral("value"));
                // A scene option without a value element generates nothing but is still removed.
                if (!value.isNull()) {
                    const QByteArray data = QByteArray::fromBase64(FormatUpdaterDom::getValue(value).toUtf8());
                    QDataStream in(data);
                    in.setVersion(LegacyVariantReader::StreamVersion);
                    LegacyVariantReader reader(in);
                    QVariantMap map;
                    // The return value is not used, since status() tells an unsupported type apart
                    // from other failures and the two are handled differently.
                    reader.readVariantMap(map);
                    if (reader.status() == LegacyVariantReader::Unsupported) {
                        // Settings this program does not read are kept as
                        // they are rather than dropped.
                        if (report) {
                            report->addChild(QStringLiteral("The 'scene' option was kept: it holds a value of type "
                                                            "%1, which is not converted")
                                                 .arg(reader.unsupportedType()),
                                             Ptv::Core::Msg::Warning);
                        }
                        continue;
                    }
                    // After any other failure the part read so far is discarded, so no options are
                    // generated from half a map.
                    if (reader.status() != LegacyVariantReader::Ok)
                        map.clear();
                    generated = generateSceneOptions(document, options, option, map);
                }
                // The removal has to follow the generation, which uses the old option as its
                // insertion point.
                options.removeChild(option);
                found = true;
            } else if (text.startsWith(bakingPrefix)) {
                // The full old name is kept behind the prefix: "bakingresource1" becomes
                // "baking/bakingresource1". It then no longer starts with the searched text, so a
                // second run does not prefix it again.
                setValueAttribute(name, QStringLiteral("baking/") + text);
                ++baking;
                found = true;
            }
        }
        if (report && generated != 0) {
            report->addChild(QStringLiteral("%1 'scene' options have been generated").arg(generated),
                             Ptv::Core::Msg::AutoChange);
        }
        if (report && baking != 0) {
            report->addChild(QStringLiteral("%1 'baking' options have been converted.").arg(baking),
                             Ptv::Core::Msg::AutoChange);
        }
    }
    return found;
}

int MVXFormatUpdater20175::generateSceneOptions(UpdaterDocument& document, UpdaterElement options,
                                                const UpdaterElement& oldOption, const QVariantMap& map)
{
    // The text pass keeps all the original keys; entries are renamed and dropped in the second
    // pass alone.
    const TextMap texts = reorganizeSceneValues(sceneValuesToText(map));
    int count = 0;
    for (auto entry = texts.cbegin(); entry != texts.cend(); ++entry) {
        UpdaterElement option = document.createElement(QStringLiteral("option"));
        // Colons in a key become underscores: "a/b:c" is stored as "scene/a/b_c".
        FormatUpdaterDom::appendValueElement(option, QStringLiteral("name"),
                                             QStringLiteral("scene/")
                                                 + QString(entry.key()).replace(QLatin1Char(':'), QLatin1Char('_')));
        FormatUpdaterDom::appendValueElement(option, QStringLiteral("value"), entry.value());
        // Inserting before the same old option each time keeps the new options in map order.
        options.insertBefore(option, oldOption);
        ++count;
    }
    return count;
}

MVXFormatUpdater20175::TextMap MVXFormatUpdater20175::sceneValuesToText(const QVariantMap& map)
{
    TextMap texts;
    for (auto entry = map.cbegin(); entry != map.cend(); ++entry) {
        const QString& key = entry.key();
        const QVariant& value = entry.value();
        QString text = value.toString();
        // Maps and lists have no direct string form and arrive here empty. A value that is really
        // an empty string gets here as well, but fails both type tests and stays empty.
        if (text.isEmpty()) {
            if (value.typeId() == QMetaType::QVariantMap && key.contains(QStringLiteral("/post_effect/parameters/"))
                && key.endsWith(QStringLiteral("/value"))) {
                text = postEffectParameterText(value.toMap());
            } else if (value.typeId() == QMetaType::QVariantList
                       && key.contains(QStringLiteral("/material/parameters/"))
                       && key.endsWith(QStringLiteral("/value"))) {
                text = materialParameterText(value.toList());
            }
        }
        // Entries without a text form are kept with an empty text, so no key is lost in this pass.
        texts.insert(key, text);
    }
    return texts;
}

MVXFormatUpdater20175::TextMap MVXFormatUpdater20175::reorganizeSceneValues(const TextMap& texts)
{
    auto endsWithAny = [](const QString& key, std::initializer_list<const char*> endings) {
        for (const char* ending : endings) {
            if (key.endsWith(QLatin1String(ending)))
                return true;
        }
        return false;
    };
    TextMap result;
    // The loop reads from the input and writes to a separate result, so sibling lookups find the
    // original keys whatever the order. A continue drops an entry, in many cases because its text
    // is merged into the entry of a sibling.
    for (auto entry = texts.cbegin(); entry != texts.cend(); ++entry) {
        QString key = entry.key();
        QString value = entry.value();
        // 1. Entity components: tuples.
        if (key.startsWith(QLatin1String("database/scene/entities")) && key.contains(QLatin1String("/components/"))) {
            // Empty parts are kept so that the count reflects the number of fields: "1;;3" still
            // counts as three.
            const QStringList parts = value.split(QLatin1Char(';'), Qt::KeepEmptyParts);
            const qsizetype count = parts.size();
            // Pairs, quadruples and 16 values are converted only under the listed keys, but three
            // values under any component key: "1920;1080" as a resolution becomes
            // "int2(1920,1080)", and "1;2;3" becomes "float3(1,2,3)". Other counts keep their
            // semicolons.
            if (count == 2 && key.endsWith(QLatin1String("components/camera/resolution")))
                value = tupleText(QStringLiteral("int"), parts);
            else if (count == 3)
                value = tupleText(QStringLiteral("float"), parts);
            else if (count == 4
                     && endsWithAny(key,
                                    {"/components/lighting/color", "/components/camera/clear_color",
                                     "/components/display/ground/reflectivity"}))
                value = colorTupleText(parts);
            else if (count == 16 && key.endsWith(QLatin1String("components/location/local_transform")))
                value = QStringLiteral("list(") + parts.join(QLatin1Char(',')) + QLatin1Char(')');
        } else if (key.contains(QLatin1String("/scene_textures/"))) {
            // 2. Scene textures: one entry per environment or panorama.
            if (key.endsWith(QLatin1String("/usage_name"))) {
                // Textures with another usage are left out of the result, since their remaining
                // entries are dropped further down as well.
                if (value != QLatin1String("environment") && value != QLatin1String("panorama"))
                    continue;
                const auto [renamed, texture] = renameBySibling(texts, key, value, QStringLiteral("texture_name"));
                if (texture.isEmpty())
                    continue;
                // Cutting 10 characters removes "usage_name" and leaves the slash, ready for the
                // sibling name. A missing "is_enabled" entry reads as false.
                const bool enabled
                    = QVariant(texts.value(key.left(key.size() - 10) + QStringLiteral("is_enabled"))).toBool();
                // The usage replaces the index: ".../scene_textures/0/usage_name" with "panorama",
                // an enabled flag and the texture "sky.exr" becomes ".../scene_textures/panorama"
                // with "1|sky.exr".
                key = renamed;
                value = (enabled ? QStringLiteral("1") : QStringLiteral("0")) + QLatin1Char('|') + texture;
            } else if (endsWithAny(key, {"/is_enabled", "/texture_name", "/scene_textures/size"})) {
                continue;
            }
        } else if (key.contains(QLatin1String("/sampler_assignation_table/"))) {
            // 3. Sampler assignments.
            if (key.endsWith(QLatin1String("/sampler_usage_name")))
                std::tie(key, value) = renameBySibling(texts, key, value, QStringLiteral("texture_name"));
            else if (endsWithAny(key, {"/texture_name", "/sampler_assignation_table/size"}))
                continue;
        }
        // 4. Parameters.
        if (key.contains(QLatin1String("/parameters/"))
            && (key.contains(QLatin1String("/material/parameters/"))
                || key.contains(QLatin1String("/post_effect/parameters/"))
                || key.contains(QLatin1String("/iray/scene/parameters/")))) {
            // ".../material/parameters/0/name" with "gloss" becomes
            // ".../material/parameters/gloss" and takes the text of ".../0/value". The returned
            // pair is complete before std::tie assigns it, so key and value can be both arguments
            // and targets.
            if (endsWithAny(key, {"/name", "/id"}))
                std::tie(key, value) = renameBySibling(texts, key, value, QStringLiteral("value"));
            else if (endsWithAny(key, {"/value", "/parameters/size"}))
                continue;
        }
        // 5. Metadata.
        if (key.contains(QLatin1String("/metadata/"))) {
            // This test sees the key as the earlier steps left it. "/metadata/0/key" with "author"
            // becomes "/metadata/author", holding the text of its "value" sibling.
            if (key.endsWith(QLatin1String("/key")))
                std::tie(key, value) = renameBySibling(texts, key, value, QStringLiteral("value"));
            else if (endsWithAny(key, {"/value", "/value_type", "/metadata/size"}))
                continue;
        }
        // Entries renamed to the same key replace each other, so the last one in map order
        // remains.
        result.insert(key, value);
    }
    return result;
}

std::pair<QString, QString> MVXFormatUpdater20175::renameBySibling(const TextMap& texts, const QString& key,
                                                                   const QString& value, const QString& sibling)
{
    // For the key "a/0/name", the value "gloss" and the sibling "value", the folder is "a/0" and
    // the parent "a". The result is "a/gloss" with the text stored under "a/0/value", or an empty
    // text if there is no such entry.
    const QString folder = key.left(key.lastIndexOf(QLatin1Char('/')));
    const QString parent = folder.left(folder.lastIndexOf(QLatin1Char('/')));
    return {parent + QLatin1Char('/') + value, texts.value(folder + QLatin1Char('/') + sibling)};
}

QString MVXFormatUpdater20175::tupleText(const QString& baseName, const QStringList& items)
{
    return joinTuple(tupleHead(baseName, items.size(), false), items);
}

QString MVXFormatUpdater20175::colorTupleText(const QStringList& items)
{
    // The base name can be empty because the colour head does not use it; the four parts passed by
    // the caller give "ColorRGBA(r,g,b,a)".
    return joinTuple(tupleHead(QString(), items.size(), true), items);
}

} // namespace Ptv::MVXDataControl
