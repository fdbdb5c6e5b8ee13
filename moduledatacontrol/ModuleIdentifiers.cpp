/*
 * Turns wanted names and lists of used values into identifiers and uids that are still free. The
 * general suffix search knows nothing of graphs: it asks a lookup function, and the graph input
 * variant supplies that lookup, together with the remembered search positions, from the
 * controller's inputs listener. Nothing is reserved here, so a result stays free only until
 * someone stores it, and two calls without a store in between can return the same name.
 */
#include "moduledatacontrol/ModuleIdentifiers.h"

#include <algorithm>
#include <limits>
#include <unordered_set>

#include "moduledatacontrol/ModuleGraphController.h"
#include "moduledatacontrol/ParameterIdentifiers.h"
#include "mvxdata/content/SanitizeIdentifier.h"
#include "mvxdata/content/UidGenerator.h"

namespace Zel::ModuleDataControl {

bool identifierExists(const IdentifierLookup& lookup, const QString& identifier)
{
    return lookup && lookup(identifier.toStdString());
}

QString makeUniqueIdentifier(const QString& wanted, const QString& fallback, const IdentifierLookup& lookup,
                             IdentifierSuffixHints* hints)
{
    QString id = Ptv::MVXData::sanitizeIdentifierOrDefault(wanted.isEmpty() ? fallback : wanted, fallback);
    if (!identifierExists(lookup, id))
        return id;
    QString base = id;
    // 64 bits: counting on from the largest 32-bit suffix must not wrap.
    quint64 number = 1;
    // Only the text after the last underscore can be a number. For "x_" that text is empty and
    // does not parse, so the base stays "x_" and the first candidate is "x__1".
    const qsizetype underscore = id.lastIndexOf(QLatin1Char('_'));
    if (underscore >= 0) {
        // A signed suffix ("x_+3") is part of the base, not a number.
        const QString digits = id.mid(underscore + 1);
        bool ok = false;
        const qulonglong suffix = digits.toULongLong(&ok, 10);
        if (ok && !digits.startsWith(QLatin1Char('+')) && suffix <= std::numeric_limits<quint32>::max()) {
            number = suffix;
            base = id.left(underscore);
        }
    }
    base += QLatin1Char('_');
    // The number found is free but not yet taken (the caller may not use
    // it): the next search starts there.
    quint64* hint = nullptr;
    if (hints) {
        // The key is the base joined to the first number, such as "value_3". A new entry starts at
        // 0, so the maximum below leaves the number unchanged on a first search.
        hint = &(*hints)[base.toStdString() + QString::number(number).toStdString()];
        number = std::max(number, *hint);
    }
    for (;; ++number) {
        id = base + QString::number(number);
        if (!identifierExists(lookup, id))
            break;
    }
    if (hint)
        *hint = number;
    return id;
}

QString makeUniqueGraphInputIdentifier(ModuleGraphController* graphController, const QString& wanted)
{
    // Without a controller the lookup finds nothing, so the sanitised name is returned at the
    // first test and no hints are needed.
    ModuleGraphIOListener* inputs = graphController ? &graphController->getInputsListener() : nullptr;
    const IdentifierLookup lookup = [inputs](const std::string& identifier) {
        return inputs && inputs->findGraphIOByName(identifier) != nullptr;
    };
    return makeUniqueIdentifier(wanted.isEmpty() ? QStringLiteral("constant") : wanted, QString(), lookup,
                                inputs ? &inputs->suffixHints() : nullptr);
}

bool isUidFree(const std::vector<std::uint32_t>& used, std::uint32_t uid)
{
    return std::find(used.begin(), used.end(), uid) == used.end();
}

std::uint32_t newUid(const std::vector<std::uint32_t>& used)
{
    // A set keeps each test cheap however many candidates the draw has to try.
    const std::unordered_set<std::uint32_t> taken(used.begin(), used.end());
    return Ptv::MVXData::UidGenerator::draw([&taken](std::uint32_t uid) { return taken.count(uid) != 0; });
}

std::string newParameterIdentifier(const std::vector<std::string>& names)
{
    return ParameterIdentifiers(names).draw();
}

} // namespace Zel::ModuleDataControl
