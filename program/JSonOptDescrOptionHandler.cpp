#include "program/JSonOptDescrOptionHandler.h"

#include "program/CLILog.h"
#include "program/JsonOptionDescription.h"
#include "program/StdOutput.h"

#include <QJsonDocument>

namespace Ptv::Program {

int JSonOptDescrOptionHandler::handle(const QString& commandName, const QString&, const QVariant& value,
                                      bool& consumed)
{
    if (!value.toBool())
        return 0;
    consumed = true;
    bool ok = false;
    const QByteArray json = document(commandName, &ok);
    if (!ok) {
        logCLIError(QStringLiteral("Unknown command \"%1\".").arg(commandName));
        return 1;
    }
    printToStdout(QString::fromUtf8(json) + QLatin1Char('\n'));
    return checkStdout(QStringLiteral("the option description")) ? 0 : 1;
}

QList<TypedCommandLineOption> JSonOptDescrOptionHandler::options()
{
    TypedCommandLineOption option(QStringLiteral("opt-descr"),
                                  QStringLiteral("Create json description of all available options"));
    option.setFlags(QCommandLineOption::HiddenFromHelp);
    return {option};
}

QByteArray JSonOptDescrOptionHandler::document(const QString& commandName, bool* ok) const
{
    const OptionCategory emptyCategory;
    const OptionCategory& global = globalOptions() ? *globalOptions() : emptyCategory;
    if (ok)
        *ok = true;

    if (!commandName.isEmpty()) {
        const CommandDescription* command = commands().value(commandName);
        if (!command) {
            if (ok)
                *ok = false;
            return {};
        }
        QJsonObject object = jsonCommandObject(*command);
        jsonAppendGlobalOptions(object, global);
        return QJsonDocument(object).toJson(QJsonDocument::Indented);
    }

    QJsonArray all;
    QJsonObject globalObject;
    globalObject.insert(QStringLiteral("name"), QString());
    jsonAppendGlobalOptions(globalObject, global);
    all.append(globalObject);
    // Commands in name order (any order is allowed; sorted is stable).
    for (const QString& name : sortedCommandNames()) {
        QJsonObject object = jsonCommandObject(*commands().value(name));
        jsonAppendGlobalOptions(object, global);
        all.append(object);
    }
    return QJsonDocument(all).toJson(QJsonDocument::Indented);
}

} // namespace Ptv::Program
