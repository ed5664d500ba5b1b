#include "core/transfer/fat_names.h"

#include <QStringList>

namespace glimmercube {
namespace {

// Windows opens these as devices whatever follows the stem, so a file of that name could never
// be read there again.
bool isReservedStem(QString stem)
{
    while (stem.endsWith(QLatin1Char(' ')))
        stem.chop(1);
    stem = stem.toUpper();
    static const QStringList plain{QStringLiteral("CON"),    QStringLiteral("PRN"),
                                   QStringLiteral("AUX"),    QStringLiteral("NUL"),
                                   QStringLiteral("CONIN$"), QStringLiteral("CONOUT$")};
    if (plain.contains(stem))
        return true;
    if (stem.size() != 4
        || !(stem.startsWith(QLatin1String("COM")) || stem.startsWith(QLatin1String("LPT"))))
        return false;
    const QChar last = stem.at(3);
    return (last >= QLatin1Char('0') && last <= QLatin1Char('9')) || last == QChar(0x00B9)
        || last == QChar(0x00B2) || last == QChar(0x00B3);
}

// `head` + `tail`, with `head` cut so the whole stays within the longest name; a tail that
// leaves no room is cut itself. Never splits a surrogate pair.
QString fitted(QString head, QString tail)
{
    auto cut = [](QString &text, qsizetype length) {
        if (length < text.size() && length > 0 && text.at(length - 1).isHighSurrogate())
            --length;
        text.truncate(qMax<qsizetype>(length, 0));
    };
    if (tail.size() > maxDeviceFileNameLength - 1)
        cut(tail, maxDeviceFileNameLength - 1);
    cut(head, maxDeviceFileNameLength - tail.size());
    return head + tail;
}

QString withoutTrailingDotsAndBlanks(QString name)
{
    while (name.endsWith(QLatin1Char('.')) || name.endsWith(QLatin1Char(' ')))
        name.chop(1);
    return name;
}

} // namespace

QString fatSafeFileName(const QString &name)
{
    static const QString forbidden = QStringLiteral("<>:\"/\\|?*");
    QString safe = name;
    for (QChar &c : safe) {
        if (c.unicode() < 0x20 || forbidden.contains(c))
            c = QLatin1Char('_');
    }
    safe = withoutTrailingDotsAndBlanks(safe);
    if (safe.size() > maxDeviceFileNameLength) {
        const qsizetype dot = safe.lastIndexOf(QLatin1Char('.'));
        safe = dot > 0 ? fitted(safe.left(dot), safe.mid(dot)) : fitted(safe, QString());
        safe = withoutTrailingDotsAndBlanks(safe);
    }
    if (safe.isEmpty())
        return QStringLiteral("scene");
    const qsizetype dot = safe.indexOf(QLatin1Char('.'));
    const QString stem = dot < 0 ? safe : safe.left(dot);
    if (isReservedStem(stem))
        safe = fitted(stem + QLatin1Char('_'), dot < 0 ? QString() : safe.mid(dot));
    // A file of such a name would be taken for a killed write's temporary and swept; FAT ignores
    // case, so any case of it.
    if (json::isTemporaryFileName(safe.toLower()))
        safe[safe.size() - json::temporarySuffixLength + 1] = QLatin1Char('_');
    return safe;
}

bool sameNameOnFat(const QString &a, const QString &b)
{
    return fatNameKey(a) == fatNameKey(b);
}

QString fatNameKey(const QString &name)
{
    return name.toCaseFolded();
}

QString numberedFileName(const QString &name, int number)
{
    const qsizetype dot = name.indexOf(QLatin1Char('.'));
    const QString identifier = dot < 0 ? name : name.left(dot);
    const QString rest = dot < 0 ? QString() : name.mid(dot);
    const QString mark = QStringLiteral("(%1)").arg(number);
    // The mark stays whole: only the identifier gives way when the name would be too long.
    const QString head = fitted(identifier, QLatin1Char(' ') + mark + rest);
    return identifier.isEmpty() ? mark + rest : head;
}

} // namespace glimmercube
