/*
 * Turns object URLs into segments and back, and resolves them to packages and items. Most helpers
 * that edit a URL parse the whole text, change the query of the last segment and write everything
 * out again, so a successful edit also normalises the text. Resolving goes the other way round
 * from building: a package is looked up by uid in the entry table of the packages list and its
 * items are then followed segment by segment, while building climbs from an object to its package.
 * The prefix tests at the end work on the text with patterns instead.
 */
#include "mvxdatacontrol/data/UrlTools.h"

#include <QRegularExpression>

#include "data/FindParent.h"
#include "mvxdata/content/Group.h"
#include "mvxdata/content/Package.h"
#include "mvxdata/content/PackagesList.h"
#include "mvxdatacontrol/package/PackageEntryTableListener.h"
#include "mvxdatacontrol/package/PackageItemIndex.h"
#include "mvxdatacontrol/package/PackageUrlPrefix.h"

namespace Ptv::MVXDataControl::UrlTools {

using Ptv::Data::BaseObject;
using Ptv::MVXData::Content::ContentObjectBase;
using Ptv::MVXData::Content::Group;
using Ptv::MVXData::Content::Package;
using Ptv::MVXData::Content::PackagesList;

namespace {

// Separators that end a token of each kind.
constexpr QStringView kPathStops = u"/?#";
// A raw "=" also ends a value: in "a=b=c" the value read is "b", and parseUrl then refuses the URL
// at the second "=".
constexpr QStringView kQueryStops = u"/#?&=";
// "?" is no stop here, so after a "#" it belongs to the fragment: a query has to come before the
// fragment.
constexpr QStringView kFragmentStops = u"/#";

// The characters that may stand encoded in a URL, with their hex codes.
// An identifier or query value that holds one of the separators is written
// with it percent-encoded rather than refused or cut, so that any name
// survives the trip through a URL and back; kept so on purpose.
struct Escape
{
    char16_t character;
    char16_t high;
    char16_t low;
};
// The codes must be upper case, because escapeAt raises the text's digits before it compares. Each
// separator in the stop lists needs an entry: encode would drop a reserved character that has
// none. Other codes, such as "%20", are left as plain text in both directions.
constexpr Escape kEscapes[] = {{u'%', u'2', u'5'}, {u'/', u'2', u'F'}, {u'?', u'3', u'F'},
                               {u'#', u'2', u'3'}, {u'&', u'2', u'6'}, {u'=', u'3', u'D'}};

char16_t upper(char16_t c)
{
    return (c >= u'a' && c <= u'z') ? char16_t(c - u'a' + u'A') : c;
}

// The character encoded at position i ("%" and a known code), or 0.
char16_t escapeAt(const QString& text, qsizetype i)
{
    // Both digits must exist, so a "%" among the last two characters is an ordinary character.
    if (text.at(i) != u'%' || i + 2 >= text.size())
        return 0;
    const char16_t high = upper(text.at(i + 1).unicode());
    const char16_t low = upper(text.at(i + 2).unicode());
    for (const Escape& escape : kEscapes) {
        if (escape.high == high && escape.low == low)
            return escape.character;
    }
    return 0;
}

// Escapes the reserved characters, and a "%" only where decode would take it for the start of a
// known code. "50%" stays as it is, while "a%2Fb" becomes "a%252Fb" and so reads back as "a%2Fb"
// rather than "a/b".
QString encode(const QString& text, QStringView reserved)
{
    QString result;
    result.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        const bool ambiguousPercent = c == u'%' && escapeAt(text, i) != 0;
        if (ambiguousPercent || reserved.contains(c)) {
            for (const Escape& escape : kEscapes) {
                if (escape.character == c.unicode()) {
                    result += u'%';
                    result += QChar(escape.high);
                    result += QChar(escape.low);
                    break;
                }
            }
        } else {
            result += c;
        }
    }
    return result;
}

// Works in a single pass: the two digits are skipped and a decoded "%" is not looked at again, so
// "%252F" gives "%2F" and not "/".
QString decode(const QString& text)
{
    if (!text.contains(u'%'))
        return text;
    QString result;
    result.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (const char16_t c = escapeAt(text, i)) {
            result += QChar(c);
            i += 2;
        } else {
            result += text.at(i);
        }
    }
    return result;
}

// Gives the position of the first stop, or the text's size when there is none, so callers must
// check the bounds before they read the character there.
qsizetype scanUntil(const QString& text, qsizetype position, QStringView stops)
{
    while (position < text.size() && !stops.contains(text.at(position)))
        ++position;
    return position;
}

