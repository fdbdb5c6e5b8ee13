#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace TestSupport {

QString corpusDir()
{
    return QStringLiteral(KESTRUNE_TEST_CORPUS_DIR);
}

QStringList corpusFiles()
{
    return QDir(corpusDir()).entryList({QStringLiteral("*.mvx")}, QDir::Files);
}

std::string corpusCaseName(const std::string& file)
{
    std::string name = file.substr(0, file.find('.'));
    for (char& c : name) {
        if (c == '-')
            c = '_';
    }
    return "F" + name;
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return file.write(bytes) == bytes.size();
}

} // namespace TestSupport
