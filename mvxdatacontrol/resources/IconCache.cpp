#include "mvxdatacontrol/resources/IconCache.h"

#include <QCache>
#include <QCoreApplication>
#include <QFileInfo>
#include <QFont>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QPixmapCache>
#include <QSvgRenderer>

#include <mutex>

#include "core/FileDoorQt.h"

namespace Ptv::Core {

namespace {

/// The largest icon file read.
constexpr qint64 MaxIconFileBytes = qint64(64) << 20;

/// Whether the path names one of Qt's resources (":/..."), which Qt reads
/// itself; files are read through the file door, so that a FIFO or a
/// device is refused at once.
bool isIconResource(const QString& path)
{
    return path.startsWith(QLatin1Char(':'));
}

/// Loads the SVG file into the renderer; false when it is no valid SVG.
bool loadIconSvg(QSvgRenderer& renderer, const QString& path)
{
    if (isIconResource(path))
        return renderer.load(path);
    QByteArray bytes;
    return Ptv::Core::FileDoorQt::readFile(path, MaxIconFileBytes, bytes) && renderer.load(bytes);
}

/// The raster image of the file; null when it cannot be read.
QImage loadIconImage(const QString& path)
{
    if (isIconResource(path))
        return QImage(path);
    QByteArray bytes;
    if (!Ptv::Core::FileDoorQt::readFile(path, MaxIconFileBytes, bytes))
        return QImage();
    // The suffix hints at the format, as for a file read by name.
    const QByteArray format = QFileInfo(path).suffix().toLatin1();
    QImage image = QImage::fromData(bytes, format.isEmpty() ? nullptr : format.constData());
    return image.isNull() ? QImage::fromData(bytes) : image;
}

} // namespace

/// The state of the icon cache: the icons built so far, the pixmaps
/// registered by name and the lock that serialises the cache's work (the
/// other pixmaps live in Qt's pixmap cache, which serves the main thread
/// alone: elsewhere it neither keeps nor finds anything).
class IconCacheImpl
{
public:
    IconCacheImpl()
        : icons(100)
    {
        const std::lock_guard<std::recursive_mutex> locker(lock);
        QPixmapCache::setCacheLimit(524288);
    }

    /// The pixmap registered under the name; null when absent.
    QPixmap findExternal(const QString& name)
    {
        const std::lock_guard<std::recursive_mutex> locker(lock);
        return external.value(name);
    }

    /// Registers the pixmap under the name, kept here for every thread
    /// and in Qt's pixmap cache under the prefixed name.
    void insertExternal(const QString& name, const QPixmap& pixmap)
    {
        const std::lock_guard<std::recursive_mutex> locker(lock);
        external.insert(name, pixmap);
        QPixmapCache::insert(externalPrefix() + name, pixmap);
    }

    static QString externalPrefix() { return QStringLiteral("(ext)"); }

    /// The SVG file rendered into a transparent pixmap of the size; null
    /// when the file is no valid SVG. The caller holds the lock.
    static QPixmap renderSvgPixmap(const QString& path, const QSize& size)
    {
        QSvgRenderer renderer;
        if (!loadIconSvg(renderer, path) || !renderer.isValid() || size.isEmpty())
            return QPixmap();
        QPixmap pixmap(size);
        if (pixmap.isNull())
            return pixmap;
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
        return pixmap;
    }

    static QString iconKey(const QString& path, int states, int modes)
    {
        return QStringLiteral("%1_%2_%3").arg(path).arg(states).arg(modes);
    }

    static QString pixmapKey(const QString& path, const QSize& size)
    {
        return QStringLiteral("%1_(%2x%3)").arg(path).arg(size.width()).arg(size.height());
    }

    /// The sprite sheet of an icon: an SVG file at its own size, any other
    /// file as a raster image. The caller holds the lock.
    static QPixmap loadSheet(const QString& path)
    {
        if (path.endsWith(QLatin1String(".svg"))) {
            QSvgRenderer renderer;
            if (!loadIconSvg(renderer, path) || !renderer.isValid())
                return QPixmap();
            return renderSvgPixmap(path, renderer.defaultSize());
        }
        return QPixmap::fromImage(loadIconImage(path));
    }

    /// A raster file scaled to the size; the file is read once and kept
    /// unscaled under its path. The caller holds the lock.
    static QPixmap loadScaledPixmap(const QString& path, const QSize& size)
    {
        const QString key = pixmapKey(path, size);
        QPixmap scaled;
        if (QPixmapCache::find(key, &scaled))
            return scaled;
        QPixmap unscaled;
        if (!QPixmapCache::find(path, &unscaled)) {
            const QImage image = loadIconImage(path);
            if (image.isNull())
                return QPixmap();
            unscaled = QPixmap::fromImage(image);
            if (unscaled.isNull())
                return unscaled;
            QPixmapCache::insert(path, unscaled);
        }
        scaled = unscaled.scaled(size, Qt::IgnoreAspectRatio, Qt::FastTransformation);
        if (!scaled.isNull())
            QPixmapCache::insert(key, scaled);
        return scaled;
    }

