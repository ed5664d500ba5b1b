#include "core/backup/zip_archive.h"

#include <QFile>

namespace glimmercube::backup_detail {

namespace {

// Opens the archive that `source` reads; the archive owns the source from then on.
Archive openSource(zip_source_t *source, int flags, zip_error_t &error)
{
    if (!source)
        return nullptr;
    zip_t *archive = zip_open_from_source(source, flags, &error);
    if (!archive)
        zip_source_free(source);
    return Archive(archive);
}

} // namespace

Archive openArchive(const QString &path, int flags, zip_error_t &error)
{
    zip_error_init(&error);
#ifdef Q_OS_WIN
    // The narrow-character entry points take the ANSI code page, which cannot spell every name.
    zip_source_t *source =
        zip_source_win32w_create(reinterpret_cast<const wchar_t *>(path.utf16()), 0, -1, &error);
#else
    zip_source_t *source =
        zip_source_file_create(QFile::encodeName(path).constData(), 0, -1, &error);
#endif
    return openSource(source, flags, error);
}

Archive openArchiveInMemory(const QByteArray &bytes, int flags, zip_error_t &error)
{
    zip_error_init(&error);
    return openSource(
        zip_source_buffer_create(bytes.constData(), zip_uint64_t(bytes.size()), 0, &error), flags,
        error);
}

QString errorText(zip_error_t *error)
{
    return QString::fromLocal8Bit(zip_error_strerror(error));
}

QString errorText(int code)
{
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    // The words are copied before zip_error_fini releases what `error` holds.
    const QString text = errorText(&error);
    zip_error_fini(&error);
    return text;
}

} // namespace glimmercube::backup_detail
