/*
 * Reads a whole file under a size limit and parses its bytes into a Json tree under limits on
 * depth and member count. The path is checked for its kind first, then the bytes go through the
 * library's event parser into BoundedBuilder, which fills the root value in place and keeps a
 * stack of the containers still open. Failed system calls, refused kinds, broken limits and
 * malformed text leave as Failure; tryReadObject turns them into an empty result. The only state
 * shared between calls is an atomic tally of counted reads.
 */
#include "core/json_file.h"

#include "core/failure.h"

#include "core/json_file_internal.h"

#include <QFile>
#include <QFileInfo>

#include <atomic>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace glimmercube::json {
namespace {

// Relaxed ordering is enough because no other data is published through this tally.
std::atomic<quint64> g_filesRead{0};

Failure openFailure(const QString &path, const QString &reason)
{
    return Failure::fromSystem(QStringLiteral("Cannot open file '%1': %2").arg(path, reason));
}

Failure readFailure(const QString &path, const QString &reason)
{
    return Failure::fromSystem(QStringLiteral("Cannot read file '%1': %2").arg(path, reason));
}

} // namespace

namespace detail {

#ifdef Q_OS_UNIX

// The kind check happens on the open descriptor, so a FIFO swapped in after a listing can neither
// block the open (O_NONBLOCK) nor the read (refused before reading).
QByteArray readBounded(const QString &path, Counting counting)
{
    const QByteArray encoded = QFile::encodeName(path);
    int fd;
    // A signal can interrupt the open before it has a descriptor, so that case is retried rather
    // than reported.
    do {
        fd = ::open(encoded.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        throw openFailure(path, qt_error_string(errno));
    // Declared only after the descriptor is known to be valid, so that each later throw or return
    // closes it exactly once.
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};

    struct stat status {};
    if (::fstat(fd, &status) != 0)
        throw openFailure(path, qt_error_string(errno));
    // A read-only open succeeds on a directory, so it has to be refused here.
    if (S_ISDIR(status.st_mode))
        throw openFailure(path, qt_error_string(EISDIR));
    if (!S_ISREG(status.st_mode))
        throw openFailure(path, QStringLiteral("Not a regular file"));
    if (status.st_size > maxFileSize)
        throw readFailure(path, qt_error_string(EFBIG));
    // Counted once the checks pass and before the first read, so a read that fails later still
    // counts.
    if (counting == Counting::Counted)
        g_filesRead.fetch_add(1, std::memory_order_relaxed);

    // The size from fstat may be stale (the file can grow meanwhile), so the read itself stops
    // one byte past the limit.
    QByteArray data(qMax<qsizetype>(qsizetype(status.st_size) + 1, 4096), Qt::Uninitialized);
    qsizetype filled = 0;
    for (;;) {
        // A full buffer must grow before the next read, since a read of zero bytes would look like
        // end of file. The spare byte lets an unchanged file finish without growing: 10000 bytes
        // get a buffer of 10001, and the read after the last byte returns 0.
        if (filled == data.size()) {
            if (data.size() > maxFileSize)
                break;
            data.resize(qMin<qsizetype>(data.size() * 2, maxFileSize + 1));
        }
        const ssize_t got = ::read(fd, data.data() + filled, size_t(data.size() - filled));
        if (got < 0) {
            if (errno == EINTR)
                continue;
            throw readFailure(path, qt_error_string(errno));
        }
        if (got == 0)
            break;
        filled += got;
    }
    // Exactly maxFileSize bytes pass; the one extra byte of room is what reveals a longer file.
    if (filled > maxFileSize)
        throw readFailure(path, qt_error_string(EFBIG));
    data.truncate(filled);
    return data;
}

#else

QByteArray readBounded(const QString &path, Counting counting)
{
    const QFileInfo info(path);
    if (!info.exists())
        throw openFailure(path, QStringLiteral("No such file or directory"));
    if (info.isDir())
        throw openFailure(path, QStringLiteral("Is a directory"));
    if (!info.isFile())
        throw openFailure(path, QStringLiteral("Not a regular file"));

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw openFailure(path, file.errorString());
    // A sequential device has no meaningful size up front, so only the bounded read below limits
    // it.
    if (!file.isSequential() && file.size() > maxFileSize)
        throw readFailure(path, QStringLiteral("File too large"));
    if (counting == Counting::Counted)
        g_filesRead.fetch_add(1, std::memory_order_relaxed);

    QByteArray data = file.read(maxFileSize + 1);
    // Checked before the length, because a failed read can also return no bytes and would pass for
    // an empty file.
    if (file.error() != QFileDevice::NoError)
        throw readFailure(path, file.errorString());
    if (data.size() > maxFileSize)
        throw readFailure(path, QStringLiteral("File too large"));
    return data;
}

#endif

} // namespace detail

namespace {

Failure formatFailure(const QString &reason)
{
    return Failure::fromSystem(QStringLiteral("FormatException: %1").arg(reason));
}

// Builds the value while the parser reads, and stops it, before the offending value exists, as
// soon as the text nests or widens beyond the limits. Members are appended directly, with a hash
// index once an object grows, because the ordered object's own insertion scans every member and
// turns a wide object into seconds of work.
class BoundedBuilder
{
public:
    // The root is filled in place through a reference, so it must outlive the builder.
    explicit BoundedBuilder(Json &root) : m_root(root) {}