// Reads items from just after the "?" and leaves the position on the first character that belongs
// to none of them, which the caller judges. Empty items are skipped, so "?" alone and "a=1&&b=2"
// are accepted; a key without "=" and a "=" without a key are failures. Keys and values are
// decoded only after the split, so an encoded "&" or "=" does not divide them.
bool readQueryItems(const QString& text, qsizetype& position, QMap<QString, QString>& items)
{
    for (;;) {
        const qsizetype keyEnd = scanUntil(text, position, kQueryStops);
        const QString key = text.mid(position, keyEnd - position);
        position = keyEnd;
        if (position < text.size() && text.at(position) == u'=') {
            if (key.isEmpty())
                return false;
            ++position;
            const qsizetype valueEnd = scanUntil(text, position, kQueryStops);
            const QString value = decode(text.mid(position, valueEnd - position));
            position = valueEnd;
            const QString decodedKey = decode(key);
            // The first of several equal keys wins: "a=1&a=2" keeps 1. Keys are compared decoded.
            if (!items.contains(decodedKey))
                items.insert(decodedKey, value);
        } else if (!key.isEmpty()) {
            return false;
        }
        if (position < text.size() && text.at(position) == u'&') {
            ++position;
            continue;
        }
        return true;
    }
}

// Parses and checks that there is a segment to work on.
bool parseWithSegment(const QString& url, ParsedUrl& parsed)
{
    // The bare prefix parses well but yields no segment, and calling back() on an empty vector is
    // undefined; callers that use the last segment come through here.
    return parseUrl(url, parsed) && !parsed.empty();
}

QString written(const ParsedUrl& parsed)
{
    QString text;
    toString(parsed, text);
    return text;
}

// 0 stands for "no uid": text that is no decimal number, a number too large for unsigned, and a
// written "0" all give it.
unsigned readUid(const QString& value)
{
    bool ok = false;
    const unsigned uid = value.toUInt(&ok, 10);
    return ok ? uid : 0;
}

unsigned uidItem(const QString& url, const QString& key)
{
    ParsedUrl parsed;
    QString value;
    if (!parseWithSegment(url, parsed) || !parsed.back().queryItem(key, &value))
        return 0;
    return readUid(value);
}

// The URL and the target may be the same string: the segments hold their own texts, and the target
// is assigned only once the new text is complete. On failure it is left as it was.
bool setItem(const QString& url, const QString& key, const QString& value, QString& target)
{
    ParsedUrl parsed;
    if (!parseWithSegment(url, parsed))
        return false;
    parsed.back().setQueryItem(key, value);
    toString(parsed, target);
    return true;
}

const QString& uidKey()
{
    static const QString key = QStringLiteral("uid");
    return key;
}

// Accepts the packages list itself or an object somewhere below it; null when there is no list.
Ptv::MVXDataControl::PackageEntryTableListener* tableOfListAbove(BaseObject* root)
{
    BaseObject* list = nullptr;
    if (dynamic_cast<PackagesList*>(root))
        list = root;
    else if (root)
        list = Ptv::Data::findParent<PackagesList>(root->parent());
    return list ? Ptv::MVXDataControl::PackageEntryTableListener::get(list) : nullptr;
}

// Follows the segments from the index on, depth first, and returns the first object reached when
// they run out. A packages list uses up no segment: each package is tried with the same index. A
// package or group uses one. For "a/b", if the first item named "a" has no "b" below it, the
// search goes on with the next item named "a". Only the paths count; queries and fragments are
// ignored.
ObjectBox descend(BaseObject* object, const ParsedUrl& parsed, std::size_t index)
{
    if (index >= parsed.size())
        return ObjectBox(object);
    if (auto* list = dynamic_cast<PackagesList*>(object)) {
        for (Package* package : list->content.items()) {
            ObjectBox found = descend(package, parsed, index);
            if (found)
                return found;
        }
        return {};
    }
    const Ptv::MVXData::Content::Content* content = nullptr;
    Package* package = dynamic_cast<Package*>(object);
    if (package)
        content = &package->content;
    else if (auto* group = dynamic_cast<Group*>(object))
        content = &group->content;
    // Segments are left but this object cannot hold items, so this branch fails and the caller
    // tries its next candidate.
    if (!content)
        return {};
    // Groups have no index of their own here: the one of the package above serves them, with the
    // group's content passed to narrow the search.
    if (!package)
        package = Ptv::Data::findParent<Package>(object);
    // The package's index of its items by identifier finds the item among
    // many without a scan of the list.
    PackageItemIndex* items = PackageItemIndex::get(package);
    if (!items)
        return {};
    const std::string identifier = parsed[index].path.toStdString();
    for (ContentObjectBase* item : items->findItemsByIdentifier(*content, identifier)) {
        ObjectBox found = descend(item, parsed, index + 1);
        if (found)
            return found;
    }
    return {};
}

