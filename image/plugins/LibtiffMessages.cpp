/*
 * Replaces libtiff's process-wide error and warning handlers with two that format the message and
 * pass it to Qt's logging. The setters are looked up by name at run time, and each is called only
 * if found, so one handler can be routed without the other. Both handlers share one formatter,
 * which puts the module's name in front when there is one.
 */
#include "image/plugins/LibtiffMessages.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>

#include <QByteArray>
#include <QLibrary>
#include <QString>
#include <QtDebug>

namespace Ptv::Image::Plugins {

namespace {

// libtiff's handler type and the setters of its process-wide handlers.
using LibtiffHandler = void (*)(const char* module, const char* format, va_list arguments);
using LibtiffHandlerSetter = LibtiffHandler (*)(LibtiffHandler handler);

QString libtiffText(const char* module, const char* format, va_list arguments)
{
    // vsnprintf uses up the list it is given, so the measuring pass gets a copy and `arguments`
    // stays fresh for the second.
    va_list measure;
    va_copy(measure, arguments);
    const int length = std::vsnprintf(nullptr, 0, format ? format : "", measure);
    va_end(measure);
    QByteArray text(length > 0 ? length : 0, '\0');
    // QByteArray keeps room for a terminating null behind its data, which the extra byte in the
    // size counts on.
    if (length > 0)
        std::vsnprintf(text.data(), std::size_t(length) + 1, format, arguments);
    const QString message = QString::fromUtf8(text);
    return module && *module ? QString::fromUtf8(module) + QStringLiteral(": ") + message : message;
}

void libtiffError(const char* module, const char* format, va_list arguments)
{
    qWarning().noquote() << QStringLiteral("libtiff Error>> ") + libtiffText(module, format, arguments);
}

void libtiffWarning(const char* module, const char* format, va_list arguments)
{
    qDebug().noquote() << QStringLiteral("libtiff Warning>> ") + libtiffText(module, format, arguments);
}

} // namespace

void routeLibtiffMessages()
{
    static std::once_flag routed;
    std::call_once(routed, [] {
        // The libtiff FreeImage is linked with, already in the process; the
        // library stays loaded.
        QLibrary libtiff(QStringLiteral("tiff"), 6);
        // Returning here still completes the once_flag, so a failed load is not tried again.
        if (!libtiff.load())
            return;
        const auto setError = reinterpret_cast<LibtiffHandlerSetter>(libtiff.resolve("TIFFSetErrorHandler"));
        const auto setWarning = reinterpret_cast<LibtiffHandlerSetter>(libtiff.resolve("TIFFSetWarningHandler"));
        if (setError)
            setError(libtiffError);
        if (setWarning)
            setWarning(libtiffWarning);
    });
}

} // namespace Ptv::Image::Plugins