    QCache<QString, QIcon> icons;
    QHash<QString, QPixmap> external;
    /// A standard mutex, whose locking the thread sanitizer sees (it does
    /// not see inside Qt's).
    std::recursive_mutex lock;
};

IconCache::IconCache()
    : m_impl(std::make_unique<IconCacheImpl>())
{
}

IconCache::~IconCache() = default;

IconCache& IconCache::instance()
{
    static IconCache cache;
    // Pixmaps must not outlive the GUI application: the cache empties itself
    // when the application ends.
    static const bool cleared = [] {
        qAddPostRoutine([] {
            const std::lock_guard<std::recursive_mutex> locker(instance().m_impl->lock);
            instance().m_impl->icons.clear();
            instance().m_impl->external.clear();
        });
        return true;
    }();
    Q_UNUSED(cleared);
    return cache;
}

QIcon IconCache::getIcon(const QString& path, int states, int modes)
{
    const std::lock_guard<std::recursive_mutex> locker(m_impl->lock);
    const QString key = IconCacheImpl::iconKey(path, states, modes);
    if (const QIcon* cached = m_impl->icons.object(key))
        return *cached;

    // The grid: one row per state, one column per mode. A request without
    // a state or a mode has no cell to cut.
    static constexpr QIcon::Mode columnModes[] = {QIcon::Normal, QIcon::Active, QIcon::Disabled, QIcon::Selected};
    QList<QIcon::Mode> modesInOrder;
    for (QIcon::Mode mode : columnModes) {
        if (modes & (1 << mode))
            modesInOrder.append(mode);
    }
    QList<QIcon::State> statesInOrder;
    if (states & OffBit)
        statesInOrder.append(QIcon::Off);
    if (states & OnBit)
        statesInOrder.append(QIcon::On);
    if (modesInOrder.isEmpty() || statesInOrder.isEmpty())
        return QIcon();

    const QPixmap sheet = IconCacheImpl::loadSheet(path);
    // An unreadable file is not remembered: once it can be read, it is.
    if (sheet.isNull())
        return QIcon();

    QIcon icon;
    const int cellWidth = sheet.width() / int(modesInOrder.size());
    const int cellHeight = sheet.height() / int(statesInOrder.size());
    for (int row = 0; row < statesInOrder.size(); ++row) {
        for (int column = 0; column < modesInOrder.size(); ++column) {
            const QPixmap cell = sheet.copy(column * cellWidth, row * cellHeight, cellWidth, cellHeight);
            icon.addPixmap(cell, modesInOrder.at(column), statesInOrder.at(row));
        }
    }
    m_impl->icons.insert(key, new QIcon(icon), 1);
    return icon;
}

QPixmap IconCache::getPixmap(const QString& path, const QSize& size)
{
    const std::lock_guard<std::recursive_mutex> locker(m_impl->lock);
    if (!path.toLower().endsWith(QLatin1String(".svg")))
        return IconCacheImpl::loadScaledPixmap(path, size);

    const QString key = IconCacheImpl::pixmapKey(path, size);
    QPixmap pixmap;
    if (QPixmapCache::find(key, &pixmap))
        return pixmap;
    pixmap = IconCacheImpl::renderSvgPixmap(path, size);
    if (!pixmap.isNull())
        QPixmapCache::insert(key, pixmap);
    return pixmap;
}

QPixmap IconCache::createStackPixmap(const QPixmap& pixmap, int count)
{
    QPixmap result(64, 64);
    result.fill(QColor(0, 0, 0, 0));
    QPainter painter(&result);
    const QRect card(0, 0, 56, 56);

    painter.setPen(QColor(225, 225, 225, 200));
    painter.setBrush(QBrush(QColor(175, 175, 200, 128), Qt::SolidPattern));
    const int back = std::min(count, 3) - 1;
    for (int i = back; i >= 0; --i)
        painter.drawRoundedRect(card.translated(2 * i, 3 * i), 5, 5, Qt::AbsoluteSize);

    if (!pixmap.isNull())
        painter.drawPixmap(QRect(2, 2, 53, 53), pixmap.scaled(53, 53, Qt::IgnoreAspectRatio, Qt::FastTransformation));

    if (count > 1) {
        const QRect badge(card.left() + 4, card.bottom() - 15, 16, 12);
        painter.setPen(Qt::white);
        painter.setBrush(QBrush(QColor(100, 120, 150, 255), Qt::SolidPattern));
        painter.drawRoundedRect(badge, 3, 3, Qt::AbsoluteSize);
        QFont font = painter.font();
        font.setWeight(QFont::Black);
        font.setPointSize(6);
        painter.setFont(font);
        painter.drawText(badge, Qt::AlignCenter, QString::number(count));
    }
    return result;
}

QPixmap IconCache::getExternalPixmap(const QString& name)
{
    return m_impl->findExternal(name);
}

void IconCache::insertExternalPixmap(const QString& name, const QPixmap& pixmap)
{
    m_impl->insertExternal(name, pixmap);
}

bool IconCache::insertPixmap(const QString& key, const QPixmap& pixmap)
{
    return QPixmapCache::insert(key, pixmap);
}

} // namespace Ptv::Core
