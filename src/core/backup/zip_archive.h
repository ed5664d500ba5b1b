#pragma once

#include <QByteArray>
#include <QString>

#include <zip.h>

#include <memory>

// The zip library's handles for the backup module; not for other callers.
namespace glimmercube::backup_detail {

struct ArchiveCloser
{
    void operator()(zip_t *archive) const { zip_discard(archive); }
};
struct EntryCloser
{
    void operator()(zip_file_t *entry) const { zip_fclose(entry); }
};

struct SourceCloser
{
    void operator()(zip_source_t *source) const { zip_source_free(source); }
};

/// An open archive; going out of scope discards it, writing nothing.
using Archive = std::unique_ptr<zip_t, ArchiveCloser>;
/// An entry open for reading.
using Entry = std::unique_ptr<zip_file_t, EntryCloser>;
/// One reference to a source of archive bytes.
using Source = std::unique_ptr<zip_source_t, SourceCloser>;

/// Opens the archive at `path` with the zip library's `flags` (ZIP_RDONLY, ZIP_CREATE, ...),
/// reaching non-ASCII paths on every platform. On failure answers null and sets `error`.
Archive openArchive(const QString &path, int flags, zip_error_t &error);

/// Opens the archive held in `bytes`, which must outlive it, with the zip library's `flags`. On
/// failure answers null and sets `error`.
Archive openArchiveInMemory(const QByteArray &bytes, int flags, zip_error_t &error);

/// The zip library's words for `error`. Never fails.
QString errorText(zip_error_t *error);

/// The zip library's words for its error code `code`. Never fails.
QString errorText(int code);

} // namespace glimmercube::backup_detail
