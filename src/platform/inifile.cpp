#include "platform/inifile.h"

#include "platform/pathutil.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>

#include <optional>

namespace qorid {

namespace {

struct ParsedLine {
    enum class Kind {
        Other,
        Section,
        Value
    };
    Kind kind = Kind::Other;
    QString name; // section name or key
    QString value;
};

ParsedLine parseLine(const QString &raw)
{
    ParsedLine line;
    const QString text = raw.trimmed();
    if (text.isEmpty() || text.startsWith(QLatin1Char(';')))
        return line;
    if (text.startsWith(QLatin1Char('['))) {
        const qsizetype close = text.indexOf(QLatin1Char(']'));
        if (close > 0) {
            line.kind = ParsedLine::Kind::Section;
            line.name = text.mid(1, close - 1).trimmed();
        }
        return line;
    }
    const qsizetype equals = text.indexOf(QLatin1Char('='));
    if (equals <= 0)
        return line;
    line.kind = ParsedLine::Kind::Value;
    line.name = text.left(equals).trimmed();
    QString value = text.mid(equals + 1).trimmed();
    // Like the Windows profile functions: one pair of matching quotes around
    // a value is not part of it.
    if (value.size() >= 2 && (value.front() == QLatin1Char('"') || value.front() == QLatin1Char('\'')) && value.back() == value.front())
        value = value.mid(1, value.size() - 2);
    line.value = value;
    return line;
}

bool sameName(const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

struct FileText {
    QStringList lines;
    QString newline = QStringLiteral("\n");
};

std::optional<FileText> readLines(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8(bytes);
    if (utf8.hasError())
        text = QString::fromLatin1(bytes); // files written by older tools
    FileText result;
    if (text.contains(QLatin1String("\r\n")))
        result.newline = QStringLiteral("\r\n");
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    result.lines = text.split(QLatin1Char('\n'));
    if (!result.lines.isEmpty() && result.lines.back().isEmpty())
        result.lines.removeLast();
    return result;
}

// Finds the first section of that name: the line index of its header and the
// index one past its last line.
struct SectionSpan {
    qsizetype header = -1;
    qsizetype end = -1;
};

SectionSpan findSection(const QStringList &lines, const QString &section)
{
    SectionSpan span;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const ParsedLine line = parseLine(lines[i]);
        if (line.kind != ParsedLine::Kind::Section)
            continue;
        if (span.header >= 0) {
            span.end = i;
            return span;
        }
        if (sameName(line.name, section))
            span.header = i;
    }
    if (span.header >= 0)
        span.end = lines.size();
    return span;
}

std::optional<QString> findValue(const QStringList &lines, const QString &section, const QString &key)
{
    const SectionSpan span = findSection(lines, section);
    if (span.header < 0)
        return std::nullopt;
    for (qsizetype i = span.header + 1; i < span.end; ++i) {
        const ParsedLine line = parseLine(lines[i]);
        if (line.kind == ParsedLine::Kind::Value && sameName(line.name, key))
            return line.value;
    }
    return std::nullopt;
}

bool isMarkedReadOnly(const QFileInfo &info)
{
    // Root may write anything, so the permission bits are checked rather than
    // asking whether a write would succeed: a file marked read-only stays so.
    const auto writeBits = QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther;
    return info.exists() && !(info.permissions() & writeBits);
}

Status saveLines(const QString &path, const FileText &text)
{
    const QFileInfo info(path);
    if (isMarkedReadOnly(info))
        return makeError(QStringLiteral("Cannot write %1: the file is read-only").arg(QDir::toNativeSeparators(path)));
    if (!info.absoluteDir().exists() && !QDir().mkpath(info.absolutePath()))
        return makeError(QStringLiteral("Cannot create the folder %1").arg(info.absolutePath()));
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return makeError(QStringLiteral("Cannot write %1: %2").arg(path, file.errorString()));
    QString joined = text.lines.join(text.newline);
    if (!text.lines.isEmpty())
        joined += text.newline;
    file.write(joined.toUtf8());
    if (!file.commit())
        return makeError(QStringLiteral("Cannot write %1: %2").arg(path, file.errorString()));
    return Status::success();
}

std::optional<long long> parseInteger(const QString &text)
{
    const QString value = text.trimmed();
    bool ok = false;
    long long number = 0;
    if (value.startsWith(QLatin1Char('$')))
        number = value.mid(1).toLongLong(&ok, 16);
    else if (value.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        number = value.mid(2).toLongLong(&ok, 16);
    else
        number = value.toLongLong(&ok, 10);
    if (!ok)
        return std::nullopt;
    return number;
}

} // namespace

IniFile::IniFile(QString path) : m_path(toNativeSeparators(path)) {}

QString IniFile::resolvedPath() const { return resolveCaseInsensitive(m_path); }

bool IniFile::exists() const { return QFileInfo::exists(resolvedPath()); }

QString IniFile::readString(const QString &section, const QString &key, const QString &defaultValue) const
{
    const auto text = readLines(resolvedPath());
    if (!text)
        return defaultValue;
    return findValue(text->lines, section, key).value_or(defaultValue);
}

int IniFile::readInteger(const QString &section, const QString &key, int defaultValue) const
{
    const auto text = readLines(resolvedPath());
    if (!text)
        return defaultValue;
    const auto value = findValue(text->lines, section, key);
    if (!value)
        return defaultValue;
    const auto number = parseInteger(*value);
    if (!number || *number < std::numeric_limits<int>::min() || *number > std::numeric_limits<int>::max())
        return defaultValue;
    return static_cast<int>(*number);
}

bool IniFile::readBool(const QString &section, const QString &key, bool defaultValue) const
{
    const auto text = readLines(resolvedPath());
    if (!text)
        return defaultValue;
    const auto value = findValue(text->lines, section, key);
    if (!value)
        return defaultValue;
    if (const auto number = parseInteger(*value))
        return *number != 0;
    if (value->compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return true;
    if (value->compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        return false;
    return defaultValue;
}

bool IniFile::valueExists(const QString &section, const QString &key) const
{
    const auto text = readLines(resolvedPath());
    return text && findValue(text->lines, section, key).has_value();
}

bool IniFile::sectionExists(const QString &section) const
{
    const auto text = readLines(resolvedPath());
    return text && findSection(text->lines, section).header >= 0;
}

QStringList IniFile::sectionNames() const
{
    QStringList names;
    const auto text = readLines(resolvedPath());
    if (!text)
        return names;
    for (const QString &raw : text->lines) {
        const ParsedLine line = parseLine(raw);
        if (line.kind == ParsedLine::Kind::Section
            && std::none_of(names.begin(), names.end(), [&](const QString &n) { return sameName(n, line.name); }))
            names << line.name;
    }
    return names;
}

QStringList IniFile::keyNames(const QString &section) const
{
    QStringList names;
    const auto text = readLines(resolvedPath());
    if (!text)
        return names;
    const SectionSpan span = findSection(text->lines, section);
    for (qsizetype i = span.header + 1; span.header >= 0 && i < span.end; ++i) {
        const ParsedLine line = parseLine(text->lines[i]);
        if (line.kind == ParsedLine::Kind::Value
            && std::none_of(names.begin(), names.end(), [&](const QString &n) { return sameName(n, line.name); }))
            names << line.name;
    }
    return names;
}

Status IniFile::writeString(const QString &section, const QString &key, const QString &value) const
{
    const QString path = resolvedPath();
    FileText text = readLines(path).value_or(FileText{});
    const QString newLine = key + QLatin1Char('=') + value;
    const SectionSpan span = findSection(text.lines, section);
    if (span.header < 0) {
        if (!text.lines.isEmpty() && !text.lines.back().trimmed().isEmpty())
            text.lines << QString();
        text.lines << QLatin1Char('[') + section + QLatin1Char(']') << newLine;
        return saveLines(path, text);
    }
    qsizetype lastContent = span.header;
    for (qsizetype i = span.header + 1; i < span.end; ++i) {
        const ParsedLine line = parseLine(text.lines[i]);
        if (line.kind == ParsedLine::Kind::Value && sameName(line.name, key)) {
            text.lines[i] = line.name + QLatin1Char('=') + value;
            return saveLines(path, text);
        }
        if (!text.lines[i].trimmed().isEmpty())
            lastContent = i;
    }
    text.lines.insert(lastContent + 1, newLine);
    return saveLines(path, text);
}

Status IniFile::writeInteger(const QString &section, const QString &key, int value) const
{
    return writeString(section, key, QString::number(value));
}

Status IniFile::writeBool(const QString &section, const QString &key, bool value) const
{
    return writeString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

Status IniFile::deleteKey(const QString &section, const QString &key) const
{
    const QString path = resolvedPath();
    auto text = readLines(path);
    if (!text)
        return Status::success();
    const SectionSpan span = findSection(text->lines, section);
    for (qsizetype i = span.header + 1; span.header >= 0 && i < span.end; ++i) {
        const ParsedLine line = parseLine(text->lines[i]);
        if (line.kind == ParsedLine::Kind::Value && sameName(line.name, key)) {
            text->lines.removeAt(i);
            return saveLines(path, *text);
        }
    }
    return Status::success();
}

Status IniFile::eraseSection(const QString &section) const
{
    const QString path = resolvedPath();
    auto text = readLines(path);
    if (!text)
        return Status::success();
    bool changed = false;
    for (SectionSpan span = findSection(text->lines, section); span.header >= 0; span = findSection(text->lines, section)) {
        text->lines.remove(span.header, span.end - span.header);
        changed = true;
    }
    return changed ? saveLines(path, *text) : Status::success();
}

} // namespace qorid
