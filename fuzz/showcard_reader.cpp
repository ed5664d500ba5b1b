// The show-card reader: from the file on a device to the record and back to the written form.
#include "core/content/showcard.h"
#include "core/content/showcard_repair.h"
#include "core/files/json_file.h"
#include "core/support/failure.h"
#include "fuzz_check.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

using namespace glimmercube;

namespace {

// One scratch device for the whole run, in memory where the system offers it.
const QString &scratchDevice()
{
    static const std::unique_ptr<QTemporaryDir> dir = [] {
        const QString shm = QStringLiteral("/dev/shm");
        auto made = QDir(shm).exists()
            ? std::make_unique<QTemporaryDir>(shm + QStringLiteral("/fuzz-showcard-XXXXXX"))
            : std::make_unique<QTemporaryDir>();
        QDir(made->path()).mkdir(QStringLiteral("animations"));
        return made;
    }();
    static const QString path = dir->path();
    return path;
}

std::optional<Showcard> fromText(const QByteArray &text)
{
    try {
        return Showcard::fromJson(json::parse(text));
    } catch (const Failure &) {
        return std::nullopt;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray text(reinterpret_cast<const char *>(data), qsizetype(size));
    const std::optional<Showcard> card = fromText(text);

    // The lookup reads the same bytes from a device and must agree with the in-memory reading.
    const QString device = scratchDevice();
    {
        QFile file(showcardPath(device));
        FUZZ_CHECK(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        FUZZ_CHECK(file.write(text) == text.size());
    }
    std::optional<ShowcardLookup> lookup;
    try {
        lookup = lookupShowcard(device);
    } catch (const Failure &) {
    }
    FUZZ_CHECK(lookup.has_value() == card.has_value());

    // The diagnosis calls damaged exactly what the lookup refuses, and says why; what is rebuilt of
    // a damaged show card reads as a show card.
    const ShowcardRecovery recovery = recoverShowcard(device);
    const bool damaged = recovery.diagnosis.health == ShowcardHealth::Damaged;
    FUZZ_CHECK(damaged == !card.has_value());
    FUZZ_CHECK(damaged == !recovery.diagnosis.reason.isEmpty());
    if (!card) {
        FUZZ_CHECK(recovery.scenesSource != ScenesSource::Unknown);
        FUZZ_CHECK(fromText(json::writtenForm(recovery.showcard)).has_value());
        return 0;
    }
    FUZZ_CHECK(lookup->outcome != ShowcardOutcome::NoShowcard);
    FUZZ_CHECK(lookup->showcard == *card);
    if (lookup->outcome == ShowcardOutcome::Found)
        FUZZ_CHECK(lookup->scenesDirectory.startsWith(device));

    const QByteArray written = json::writtenForm(card->toJson());
    const std::optional<Showcard> again = fromText(written);
    FUZZ_CHECK(again.has_value());
    FUZZ_CHECK(*again == *card);
    return 0;
}
