#pragma once

#include <QFile>
#include <QString>

#include <filesystem>

namespace glimmercube {

/// The std::filesystem form of a path given as text, in the platform's file-name encoding.
inline std::filesystem::path toFsPath(const QString &path)
{
#ifdef Q_OS_WIN
    return std::filesystem::path(path.toStdWString());
#else
    const QByteArray encoded = QFile::encodeName(path);
    return std::filesystem::path(std::string(encoded.constData(), size_t(encoded.size())));
#endif
}

/// The text form of a std::filesystem path.
inline QString fromFsPath(const std::filesystem::path &path)
{
#ifdef Q_OS_WIN
    return QString::fromStdWString(path.native());
#else
    return QFile::decodeName(QByteArray::fromStdString(path.native()));
#endif
}

} // namespace glimmercube
