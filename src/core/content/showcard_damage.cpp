/*
 * Tells whether a show card can be read and, if not, why, as a value instead of an exception.
 * diagnoseShowcard checks that the file exists and reads it, then diagnoseShowcardText judges the
 * bytes: first the JSON text, then the types of its members.
 */
#include "core/content/showcard_damage.h"

#include "core/content/showcard.h"
#include "core/files/json_damage.h"
#include "core/support/failure.h"

#include <QStringList>

#include <exception>

namespace glimmercube {
namespace {

// What is wrong with a JSON object as a show card: the members of a type the show-card reader
// refuses, all of them.
QStringList shapeFaults(const Json &value)
{
    QStringList faults;
    const auto scenes = value.find("scenes");
    // Null passes because Showcard::fromJson treats it like an absent member; the two must refuse
    // the same values.
    if (scenes != value.end() && !scenes->is_string() && !scenes->is_null())
        faults.append(
            QStringLiteral("\"scenes\" is %1, not a folder name").arg(json::kindInWords(*scenes)));
    const auto order = value.find("order");
    if (order != value.end() && !order->is_array() && !order->is_null())
        faults.append(QStringLiteral("\"order\" is %1, not a list").arg(json::kindInWords(*order)));
    return faults;
}

} // namespace

ShowcardDiagnosis diagnoseShowcard(const QString &devicePath)
{
    if (!showcardFileExists(devicePath))
        return {};
    ShowcardDiagnosis unreadable;
    unreadable.health = ShowcardHealth::Unreadable;
    // Every exception from the read ends up as the reason, which keeps the promise never to fail.
    try {
        return diagnoseShowcardText(json::readBytes(showcardPath(devicePath)));
    } catch (...) {
        unreadable.reason = describeFailure(std::current_exception());
    }
    return unreadable;
}

ShowcardDiagnosis diagnoseShowcardText(const QByteArray &bytes)
{
    ShowcardDiagnosis diagnosis{ShowcardHealth::Readable, {}, 0, 0, bytes};
    const json::PartialParse parsed = json::parsePartially(bytes);
    if (const std::optional<json::TextDamage> damage = json::describeObjectDamage(bytes, parsed)) {
        diagnosis.health = ShowcardHealth::Damaged;
        diagnosis.reason = damage->reason;
        diagnosis.line = damage->line;
        diagnosis.column = damage->column;
        return diagnosis;
    }
    // Reached only when the text itself is sound. A wrong type has no single place, so line and
    // column stay 0; two faults are joined by "; ".
    if (const QStringList faults = shapeFaults(parsed.value); !faults.isEmpty()) {
        diagnosis.health = ShowcardHealth::Damaged;
        diagnosis.reason = faults.join(QStringLiteral("; "));
    }
    return diagnosis;
}

} // namespace glimmercube