// Finds a package by the "dependency" uid of the last segment alone, without checking the item
// path. The flag tells whether the uid led to a table entry; it is set even when that entry's
// package box is empty, so the caller can tell this from a URL that names no entry.
ObjectBox registeredPackage(const ParsedUrl& parsed, const ObjectBox& packagesListRoot, bool* named)
{
    *named = false;
    QString value;
    if (parsed.empty() || !parsed.back().queryItem(dependencyQueryKey(), &value))
        return {};
    const unsigned uid = readUid(value);
    // A missing or unreadable uid must not reach the table as a lookup for 0.
    if (uid == 0)
        return {};
    auto* table = Ptv::MVXDataControl::PackageEntryTableListener::fromListBox(packagesListRoot);
    Ptv::MVXDataControl::PackageEntry* entry = table ? table->findByUid(static_cast<int>(uid)) : nullptr;
    if (!entry)
        return {};
    *named = true;
    return ObjectBox(entry->getPackage());
}

// Value of "key=" after the first "?" (absent: null).
QString rawQueryValue(const QString& text, const QString& key)
{
    const QRegularExpression pattern(
        QStringLiteral("^[^\\?]*\\?(?:[^&]*&)*%1=([^&]*)").arg(QRegularExpression::escape(key)));
    const QRegularExpressionMatch match = pattern.match(text);
    return match.hasMatch() ? match.captured(1) : QString();
}

} // namespace

// The value is left untouched when the key is absent.
bool UrlSegment::queryItem(const QString& key, QString* value) const
{
    const auto it = queryItems.constFind(key);
    if (it == queryItems.cend())
        return false;
    if (value)
        *value = it.value();
    return true;
}

void UrlSegment::setQueryItem(const QString& key, const QString& value)
{
    queryItems.insert(key, value);
}

bool UrlSegment::removeQueryItem(const QString& key)
{
    return queryItems.remove(key) != 0;
}

const QString& dependencyQueryKey()
{
    static const QString key = QStringLiteral("dependency");
    return key;
}

bool parseUrl(const QString& url, ParsedUrl& parsed)
{
    parsed.clear();
    const QString& prefix = getPackageUrlPrefix();
    if (!url.startsWith(prefix, Qt::CaseSensitive))
        return false;
    qsizetype position = prefix.size();
    // The prefix alone is valid and gives no segments.
    if (position == url.size())
        return true;
    for (;;) {
        const qsizetype pathEnd = scanUntil(url, position, kPathStops);
        UrlSegment segment;
        // Decoding after the split keeps an encoded "/" inside the path instead of starting a new
        // segment.
        segment.path = decode(url.mid(position, pathEnd - position));
        position = pathEnd;
        bool hasQuery = false;
        bool hasFragment = false;
        if (position < url.size() && url.at(position) == u'?') {
            hasQuery = true;
            ++position;
            if (!readQueryItems(url, position, segment.queryItems))
                return false;
        }
        if (position < url.size() && url.at(position) == u'#') {
            hasFragment = true;
            ++position;
            const qsizetype fragmentEnd = scanUntil(url, position, kFragmentStops);
            // Assigning a literal first makes the fragment non-null, so that a bare "#" differs
            // from no "#" at all.
            segment.fragment = QStringLiteral("");
            segment.fragment += decode(url.mid(position, fragmentEnd - position));
            position = fragmentEnd;
        }
        if (!segment.path.isEmpty() || hasQuery || hasFragment)
            parsed.push_back(std::move(segment));
        if (position == url.size())
            return true;
        // Reading stopped at a character that cannot stand here, such as the second "?" in
        // "a?x=1?y". The segment before it is already in the result.
        if (url.at(position) != u'/')
            return false;
        // A single "/" at the end is accepted and adds no segment.
        ++position;
        if (position == url.size())
            return true;
    }
}

// Query items come out in key order, whatever their order in the text that was parsed. An empty
// fragment writes no "#", so a bare "#" is lost on the way through parseUrl and back.
bool toString(const ParsedUrl& parsed, QString& target)
{
    QString text = getPackageUrlPrefix();
    bool first = true;
    for (const UrlSegment& segment : parsed) {
        if (!first)
            text += u'/';
        first = false;
        text += encode(segment.path, kPathStops);
        if (!segment.queryItems.isEmpty()) {
            text += u'?';
            bool firstItem = true;
            for (auto it = segment.queryItems.cbegin(); it != segment.queryItems.cend(); ++it) {
                if (!firstItem)
                    text += u'&';
                firstItem = false;
                text += encode(it.key(), kQueryStops);
                text += u'=';
                text += encode(it.value(), kQueryStops);
            }
        }
        if (!segment.fragment.isEmpty()) {
            text += u'#';
            text += encode(segment.fragment, kFragmentStops);
        }
    }
    target = text;
    return true;
}

