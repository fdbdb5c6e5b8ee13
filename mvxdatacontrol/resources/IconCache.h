#pragma once

#include <memory>

#include <QIcon>
#include <QPixmap>
#include <QSize>
#include <QString>

namespace Ptv::Core {

class IconCacheImpl;

/// The process-wide cache of icons and small pixmaps built from image files
/// (SVG or raster), so that a file is read once per requested form: icons
/// cut from sprite-sheet files, pixmaps of a given size, and pixmaps
/// registered by name. Safe to use from several threads (a pixmap
/// registered by name is found on every thread; the pixmaps of a size are
/// kept in Qt's pixmap cache, which serves the main thread alone, so that
/// another thread reads the file again); needs a GUI application (pixmaps).
class IconCache
{
public:
    /// Bits of the states of an icon request: 1 `QIcon::On`, 2 `QIcon::Off`.
    enum StateBit : int { OnBit = 1 << QIcon::On, OffBit = 1 << QIcon::Off };
    /// Bits of the modes of an icon request.
    enum ModeBit : int {
        NormalBit = 1 << QIcon::Normal,
        DisabledBit = 1 << QIcon::Disabled,
        ActiveBit = 1 << QIcon::Active,
        SelectedBit = 1 << QIcon::Selected,
    };

    /// The cache, created on first call and destroyed at exit.
    static IconCache& instance();

    ~IconCache();
    IconCache(const IconCache&) = delete;
    IconCache& operator=(const IconCache&) = delete;

    /// The icon of a sprite sheet: one row per requested state (Off first),
    /// one column per requested mode (Normal, Active, Disabled, Selected).
    /// A file ending in ".svg" is rendered at its own size, any other is
    /// read as a raster image. An unreadable file, or a request without any
    /// state or any mode, gives an icon without pixmaps, which is not kept:
    /// a file that appears later is read then.
    QIcon getIcon(const QString& path, int states, int modes);
    /// A pixmap of exactly the size from an SVG file (name ending in ".svg",
    /// any case) or a raster file; null when the file cannot be read (not
    /// kept either).
    QPixmap getPixmap(const QString& path, const QSize& size);
    /// A 64 by 64 thumbnail of a stack of up to three cards showing the
    /// pixmap, with a badge holding the count when it is above 1.
    static QPixmap createStackPixmap(const QPixmap& pixmap, int count);
    /// The pixmap registered under the name; null when there is none.
    QPixmap getExternalPixmap(const QString& name);
    /// Registers a pixmap under the name.
    void insertExternalPixmap(const QString& name, const QPixmap& pixmap);
    /// Stores a pixmap in the pixmap cache under the key as it is.
    bool insertPixmap(const QString& key, const QPixmap& pixmap);

private:
    IconCache();

    std::unique_ptr<IconCacheImpl> m_impl;
};

} // namespace Ptv::Core