    // Returning true tells the parser to go on; the builder stops it by throwing.
    bool null() { return place(Json(nullptr)); }
    bool boolean(bool value) { return place(Json(value)); }
    bool number_integer(Json::number_integer_t value) { return place(Json(value)); }
    bool number_unsigned(Json::number_unsigned_t value) { return place(Json(value)); }
    // The spelling is ignored, so an integer too large for 64 bits, such as 18446744073709551616,
    // is kept as the double the parser made of it.
    bool number_float(Json::number_float_t value, const std::string &) { return place(Json(value)); }
    bool string(std::string &value) { return place(Json(std::move(value))); }
    bool binary(Json::binary_t &value) { return place(Json(std::move(value))); }

    bool start_object(std::size_t) { return open(Json::object()); }
    bool start_array(std::size_t) { return open(Json::array()); }
    bool end_object() { return close(); }
    bool end_array() { return close(); }

    // Adds a null member and aims m_member at it, for the value that follows to fill. Both
    // counters rise before the lookup, so repeated keys count towards the limits too.
    bool key(std::string &name)
    {
        Frame &frame = m_stack.back();
        if (++frame.members > maxMembersPerObject)
            throw formatFailure(QStringLiteral("an object with more than %1 members").arg(maxMembersPerObject));
        if (++m_totalMembers > maxMembersPerFile)
            throw formatFailure(QStringLiteral("more than %1 object members").arg(maxMembersPerFile));

        // A repeated key keeps its first place and takes the last value, as the ordered object does.
        auto &members = frame.value->get_ref<Json::object_t &>();
        if (const std::optional<std::size_t> at = frame.find(name)) {
            m_member = &(members.begin() + std::ptrdiff_t(*at))->second;
            return true;
        }
        // Must precede the append: the name is moved away there, and the current size is the
        // position the new member will take.
        frame.remember(name, members.size());
        members.emplace_back(std::move(name), Json());
        m_member = &members.back().second;
        return true;
    }

    template<class Exception>
    bool parse_error(std::size_t, const std::string &, const Exception &error)
    {
        throw error;
    }

private:
    struct Frame
    {
        // Members at positions 0 to 15 are found by scanning. Adding the one at position 16 first
        // indexes the 16 before it, then itself.
        static constexpr std::size_t kIndexFrom = 16;

        Json *value;
        int members = 0;
        std::unordered_map<std::string, std::size_t> index = {};

