/*
 * Turns scenario text into a Scenario. parseScenario splits the text on newlines and hands each
 * line, with its number counted from 1, to a Parser. The Parser stops at the first bad line and
 * returns an error naming the source and that line. A line whose first word is "controller"
 * becomes a controller declaration. Every other non-blank line must start with a time, and its
 * action decides whether a card, controller and side follow or only a controller. Event times may
 * not go back, each controller number may be declared once, and loadScenario reads a file as UTF-8
 * and parses it under the file's own name.
 */
#include "ctlservice-sim/scenario.h"

#include "access/accessvalues.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>

#include <optional>

namespace qorid::sim {

namespace {

// Words of one line: blanks separate them, double quotes keep blanks inside
// one, "#" outside quotes ends the line. Nothing when a quote is not closed.
std::optional<QStringList> splitWords(const QString &line)
{
    // Quotes only switch a mode, so quoted and unquoted characters next to each other form one
    // word: a"b c"d gives the single word ab cd. A blank or "#" inside quotes is kept as text.
    QStringList words;
    QString word;
    bool inWord = false;
    bool quoted = false;
    for (const QChar c : line) {
        if (quoted) {
            if (c == QLatin1Char('"'))
                quoted = false;
            else
                word += c;
        } else if (c == QLatin1Char('"')) {
            // Setting inWord here keeps an empty pair of quotes as an empty word instead of
            // dropping it.
            quoted = true;
            inWord = true;
        } else if (c == QLatin1Char('#')) {
            // The rest of the line is ignored, but the word gathered so far is still kept below.
            break;
        } else if (c.isSpace()) {
            if (inWord)
                words << word;
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (quoted)
        return std::nullopt;
    if (inWord)
        words << word;
    return words;
}

// "MM:SS" or "H:MM:SS"; the fields after the first stay below 60.
std::optional<qint64> parseTime(const QString &word)
{
    // The hour field is optional and seconds need exactly two digits, while the first field may
    // have any number of digits, so "90:00" is 90 minutes.
    static const QRegularExpression pattern(QStringLiteral("^(?:(\\d+):)?(\\d+):(\\d\\d)$"));
    const QRegularExpressionMatch match = pattern.match(word);
    if (!match.hasMatch())
        return std::nullopt;
    const qint64 hours = match.captured(1).isEmpty() ? 0 : match.captured(1).toLongLong();
    const qint64 minutes = match.captured(2).toLongLong();
    const qint64 seconds = match.captured(3).toLongLong();
    // Minutes are bounded only when hours are given. Example: "1:02:03" gives ((1*60+2)*60+3)*1000
    // = 3723000 ms, and "01:30" gives 90000 ms.
    if (seconds >= 60 || (!match.captured(1).isEmpty() && minutes >= 60))
        return std::nullopt;
    return ((hours * 60 + minutes) * 60 + seconds) * 1000;
}

// Accepts a decimal int no lower than lowest. An empty word, as QStringList::value returns past
// the end, fails the conversion and gives nothing.
std::optional<int> parseNumber(const QString &word, int lowest)
{
    bool ok = false;
    const int value = word.toInt(&ok);
    if (!ok || value < lowest)
        return std::nullopt;
    return value;
}

// A letter A to F or one of the reader-side values.
std::optional<int> parseSide(const QString &word)
{
    // A single letter is looked up without regard to case: its offset from A indexes
    // kMultiAccessReaders, so "b" yields the entry at index 1.
    if (word.size() == 1) {
        const QChar letter = word.at(0).toUpper();
        if (letter >= QLatin1Char('A') && letter <= QLatin1Char('F'))
            return kMultiAccessReaders[letter.unicode() - 'A'];
    }
    // Otherwise the word must be a number equal to one of the kMultiAccessReaders entries.
    const std::optional<int> value = parseNumber(word, 1);
    for (const int reader : kMultiAccessReaders) {
        if (value && *value == reader)
            return reader;
    }
    return std::nullopt;
}

bool isCardNumber(const QString &word)
{
    // Card numbers stay text, so leading zeros such as 00001001 survive; only 1 to 20 digits pass.
    static const QRegularExpression digits(QStringLiteral("^\\d{1,20}$"));
    return digits.match(word).hasMatch();
}

std::optional<ScenarioAction> parseAction(const QString &word)
{
    // Each action is compared with its actionWord, ignoring case, so the parser accepts exactly
    // the words actionWord prints.
    static const ScenarioAction all[] = {ScenarioAction::In,      ScenarioAction::Out,     ScenarioAction::Pass,  ScenarioAction::Error,
                                         ScenarioAction::Recover, ScenarioAction::Offline, ScenarioAction::Online};
    for (const ScenarioAction action : all) {
        if (word.compare(actionWord(action), Qt::CaseInsensitive) == 0)
            return action;
    }
    return std::nullopt;
}

// Reads the lines one by one; the first bad one ends the parse with its
// message.
class Parser {
public:
    explicit Parser(QString source) { m_scenario.source = std::move(source); }

    Status parseLine(int number, const QString &line);
    // Moves the gathered scenario out; meant for one call after the last line.
    Scenario take() { return std::move(m_scenario); }

private:
    // Builds "SOURCE line N: message" from the line number parseLine stored last.
    Error fail(const QString &message) const
    {
        return makeError(m_scenario.source + QStringLiteral(" line ") + QString::number(m_line) + QStringLiteral(": ") + message);
    }
    Status parseController(const QStringList &words);
    Status parseEvent(const QStringList &words);
    Status parsePresentation(ScenarioEvent &event, const QStringList &words);
    Status parseControllerEvent(ScenarioEvent &event, const QStringList &words);

    Scenario m_scenario;
    int m_line = 0;
};

Status Parser::parseLine(int number, const QString &line)
{
    // Stored before anything can fail, so fail() and the new declaration or event both get this
    // line.
    m_line = number;
    const std::optional<QStringList> words = splitWords(line);
    if (!words)
        return fail(QStringLiteral("a double quote is not closed"));
    // Blank and comment-only lines are accepted and leave no trace.
    if (words->isEmpty())
        return Status::success();
    if (words->first().compare(QLatin1String("controller"), Qt::CaseInsensitive) == 0)
        return parseController(*words);
    return parseEvent(*words);
}

Status Parser::parseController(const QStringList &words)
{
    ControllerDeclaration declaration;
    declaration.line = m_line;
    // A bare "controller" leaves word 1 empty, which parseNumber rejects, so it gets the usage
    // message.
    const std::optional<int> number = parseNumber(words.value(1), 1);
    if (!number)
        return fail(QStringLiteral("write controller NUMBER \"NAME\" [type=TYPE] [address=ADDRESS] [port=PORT] with a number from 1"));
    declaration.number = *number;
    // Trimmed so that a quoted name made only of blanks counts as missing.
    declaration.name = words.value(2).trimmed();
    if (declaration.name.isEmpty())
        return fail(QStringLiteral("controller %1 has no name").arg(*number));
    for (const QString &setting : words.mid(3)) {
        // The key is the text before the first "=" and the value is everything after it. A word
        // without "=" has an empty value and fails, and a repeated key overwrites the earlier
        // value.
        const QString key = setting.section(QLatin1Char('='), 0, 0).toLower();
        const QString value = setting.section(QLatin1Char('='), 1);
        if (key == QLatin1String("type") && !value.isEmpty())
            declaration.type = value;
        else if (key == QLatin1String("address") && !value.isEmpty())
            declaration.address = value;
        else if (key == QLatin1String("port") && parseNumber(value, 1))
            declaration.port = *parseNumber(value, 1);
        else
            return fail(QStringLiteral("\"%1\" is not type=, address= or port= with a value").arg(setting));
    }
    // Only earlier declarations are compared, so the message points to the first line that used
    // the number.
    for (const ControllerDeclaration &other : m_scenario.controllers) {
        if (other.number == declaration.number)
            return fail(QStringLiteral("controller %1 is already declared on line %2").arg(declaration.number).arg(other.line));
    }
    // Added only after every check passes, so a failing line never leaves a partial declaration.
    m_scenario.controllers.push_back(declaration);
    return Status::success();
}

Status Parser::parseEvent(const QStringList &words)
{
    ScenarioEvent event;
    event.line = m_line;
    const std::optional<qint64> at = parseTime(words.first());
    if (!at)
        return fail(
            QStringLiteral("\"%1\" is not a time; write minutes:seconds from the start, e.g. 01:30, or a controller line").arg(words.first()));
    // Only earlier times are refused, so several events may share one moment. Controller lines are
    // not the line before here; only the last event counts.
    if (!m_scenario.events.empty() && *at < m_scenario.events.back().atMs)
        return fail(QStringLiteral("%1 is earlier than the line before; times never go back").arg(words.first()));
    event.atMs = *at;
    const std::optional<ScenarioAction> action = parseAction(words.value(1));
    if (!action)
        return fail(QStringLiteral("unknown action \"%1\"; use in, out, pass, error, recover, offline or online").arg(words.value(1)));
    event.action = *action;
    // The action picks the grammar of the remaining words: in, out and pass carry a card.
    const Status parsed = isPresentation(event.action) ? parsePresentation(event, words) : parseControllerEvent(event, words);
    if (!parsed)
        return parsed;
    m_scenario.events.push_back(event);
    return Status::success();
}

Status Parser::parsePresentation(ScenarioEvent &event, const QStringList &words)
{
    const QString usage = QStringLiteral("write TIME %1 CARD CONTROLLER SIDE [pin=NNNN]").arg(actionWord(event.action));
    // Five words are time, action, card, controller and side; a sixth may only be the pin.
    if (words.size() < 5 || words.size() > 6)
        return fail(usage);
    if (!isCardNumber(words.at(2)))
        return fail(QStringLiteral("\"%1\" is not a card number (digits only)").arg(words.at(2)));
    event.card = words.at(2);
    const std::optional<int> controller = parseNumber(words.at(3), 1);
    if (!controller)
        return fail(QStringLiteral("\"%1\" is not a controller number").arg(words.at(3)));
    event.controller = *controller;
    const std::optional<int> side = parseSide(words.at(4));
    if (!side)
        return fail(QStringLiteral("\"%1\" is not a reader side (A to F, or 1, 2, 4, 8, 16, 32)").arg(words.at(4)));
    event.side = *side;
    if (words.size() == 6) {
        // The prefix ignores case, and the pin is everything after "pin=", which may be empty.
        if (!words.at(5).startsWith(QLatin1String("pin="), Qt::CaseInsensitive))
            return fail(usage);
        event.pin = words.at(5).mid(4);
    }
    return Status::success();
}

Status Parser::parseControllerEvent(ScenarioEvent &event, const QStringList &words)
{
    const std::optional<int> controller = parseNumber(words.value(2), 1);
    if (!controller)
        return fail(QStringLiteral("write TIME %1 CONTROLLER%2")
                        .arg(actionWord(event.action), event.action == ScenarioAction::Error ? QStringLiteral(" [TEXT]") : QString()));
    event.controller = *controller;
    // The fault text is the remaining words joined with single blanks, so runs of blanks and
    // quotes from the line are not kept; it may be empty.
    if (event.action == ScenarioAction::Error)
        event.note = words.mid(3).join(QLatin1Char(' '));
    else if (words.size() > 3)
        return fail(QStringLiteral("%1 takes only the controller number").arg(actionWord(event.action)));
    return Status::success();
}

} // namespace

bool isPresentation(ScenarioAction action) { return action == ScenarioAction::In || action == ScenarioAction::Out || action == ScenarioAction::Pass; }

QString actionWord(ScenarioAction action)
{
    switch (action) {
    case ScenarioAction::In: return QStringLiteral("in");
    case ScenarioAction::Out: return QStringLiteral("out");
    case ScenarioAction::Pass: return QStringLiteral("pass");
    case ScenarioAction::Error: return QStringLiteral("error");
    case ScenarioAction::Recover: return QStringLiteral("recover");
    case ScenarioAction::Offline: return QStringLiteral("offline");
    case ScenarioAction::Online: return QStringLiteral("online");
    }
    // Reached only for a value outside the listed enumerators; the empty string it gives is never
    // matched by parseAction.
    return {};
}

Result<Scenario> parseScenario(const QString &text, const QString &source)
{
    Parser parser(source);
    // A trailing newline gives an empty last line, which parses as blank. A carriage return left
    // at a line end counts as a blank in splitWords.
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        // The first failing line ends the parse, and the lines after it are not read.
        if (Status parsed = parser.parseLine(i + 1, lines.at(i)); !parsed)
            return makeError(parsed.error());
    }
    return parser.take();
}

Result<Scenario> loadScenario(const QString &path)
{
    QFile file(path);
    // Text mode turns CR LF endings into plain newlines before the split.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return makeError(QStringLiteral("Cannot read the scenario %1: %2").arg(path, file.errorString()));
    // Only the file name, without its folder, becomes the source that messages start with.
    return parseScenario(QString::fromUtf8(file.readAll()), QFileInfo(path).fileName());
}

} // namespace qorid::sim
