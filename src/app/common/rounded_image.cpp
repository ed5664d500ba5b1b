/*
 * Draws a picture scaled into its item with rounded corners. Setting the source loads the image
 * through a shared cache and derives the status; painting then works from the stored image alone.
 * Both the reported painted size and the drawing come from targetRect, so they agree.
 */
#include "app/common/rounded_image.h"

#include <QHash>
#include <QPainter>
#include <QQmlFile>

namespace glimmercube {

namespace {

// Pictures come from the application's resources and never change while it runs, so a decoded
// copy is shared by every tile.
QImage loadImage(const QUrl &source)
{
    static QHash<QUrl, QImage> cache;
    const auto found = cache.constFind(source);
    if (found != cache.constEnd())
        return *found;
    const QString file = QQmlFile::urlToLocalFileOrQrc(source);
    QImage image;
    if (!file.isEmpty())
        image.load(file);
    // Failed loads stay out of the cache, so a later request for the same source tries the file
    // again.
    if (!image.isNull())
        cache.insert(source, image);
    return image;
}

} // namespace

RoundedImage::RoundedImage(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

void RoundedImage::setSource(const QUrl &source)
{
    if (source == m_source)
        return;
    m_source = source;
    m_image = source.isEmpty() ? QImage() : loadImage(source);
    // An empty source counts as Null rather than Error, which is kept for a source that gave no
    // image.
    const Status status = source.isEmpty() ? Null : (m_image.isNull() ? Error : Ready);
    emit sourceChanged();
    if (status != m_status) {
        m_status = status;
        emit statusChanged();
    }
    emit paintedSizeChanged();
    update();
}

void RoundedImage::setRadius(double radius)
{
    if (qFuzzyCompare(radius, m_radius))
        return;
    m_radius = radius;
    emit radiusChanged();
    update();
}

QSizeF RoundedImage::paintedSize() const
{
    return targetRect().size();
}

QRectF RoundedImage::targetRect() const
{
    if (m_image.isNull() || width() <= 0 || height() <= 0)
        return {};
    QSizeF size = m_image.size();
    // A 400x200 picture in a 100x100 item becomes 100x50 and is placed at (0, 25).
    size.scale(width(), height(), Qt::KeepAspectRatio);
    return QRectF(QPointF((width() - size.width()) / 2, (height() - size.height()) / 2), size);
}

void RoundedImage::paint(QPainter *painter)
{
    const QRectF target = targetRect();
    if (target.isEmpty())
        return;
    // Filling a rounded rectangle with the picture keeps the corners antialiased, which a clip
    // path would not.
    QBrush picture(m_image);
    // A texture brush starts at the item's origin in the picture's own size, so it has to be moved
    // and shrunk onto the target. The scale applies to a point before the shift: with the factor
    // 0.25 and the shift (0, 25), picture corner (400, 200) lands on (100, 75).
    QTransform placement;
    placement.translate(target.x(), target.y());
    placement.scale(target.width() / m_image.width(), target.height() / m_image.height());
    picture.setTransform(placement);
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->setPen(Qt::NoPen);
    painter->setBrush(picture);
    painter->drawRoundedRect(target, m_radius, m_radius);
}

void RoundedImage::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickPaintedItem::geometryChange(newGeometry, oldGeometry);
    // Moving the item leaves the painted size alone, so only a resize is announced.
    if (newGeometry.size() != oldGeometry.size())
        emit paintedSizeChanged();
}

} // namespace glimmercube
