#pragma once

#include <string>

#include <QString>

namespace Ptv::MVXDataControl {

/// A package object URL ("pkg:///...") held as text. Two URLs are the same
/// key when their UTF-8 texts are equal byte for byte (letter case counts).
class PkgUrl
{
public:
    PkgUrl() = default;
    explicit PkgUrl(const QString& text)
        : m_text(text)
    {
    }

    const QString& toString() const { return m_text; }
    std::string toUtf8() const { return m_text.toStdString(); }
    bool isEmpty() const { return m_text.isEmpty(); }

    friend bool operator==(const PkgUrl& a, const PkgUrl& b) { return a.toUtf8() == b.toUtf8(); }

private:
    QString m_text;
};

} // namespace Ptv::MVXDataControl
