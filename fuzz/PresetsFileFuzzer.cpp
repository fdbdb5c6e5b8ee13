// Fuzz target of presets files: every input is read as the text of a
// presets file. What reads is written and read again, and the second write
// must give the same text; every preset value that parses for its type
// must give, written and parsed again, the same text. Nothing may crash.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include <QByteArray>
#include <QCoreApplication>
#include <QDomDocument>
#include <QString>

#include "mvxdatacontrol/params/PresetInfo.h"
#include "mvxdatacontrol/params/PresetInputInfo.h"
#include "mvxdatacontrol/params/PresetValue.h"
#include "mvxdatacontrol/params/PresetsFile.h"

namespace {

using Ptv::MVXDataControl::PresetsFile;
using Ptv::MVXDataControl::PresetValue;

// Made once and left to the end of the process, like the other fuzz
// targets' state: Qt's own globals are gone by the time static objects
// would be destroyed.
QCoreApplication* presetsFuzzApplication = nullptr;

QString presetsFuzzText(const PresetsFile& file)
{
    QDomDocument document;
    if (!file.write(document))
        return QString();
    return document.toString(1);
}

void presetsFuzzFail(const char* what, const QString& first, const QString& second)
{
    std::fprintf(stderr, "%s\n--- first\n%s\n--- second\n%s\n", what, qPrintable(first), qPrintable(second));
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    presetsFuzzApplication = new QCoreApplication(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    PresetsFile file;
    if (!file.readFromText(QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size))))
        return 0;

    for (const auto& preset : file.presets) {
        for (const auto& input : preset->inputs) {
            const int flags = PresetValue::typeFlagsFromIndex(input->type);
            const PresetValue value = PresetValue::fromString(*input, flags);
            if (value.isEmpty())
                continue;
            const QString text = value.toString();
            const QString again = PresetValue::parse(text, flags).toString();
            if (again != text)
                presetsFuzzFail("a preset value changed when written and parsed again", text, again);
        }
    }

    const QString first = presetsFuzzText(file);
    PresetsFile back;
    if (!back.readFromText(first))
        presetsFuzzFail("a written presets file does not read", first, QString());
    const QString second = presetsFuzzText(back);
    if (second != first)
        presetsFuzzFail("a presets file changed when written, read and written again", first, second);
    return 0;
}
