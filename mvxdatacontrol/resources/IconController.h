#pragma once

#include <memory>

#include <QByteArray>
#include <QImage>
#include <QObject>

#include "data/DataPointerBox.h"

namespace Ptv::MVXData::Content {
class Icon;
}

namespace Ptv::MVXDataControl {

/// Edits and reads the icon of a graph (or of any attributes record): an
/// image stored in the package as PNG bytes, compressed and encoded in
/// Base64, with their length beside them. Every committed change of the
/// icon is announced by `iconChangedSignal`.
class IconController : public QObject
{
    Q_OBJECT

public:
    using IconBox = Ptv::Data::DataPointerBox<Ptv::MVXData::Content::Icon>;

    explicit IconController(const IconBox& icon);
    ~IconController() override;

    /// Stores the image as PNG ("Change graph icon", one undoable step); a
    /// null image clears the icon. False, with nothing changed, when the
    /// image cannot be written as PNG, the icon is gone or no data modifier
    /// is registered.
    bool setImage(const QImage& image);
    /// The stored image (its format read from the data); null when there is
    /// none or the data is damaged.
    QImage getImage() const;
    /// The stored image file (the uncompressed bytes); empty when there is
    /// none or the data is damaged.
    QByteArray getImageData() const;

Q_SIGNALS:
    /// A committed modification changed something inside the icon record.
    void iconChangedSignal();

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace Ptv::MVXDataControl