bool toString(QString& target, const ParsedUrl& parsed)
{
    QString text;
    if (!toString(parsed, text))
        return false;
    target = text;
    return true;
}

// Also true for the bare prefix, which the query functions refuse because it has no segment.
bool isValidUrl(const QString& url)
{
    ParsedUrl parsed;
    return parseUrl(url, parsed);
}

// Climbs from the object to the nearest package. Objects on the way that are no content items add
// nothing, so a part inside an item gets the item's path. The segments passed in are kept behind
// the new ones, and on failure the paths inserted so far remain in them.
bool buildObjectUrl(const BaseObject* object, ParsedUrl& parsed)
{
    for (const BaseObject* current = object; current; current = current->parent()) {
        if (auto* package = dynamic_cast<const Package*>(current)) {
            const PackageEntry::PackageBox box(const_cast<Package*>(package));
            PackageEntryTableListener* table = PackageEntryTableListener::getForBox(box);
            // Without a table there is no uid to write; the path alone is the result and still
            // counts as success.
            if (!table)
                return true;
            PackageEntry* entry = table->findByPackage(box);
            if (!entry)
                return false;
            if (parsed.empty())
                parsed.emplace_back();
            parsed.back().setQueryItem(dependencyQueryKey(), QString::number(static_cast<unsigned>(entry->getUid())));
            return true;
        }
        if (auto* item = dynamic_cast<const ContentObjectBase*>(current)) {
            UrlSegment segment;
            segment.path = QString::fromStdString(item->identifier.value());
            // The climb meets the innermost item first, so each outer one goes in front.
            parsed.insert(parsed.begin(), std::move(segment));
        }
    }
    return false;
}

QString getObjectUrl(const BaseObject* object)
{
    ParsedUrl parsed;
    if (!buildObjectUrl(object, parsed))
        return {};
    return written(parsed);
}

// Without a "dependency" item the search starts at the root given; with one, the root serves only
// to find the packages list, and the search starts at the package with that uid.
ObjectBox getBoxesFromUrl(BaseObject* root, const QString& url)
{
    ParsedUrl parsed;
    if (!parseWithSegment(url, parsed))
        return {};
    QString value;
    if (!parsed.back().queryItem(dependencyQueryKey(), &value))
        return descend(root, parsed, 0);
    PackageEntryTableListener* table = tableOfListAbove(root);
    if (!table)
        return {};
    PackageEntry* entry = table->findByUid(static_cast<int>(readUid(value)));
    if (!entry || !entry->getPackage())
        return {};
    Package* package = entry->getPackage().get();
    // A lone segment with an empty path names the package itself; descending would look for an
    // item with an empty identifier instead.
    if (parsed.size() == 1 && parsed.front().path.isEmpty())
        return ObjectBox(package);
    return descend(package, parsed, 0);
}

// Tries the uid in the URL first, and then returns that package without checking that the item
// path exists in it. Otherwise the object is resolved, its own URL is built, and the uid in that
// one leads to the package.
ObjectBox findBoxes(const QString& url, const ObjectBox& packagesListRoot)
{
    ParsedUrl parsed;
    bool named = false;
    if (parseWithSegment(url, parsed)) {
        ObjectBox package = registeredPackage(parsed, packagesListRoot, &named);
        if (named)
            return package;
    }
    const ObjectBox found = getBoxesFromUrl(packagesListRoot.get(), url);
    if (!found)
        return {};
    // The found object's own URL names its package by uid; when it does not
    // (a package outside the list), nothing is named.
    ParsedUrl built;
    if (!buildObjectUrl(found.get(), built))
        return {};
    return registeredPackage(built, packagesListRoot, &named);
}

unsigned getDependencyUid(const QString& url)
{
    return uidItem(url, dependencyQueryKey());
}

bool setDependencyUid(QString& url, unsigned uid)
{
    return setQueryItem(url, dependencyQueryKey(), QString::number(uid));
}

bool hasDependencyQuery(const QString& url)
{
    return hasQueryItem(url, dependencyQueryKey());
}

// A URL that does not parse or has no such item stays exactly as it is; the result is not needed
// for that.
void removeDependencyQuery(QString& url)
{
    removeQueryItem(url, dependencyQueryKey());
}

