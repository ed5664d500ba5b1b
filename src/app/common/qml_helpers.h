#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace glimmercube {

/// FormatUtils for QML: sizes and path names as the screens show them.
class QmlFormatUtils : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(FormatUtils)
    QML_SINGLETON

public:
    using QObject::QObject;

    Q_INVOKABLE QString formatBytes(qint64 bytes) const;
    Q_INVOKABLE QString displayNameForPath(const QString &path) const;
};

/// The user message table for QML; ErrorHandler.qml builds on it.
class QmlErrorMessages : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(ErrorMessages)
    QML_SINGLETON

public:
    using QObject::QObject;

    Q_INVOKABLE QString getErrorMessage(const QString &errorText) const;
};

/// Home-screen geometry for QML.
class QmlHomeLayout : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(HomeLayout)
    QML_SINGLETON
    /// The user's text-size setting as a factor (1 when none is set): the screen's logical DPI
    /// against the platform's standard one.
    Q_PROPERTY(double textScale READ textScale CONSTANT)

public:
    using QObject::QObject;

    Q_INVOKABLE double tileSize(double width, double height, double measuredNameWidth) const;
    double textScale() const;
};

} // namespace glimmercube
