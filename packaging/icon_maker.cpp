// Build-time tool: turns the device picture into the square application icons that desktop
// environments look up under share/icons/hicolor/<size>x<size>/apps.
//
// usage: glimmercube-icon-maker PICTURE OUTPUT_DIR ICON_NAME SIZE...
// Writes OUTPUT_DIR/<size>x<size>/apps/ICON_NAME.png for every SIZE. When PICTURE is empty or
// unreadable the icons are still written (a plain tile) so an install is never left without
// an icon; the exit status is then 0 and a warning goes to stderr.

#include <QBrush>
#include <QColor>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QString>
#include <QTransform>

#include <algorithm>
#include <cstdio>

namespace {

// The deep purple the app's colour scheme is generated from.
const QColor tileColour(0x67, 0x3A, 0xB7);

QImage placeholderIcon(int size)
{
    QImage icon(size, size, QImage::Format_ARGB32_Premultiplied);
    icon.fill(Qt::transparent);
    QPainter painter(&icon);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal margin = size / 16.0;
    QPainterPath tile;
    tile.addRoundedRect(QRectF(margin, margin, size - 2 * margin, size - 2 * margin), size / 6.0,
                        size / 6.0);
    painter.fillPath(tile, tileColour);
    // A 3x3 grid of lit cells stands for the device face.
    const qreal cell = size / 6.0;
    const qreal gap = cell / 4.0;
    const qreal start = (size - 3 * cell - 2 * gap) / 2.0;
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            painter.fillRect(
                QRectF(start + column * (cell + gap), start + row * (cell + gap), cell, cell),
                Qt::white);
        }
    }
    return icon;
}

// Crops transparent margins so the device fills the icon the same way whatever padding the
// picture carries.
QImage trimmed(const QImage &picture)
{
    const QImage image = picture.convertToFormat(QImage::Format_ARGB32);
    int left = image.width(), top = image.height(), right = -1, bottom = -1;
    for (int y = 0; y < image.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(line[x]) == 0)
                continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    if (right < 0)
        return image;
    return image.copy(left, top, right - left + 1, bottom - top + 1);
}

QImage pictureIcon(const QImage &picture, int size)
{
    QImage icon(size, size, QImage::Format_ARGB32_Premultiplied);
    icon.fill(Qt::transparent);
    // Leave the small margin icon themes expect around the artwork.
    const int inner = size - 2 * (size / 16);
    const QImage scaled =
        picture.scaled(inner, inner, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    const QRectF area((size - scaled.width()) / 2, (size - scaled.height()) / 2, scaled.width(),
                      scaled.height());
    // Rounded corners give an opaque, square picture the shape of its neighbours in a launcher;
    // filling the path with the picture keeps the corner edges antialiased, unlike a clip.
    QPainterPath tile;
    tile.addRoundedRect(area, size / 8.0, size / 8.0);
    QBrush brush(scaled);
    brush.setTransform(QTransform::fromTranslate(area.left(), area.top()));
    QPainter painter(&icon);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(tile, brush);
    return icon;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc < 5) {
        std::fprintf(stderr, "usage: %s PICTURE OUTPUT_DIR ICON_NAME SIZE...\n", argv[0]);
        return 2;
    }
    const QString picturePath = QString::fromLocal8Bit(argv[1]);
    const QString outputDir = QString::fromLocal8Bit(argv[2]);
    const QString iconName = QString::fromLocal8Bit(argv[3]);

    QImage picture;
    if (!picturePath.isEmpty() && picture.load(picturePath))
        picture = trimmed(picture);
    if (picture.isNull() && !picturePath.isEmpty())
        std::fprintf(stderr, "warning: device picture '%s' unreadable; writing a plain icon\n",
                     argv[1]);

    for (int i = 4; i < argc; ++i) {
        bool ok = false;
        const int size = QString::fromLocal8Bit(argv[i]).toInt(&ok);
        if (!ok || size < 16 || size > 1024) {
            std::fprintf(stderr, "error: icon size '%s' is not between 16 and 1024\n", argv[i]);
            return 2;
        }
        const QString dir = QStringLiteral("%1/%2x%2/apps").arg(outputDir).arg(size);
        const QString file = QStringLiteral("%1/%2.png").arg(dir, iconName);
        const QImage icon = picture.isNull() ? placeholderIcon(size) : pictureIcon(picture, size);
        if (!QDir().mkpath(dir) || !icon.save(file, "PNG")) {
            std::fprintf(stderr, "error: cannot write '%s'\n", qPrintable(file));
            return 1;
        }
    }
    return 0;
}