bool getQueryItem(const QString& url, const QString& key, QString& value)
{
    ParsedUrl parsed;
    return parseWithSegment(url, parsed) && parsed.back().queryItem(key, &value);
}

bool setQueryItem(QString& url, const QString& key, const QString& value)
{
    return setItem(url, key, value, url);
}

bool setQueryItem(const QString& url, const QString& key, const QString& value, QString& target)
{
    return setItem(url, key, value, target);
}

bool hasQueryItem(const QString& url, const QString& key)
{
    ParsedUrl parsed;
    return parseWithSegment(url, parsed) && parsed.back().queryItem(key);
}

// False also when the key is absent, and the target is then not written, even if it is a different
// string from the URL. On success the target may be the URL itself.
bool removeQueryItem(const QString& url, const QString& key, QString& target)
{
    ParsedUrl parsed;
    if (!parseWithSegment(url, parsed) || !parsed.back().removeQueryItem(key))
        return false;
    toString(parsed, target);
    return true;
}

bool removeQueryItem(QString& url, const QString& key)
{
    return removeQueryItem(url, key, url);
}

// Reads the item "uid", which is separate from the "dependency" item that names the package; one
// URL can carry both.
unsigned getUidQueryItem(const QString& url)
{
    return uidItem(url, uidKey());
}

bool setUidQueryItem(QString& url, unsigned uid)
{
    return setItem(url, uidKey(), QString::number(uid), url);
}

bool setUidQueryItem(const QString& url, unsigned uid, QString& target)
{
    return setItem(url, uidKey(), QString::number(uid), target);
}

bool removeUidQueryItem(QString& url)
{
    return removeQueryItem(url, uidKey(), url);
}

bool removeUidQueryItem(const QString& url, QString& target)
{
    return removeQueryItem(url, uidKey(), target);
}

// This takes the "dependency" item away too, so the URL no longer names its package. Path and
// fragment stay, and the result is true even if there was no item to remove.
bool clearQueryItems(QString& url)
{
    ParsedUrl parsed;
    if (!parseWithSegment(url, parsed))
        return false;
    parsed.back().queryItems.clear();
    toString(parsed, url);
    return true;
}

void removePackagePrefixInPlace(QString& url)
{
    if (url.startsWith(getPackageUrlPrefix(), Qt::CaseSensitive))
        url.remove(0, getPackageUrlPrefix().size());
}

QString removePackagePrefix(const QString& url)
{
    QString copy = url;
    removePackagePrefixInPlace(copy);
    return copy;
}

bool matchesPlainPrefix(const QString& prefix, const QString& url)
{
    const QRegularExpression pattern(
        QStringLiteral("^%1(/[^\\?]*)?(\\?.*)?$").arg(QRegularExpression::escape(prefix)));
    return pattern.match(url).hasMatch();
}

// The "dependency" item is taken off the prefix because it stands at the end of a URL, where it
// would block the match with longer paths; its value is compared separately.
bool matchesPrefix(const QString& prefix, const QString& url)
{
    QString plain = prefix;
    removeDependencyQuery(plain);
    if (!matchesPlainPrefix(plain, url))
        return false;
    // Absent and empty values count as equal (a null QString equals "").
    return rawQueryValue(url, dependencyQueryKey()) == rawQueryValue(prefix, dependencyQueryKey());
}

bool replacePrefix(const QString& oldPrefix, const QString& newPrefix, QString& url)
{
    if (!matchesPrefix(oldPrefix, url))
        return false;
    QString from = oldPrefix;
    QString to = newPrefix;
    removeDependencyQuery(from);
    removeDependencyQuery(to);
    url.replace(from, to, Qt::CaseSensitive);
    return true;
}

// Refuses separators instead of encoding them, and leaves the target alone in that case.
bool assignSegmentPath(QString& target, const QString& text)
{
    if (text.contains(u'/') || text.contains(u'?') || text.contains(u'#'))
        return false;
    target = text;
    return true;
}

// The root must be the packages list itself; for other objects, or null, the result is empty.
// Several packages may share a file UID, and all of them are returned, in list order.
std::vector<Ptv::Data::DataPointerBox<Package>> findPackagesByFileUid(BaseObject* packagesListRoot,
                                                                       const QString& fileUid)
{
    std::vector<Ptv::Data::DataPointerBox<Package>> result;
    auto* list = dynamic_cast<PackagesList*>(packagesListRoot);
    if (!list)
        return result;
    const std::string wanted = fileUid.toStdString();
    for (Package* package : list->content.items()) {
        if (package->fileUID.value() == wanted)
            result.emplace_back(package);
    }
    return result;
}

} // namespace Ptv::MVXDataControl::UrlTools
