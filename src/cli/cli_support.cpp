/*
 * Prints results, reports failures and opens devices for the command handlers. A failure leaves a
 * handler as a thrown CommandError, and reportError turns a code and message into one line on
 * standard error, in the style setErrorStyle last stored. That style is shared by the whole
 * process, so it has to be set before the first report. Documents go to standard output, which
 * keeps error text out of the JSON. openDevice tries the show card and the scenes listing up
 * front, so a bad device fails there with a specific message.
 */
#include "cli/cli_support.h"

#include "cli/commands.h"
#include "core/content/showcard.h"
#include "core/content/showcard_damage.h"
#include "core/support/failure.h"
#include "core/transfer/leftovers.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <cstdio>

namespace glimmercube::cli {
namespace {

struct ErrorStyle
{
    QString command;
    bool json = false;
};

ErrorStyle &errorStyle()
{
    // Built on the first call. Until setErrorStyle runs, the command is empty and json is false,
    // so a report reads "glimmercube-cli: message".
    static ErrorStyle style;
    return style;
}

void writeTo(FILE *stream, const QByteArray &text)
{
    std::fwrite(text.constData(), 1, size_t(text.size()), stream);
    // Flushed at once, so a reader on a pipe gets each line as it is written and the two streams
    // keep their order on a shared terminal.
    std::fflush(stream);
}

} // namespace

void failWith(int code, const QString &message)
{
    throw CommandError{code, message};
}

void setErrorStyle(const QString &command, bool json)
{
    errorStyle() = {command, json};
}

int reportError(int code, const QString &message)
{
    const ErrorStyle &style = errorStyle();
    if (style.json) {
        const Json error = {{"error", message.toStdString()}, {"code", code}};
        writeTo(stderr, json::compactForm(error).toUtf8() + '\n');
    } else {
        QString program = QStringLiteral("glimmercube-cli");
        if (!style.command.isEmpty())
            program += QLatin1Char(' ') + style.command;
        writeTo(stderr, (program + QStringLiteral(": ") + message).toUtf8() + '\n');
    }
    return code;
}

QString plainWords(const QString &failureText)
{
    static const QRegularExpression prefix(QStringLiteral("^(?:Format)?Exception: "));
    static const QRegularExpression parserCode(
        QStringLiteral("\\[json\\.exception\\.[a-z_]+\\.\\d+\\] "));
    QString text = failureText;
    // Prefixes can be nested and the pattern matches only at the start, so one pass takes one
    // prefix: "Exception: FormatException: bad" needs two passes to become "bad".
    while (text.contains(prefix))
        text.remove(prefix);
    text.remove(parserCode);
    return text;
}

QString describePlainly(std::exception_ptr error)
{
    return plainWords(describeFailure(error));
}

QString quoted(const QString &path)
{
    return QLatin1Char('\'') + path + QLatin1Char('\'');
}

int printJson(const Json &value)
{
    writeTo(stdout, json::writtenForm(value) + '\n');
    return Done;
}

void printJsonLine(const Json &value)
{
    writeTo(stdout, json::compactForm(value).toUtf8() + '\n');
}

Json toJson(const QString &text)
{
    return Json(text.toStdString());
}

Json toJson(const QStringList &texts)
{
    // An explicit array, so an empty list prints as [] and not as null.
    Json array = Json::array();
    for (const QString &text : texts)
        array.push_back(text.toStdString());
    return array;
}

Json toJson(const std::optional<qint64> &number)
{
    // Tests presence, not value: a present 0 is written as 0.
    return number ? Json(*number) : Json(nullptr);
}

void requireFolder(const QString &root)
{
    const QFileInfo info(root);
    // Checked before isDir, which is also false for a missing path and would give the wrong
    // message.
    if (!info.exists())
        failWith(NotADevice, quoted(root) + QStringLiteral(" does not exist"));
    if (!info.isDir())
        failWith(NotADevice, quoted(root) + QStringLiteral(" is not a folder"));
}

DeviceScenes openDevice(const QString &root)
{
    requireFolder(root);
    DeviceScenes device(root);
    try {
        // The result is dropped; the call is made so that a show card that cannot be read throws
        // here.
        device.lookup();
    } catch (const Failure &failure) {
        // The exception alone does not tell damage from a failed read, so the card is diagnosed
        // separately; only a damaged one gets the advice to repair.
        const ShowcardDiagnosis diagnosis = diagnoseShowcard(root);
        if (diagnosis.health == ShowcardHealth::Damaged)
            failWith(NotADevice,
                     QStringLiteral("the show card %1 is damaged: %2; 'glimmercube-cli repair' "
                                    "rebuilds it")
                         .arg(quoted(showcardPath(root)), diagnosis.reason));
        // The reasons for an unreadable file name it already.
        const QString reason = plainWords(failure.description());
        const QString card = showcardPath(root);
        failWith(
            NotADevice,
            reason.contains(card)
                ? reason
                : QStringLiteral("the show card %1 cannot be read: %2").arg(quoted(card), reason));
    }
    try {
        // Without a found show card there is nothing to list, and the device is returned as it is.
        if (device.lookup().outcome == ShowcardOutcome::Found)
            device.files();
    } catch (const Failure &failure) {
        failWith(Failed, plainWords(failure.description()));
    }
    return device;
}

void requireScenesFolder(DeviceScenes &device)
{
    const ShowcardLookup &found = device.lookup();
    if (found.outcome == ShowcardOutcome::NoShowcard)
        failWith(Failed,
                 QStringLiteral("no show card: %1 does not exist")
                     .arg(quoted(showcardPath(device.devicePath()))));
    if (found.outcome == ShowcardOutcome::NoScenesDirectory)
        failWith(Failed,
                 QStringLiteral("the scenes folder %1 that the show card names does not "
                                "exist")
                     .arg(quoted(device.devicePath() + QLatin1Char('/') + found.showcard.scenes)));
}

QStringList sweepBeforeWriting(const QString &root)
{
    return sweepLeftoverTemporaries(root).removed;
}

QString sweepHelp()
{
    return QStringLiteral("Before writing, the temporary files that killed writes of the app left "
                          "on the device (named <file>.~gc<7 letters or digits>.tmp, older than a "
                          "minute) are removed, and no other file.");
}

} // namespace glimmercube::cli