        std::optional<std::size_t> find(const std::string &name) const
        {
            // A non-empty index covers every member, so a miss here is final and needs no scan.
            if (!index.empty()) {
                const auto found = index.find(name);
                return found == index.end() ? std::nullopt : std::optional<std::size_t>(found->second);
            }
            const auto &members = value->get_ref<const Json::object_t &>();
            for (std::size_t at = 0; at < members.size(); ++at) {
                if ((members.begin() + std::ptrdiff_t(at))->first == name)
                    return at;
            }
            return std::nullopt;
        }

        void remember(const std::string &name, std::size_t at)
        {
            if (index.empty() && at < kIndexFrom)
                return;
            if (index.empty()) {
                const auto &members = value->get_ref<const Json::object_t &>();
                for (std::size_t earlier = 0; earlier < members.size(); ++earlier)
                    index.emplace((members.begin() + std::ptrdiff_t(earlier))->first, earlier);
            }
            index.emplace(name, at);
        }
    };

    // Where the next value goes; nothing above it changes while it is open, so the pointers into
    // the parents stay valid.
    Json *slot()
    {
        if (m_stack.empty())
            return &m_root;
        Json &parent = *m_stack.back().value;
        if (parent.is_array()) {
            auto &items = parent.get_ref<Json::array_t &>();
            // Growing the array may move its earlier items, but those are complete and no frame
            // points to them.
            items.emplace_back();
            return &items.back();
        }
        return m_member;
    }

    bool place(Json &&value)
    {
        *slot() = std::move(value);
        return true;
    }

    bool open(Json &&container)
    {
        // Checked before slot() so that a refused container leaves no empty entry behind; exactly
        // maxDepth containers may be open at once.
        if (m_stack.size() >= std::size_t(maxDepth))
            throw formatFailure(QStringLiteral("nesting deeper than %1 levels").arg(maxDepth));
        Json *target = slot();
        *target = std::move(container);
        // The frame points at the container's place in the tree, not at the moved-from argument.
        m_stack.push_back(Frame{target});
        return true;
    }

    bool close()
    {
        // The container already sits in its parent, so only the bookkeeping goes.
        m_stack.pop_back();
        return true;
    }

    Json &m_root;
    std::vector<Frame> m_stack;
    Json *m_member = nullptr;
    int m_totalMembers = 0;
};

} // namespace

Json parse(const QByteArray &text)
{
    Json root;
    BoundedBuilder builder(root);
    try {
        // The result can be ignored: every callback returns true or throws, so a normal return
        // means the whole text was read.
        Json::sax_parse(text.constBegin(), text.constEnd(), &builder);
        return root;
    } catch (const nlohmann::json::exception &error) {
        throw formatFailure(QString::fromUtf8(error.what()));
    }
}

QByteArray readBytes(const QString &path)
{
    return detail::readBounded(path, detail::Counting::Counted);
}

Json readFile(const QString &path)
{
    return parse(detail::readBounded(path, detail::Counting::Counted));
}

Json readObject(const QString &path)
{
    Json value = readFile(path);
    if (!value.is_object())
        throw Failure::fromSystem(QStringLiteral("FormatException: '%1' does not hold a JSON object").arg(path));
    return value;
}

// A missing file, malformed text and a top-level value that is not an object all give the same
// empty result.
std::optional<Json> tryReadObject(const QString &path) noexcept
{
    try {
        return readObject(path);
    } catch (...) {
        return std::nullopt;
    }
}

// Indents by two spaces and keeps non-ASCII characters as UTF-8. A string that is not valid UTF-8
// makes the strict handler throw the library's own exception, which is not converted to Failure
// here.
QByteArray writtenForm(const Json &value)
{
    const std::string text = value.dump(2, ' ', false, nlohmann::json::error_handler_t::strict);
    return QByteArray(text.data(), qsizetype(text.size()));
}

quint64 filesRead() noexcept
{
    return g_filesRead.load(std::memory_order_relaxed);
}

} // namespace glimmercube::json
