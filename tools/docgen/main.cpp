// Writes the qoridctl manual page and its bash completion from the command
// tables of docs/cli.md, so that a command added there (and to qoridctl)
// reaches both without an edit here.
//
//   qorid-docgen --cli-md docs/cli.md --qoridctl PROGRAM --version V
//                --man OUT.1 --completion OUT
//
// PROGRAM is the qoridctl just built; what its --help lists is what it
// offers. Every row of the table
// "Commands" is documented; a row of the table of commands that arrive with
// later capabilities only once qoridctl offers it (its command words and
// options appear in the help).

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStringList>
#include <QTextStream>

#include <cstdio>
#include <optional>

namespace {

// One row of a command table. The first cell may hold several backticked syntaxes, which share the
// description and output cells.
struct CommandRow {
    QStringList syntaxes; // each backticked command of the first cell
    QString what;
    QString output;
};

// What parse keeps of the markdown: the title, the prose before and after the fenced synopsis, and
// the rows of the two command tables.
struct CliDocument {
    QString title;
    QStringList introduction; // paragraphs before the synopsis
    QString synopsis;
    QStringList conventions; // the bullets after the synopsis
    std::vector<CommandRow> commands;
    // Rows of the table under a "Commands added with" heading; main documents each one only when
    // qoridctl offers all of its syntaxes.
    std::vector<CommandRow> laterCommands;
};

// The cells of a table row, with "\|" inside a cell kept as "|".
QStringList cells(const QString &line)
{
    QString text = line.trimmed();
    // Escaped pipes are parked as the unit separator character so the split does not break their
    // cell, then restored as "|". Example: a row of `a`, b \| c and d gives the cells `a`, "b | c"
    // and d.
    text.replace(QLatin1String("\\|"), QString(QChar(0x1F)));
    QStringList parts = text.split(QLatin1Char('|'));
    // The outer pipes of a row leave an empty first and last part. Only those two are dropped;
    // empty inner cells stay.
    if (!parts.isEmpty() && parts.first().trimmed().isEmpty())
        parts.removeFirst();
    if (!parts.isEmpty() && parts.last().trimmed().isEmpty())
        parts.removeLast();
    for (QString &part : parts)
        part = part.trimmed().replace(QChar(0x1F), QLatin1Char('|'));
    return parts;
}

QStringList backticked(const QString &text)
{
    static const QRegularExpression code(QStringLiteral("`([^`]+)`"));
    QStringList found;
    for (auto it = code.globalMatch(text); it.hasNext();)
        found << it.next().captured(1);
    return found;
}

CliDocument parse(const QString &markdown)
{
    CliDocument doc;
    enum class Part {
        Introduction,
        Synopsis,
        Conventions,
        Commands,
        LaterCommands,
        Other
    } part = Part::Introduction;
    QString paragraph;
    // Files the paragraph under the part it was gathered in, which is why each part change calls
    // this first.
    const auto endParagraph = [&] {
        if (!paragraph.isEmpty())
            (part == Part::Introduction ? doc.introduction : doc.conventions) << paragraph.trimmed();
        paragraph.clear();
    };
    for (const QString &line : markdown.split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1String("# "))) {
            // Any level-one heading sets the title, and a later one replaces an earlier one.
            doc.title = line.mid(2).trimmed();
            continue;
        }
        if (line.startsWith(QLatin1String("```"))) {
            endParagraph();
            // A fence outside the synopsis opens it, and the next fence closes it into the
            // conventions, so the first code block is taken as the synopsis.
            part = part == Part::Synopsis ? Part::Conventions : Part::Synopsis;
            continue;
        }
        if (line.startsWith(QLatin1String("## "))) {
            endParagraph();
            const QString heading = line.mid(3).trimmed();
            // Only the exact heading "Commands" and headings starting with "Commands added with"
            // are read as tables. Any other heading stops collection until the next fence or
            // heading.
            part = heading == QLatin1String("Commands")                    ? Part::Commands
                : heading.startsWith(QLatin1String("Commands added with")) ? Part::LaterCommands
                                                                           : Part::Other;
            continue;
        }
        switch (part) {
        case Part::Synopsis: doc.synopsis += line.trimmed() + QLatin1Char(' '); break;
        case Part::Introduction:
        case Part::Conventions:
            if (line.trimmed().isEmpty()) {
                endParagraph();
            } else if (part == Part::Conventions && line.startsWith(QLatin1String("- "))) {
                endParagraph();
                paragraph = line.mid(2).trimmed();
            } else {
                // The leading blank this leaves on a new paragraph is trimmed in endParagraph.
                paragraph += QLatin1Char(' ') + line.trimmed();
            }
            break;
        case Part::Commands:
        case Part::LaterCommands: {
            if (!line.startsWith(QLatin1Char('|')))
                break;
            const QStringList row = cells(line);
            // Skips the header row, whose first cell is "Command", the row of dashes and rows with
            // fewer than three cells; cells past the third are ignored.
            if (row.size() < 3 || row.first() == QLatin1String("Command") || row.first().startsWith(QLatin1String("---")))
                break;
            CommandRow command{backticked(row.at(0)), row.at(1), row.at(2)};
            (part == Part::Commands ? doc.commands : doc.laterCommands).push_back(command);
            break;
        }
        case Part::Other: break;
        }
    }
    endParagraph();
    doc.synopsis = doc.synopsis.trimmed();
    return doc;
}

// The command words of a syntax: "fp-units sync [--unit NUMBER]" -> fp-units sync.
QStringList commandWords(const QString &syntax)
{
    // A command word is lower-case letters, digits and hyphens, starting with a letter. The first
    // other token, such as "[--unit", ends the list.
    static const QRegularExpression word(QStringLiteral("^[a-z][a-z0-9-]*$"));
    QStringList words;
    for (const QString &token : syntax.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (!word.match(token).hasMatch())
            break;
        words << token;
    }
    return words;
}

QStringList optionsOf(const QString &syntax)
{
    // Distinct option names in order of first appearance, wherever they stand, brackets included:
    // "fp-units sync [--unit NUMBER]" gives --unit.
    static const QRegularExpression option(QStringLiteral("--[a-z][a-z0-9-]*"));
    QStringList found;
    for (auto it = option.globalMatch(syntax); it.hasNext();) {
        const QString name = it.next().captured(0);
        if (!found.contains(name))
            found << name;
    }
    return found;
}

// The commands the help lists, as their lines.
QStringList helpCommands(const QString &help)
{
    QStringList lines;
    bool inList = false;
    for (const QString &line : help.split(QLatin1Char('\n'))) {
        // The list starts after the "commands:" line and is never closed, so each later line
        // indented by two blanks counts; unindented lines are skipped.
        if (line.startsWith(QLatin1String("commands:"))) {
            inList = true;
            continue;
        }
        if (inList && line.startsWith(QLatin1String("  ")))
            lines << line.trimmed();
    }
    return lines;
}

// A syntax is offered when some help line has exactly the same command words and lists each of its
// options; that help line may list more options.
bool offered(const QString &syntax, const QStringList &help)
{
    const QStringList words = commandWords(syntax);
    for (const QString &line : help) {
        if (commandWords(line) != words)
            continue;
        const QStringList lineOptions = optionsOf(line);
        const QStringList wanted = optionsOf(syntax);
        if (std::all_of(wanted.begin(), wanted.end(), [&](const QString &o) { return lineOptions.contains(o); }))
            return true;
    }
    return false;
}

// --- the manual page -----------------------------------------------------------

// Text for roff: backslashes and hyphens escaped, code set in bold.
QString roff(const QString &markdown)
{
    QString text = markdown;
    // Backslashes are escaped first, so the escapes added below are not doubled.
    text.replace(QLatin1Char('\\'), QLatin1String("\\e"));
    // Hyphens are escaped before the code spans are set, so option names inside backticks are
    // escaped too.
    text.replace(QLatin1Char('-'), QLatin1String("\\-"));
    static const QRegularExpression code(QStringLiteral("`([^`]+)`"));
    text.replace(code, QStringLiteral("\\fB\\1\\fR"));
    static const QRegularExpression emphasis(QStringLiteral("\\*\\*([^*]+)\\*\\*"));
    text.replace(emphasis, QStringLiteral("\\fB\\1\\fR"));
    // A line must not begin with a control character.
    if (text.startsWith(QLatin1Char('.')) || text.startsWith(QLatin1Char('\'')))
        text.prepend(QLatin1String("\\&"));
    return text;
}

QString manPage(const CliDocument &doc, const std::vector<const CommandRow *> &rows, const QString &version)
{
    QString page;
    QTextStream out(&page);
    out << ".\\\" Written by qorid-docgen from docs/cli.md; edit that file instead.\n";
    // The date field stays empty, and the version from the command line fills the source field.
    out << ".TH QORIDCTL 1 \"\" \"QorID " << version << "\" \"QorID\"\n";
    // Takes the title text after its first ": ", so a title "X: Y" gives the NAME line "qoridctl
    // \- Y".
    out << ".SH NAME\nqoridctl \\- " << roff(doc.title.section(QLatin1String(": "), 1)) << "\n";
    out << ".SH SYNOPSIS\n.nf\n" << roff(doc.synopsis) << "\n.fi\n";
    out << ".SH DESCRIPTION\n";
    for (const QString &paragraph : doc.introduction)
        out << roff(paragraph) << "\n.PP\n";
    for (const QString &convention : doc.conventions)
        out << ".IP \\(bu 2\n" << roff(convention) << "\n";
    out << ".SH COMMANDS\n";
    // Rows come in the order main gathered them: the Commands table first, then the offered later
    // rows.
    for (const CommandRow *row : rows) {
        out << ".TP\n";
        QStringList syntaxes;
        // The syntaxes of one row are stacked as separate bold lines under one tag.
        for (const QString &syntax : row->syntaxes)
            syntaxes << QStringLiteral("\\fB%1\\fR").arg(roff(syntax));
        out << syntaxes.join(QLatin1String("\n.br\n")) << "\n";
        out << roff(row->what) << "\n.br\nOutput: " << roff(row->output) << "\n";
    }
    out << ".SH ENVIRONMENT\n"
        << ".TP\n.B QORID_CONFIG_DIR\nThe settings folder when \\fB\\-\\-config\\-dir\\fR is not given (else \\fI~/.config/QorID\\fR).\n"
        << ".TP\n.B QORID_PASSWORD\nThe password when \\fB\\-\\-password\\-file\\fR is not given.\n";
    out << ".SH FILES\n"
        << ".TP\n.I ~/.config/QorID/QorID.Ini, QorCent.INI, QorWork.ini\nThe settings of the site: where its databases and folders are.\n";
    return page;
}

// --- the bash completion -------------------------------------------------------

QString completion(const std::vector<const CommandRow *> &rows)
{
    QStringList entries;
    // The lists start with global options that take a value. Options whose placeholder names a
    // folder or file are added from the syntaxes below.
    QStringList fileOptions{QStringLiteral("--password-file")};
    QStringList folderOptions{QStringLiteral("--config-dir")};
    static const QRegularExpression valued(QStringLiteral("(--[a-z][a-z0-9-]*) +\\(?([A-Z]+)"));
    for (const CommandRow *row : rows) {
        for (const QString &syntax : row->syntaxes) {
            // Each entry is "command words|options", e.g. "fp-units sync|--unit", which the bash
            // code splits at the "|". An entry repeated across rows is kept once.
            const QString entry = commandWords(syntax).join(QLatin1Char(' ')) + QLatin1Char('|') + optionsOf(syntax).join(QLatin1Char(' '));
            if (!entries.contains(entry))
                entries << entry;
            // Matches an option followed by an upper-case placeholder, maybe after "(": "--unit
            // NUMBER" gives NUMBER, which fits neither list and adds nothing.
            for (auto it = valued.globalMatch(syntax); it.hasNext();) {
                const auto match = it.next();
                const QString placeholder = match.captured(2);
                QStringList &list = placeholder == QLatin1String("DIR") ? folderOptions : fileOptions;
                if ((placeholder == QLatin1String("DIR") || placeholder == QLatin1String("FILE") || placeholder == QLatin1String("PICTURE")
                     || placeholder == QLatin1String("DEVICE"))
                    && !list.contains(match.captured(1)))
                    list << match.captured(1);
            }
        }
    }
    QString script;
    QTextStream out(&script);
    out << "# bash completion for qoridctl\n"
        << "# Written by qorid-docgen from docs/cli.md; edit that file instead.\n\n"
        << "_qoridctl_commands=(\n";
    for (const QString &entry : entries)
        out << "    '" << entry << "'\n";
    // The script first checks the previous word: folder options complete directories, file options
    // complete files and --backend completes its two names. Otherwise it gathers the command words
    // typed so far. It skips dashed words and, before the first command word, the value after
    // --config-dir, --user or --password-file. Global options are offered only before any command
    // word. For each entry whose words match the typed ones as far as both go, it offers the next
    // command word, or the entry's options once all its words are typed; sort -u drops repeats.
    out << ")\n\n"
        << "_qoridctl()\n{\n"
        << "    local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]}\n"
        << "    case $prev in\n"
        << "        " << folderOptions.join(QLatin1Char('|')) << ")\n"
        << "            COMPREPLY=($(compgen -d -- \"$cur\")); return ;;\n"
        << "        " << fileOptions.join(QLatin1Char('|')) << ")\n"
        << "            COMPREPLY=($(compgen -f -- \"$cur\")); return ;;\n"
        << "        --backend)\n"
        << "            COMPREPLY=($(compgen -W 'sqlite firebird' -- \"$cur\")); return ;;\n"
        << "    esac\n"
        << "    # The command words typed so far, past the global options.\n"
        << "    local i=1 typed=()\n"
        << "    while [ $i -lt $COMP_CWORD ]; do\n"
        << "        case ${COMP_WORDS[i]} in\n"
        << "            --config-dir|--user|--password-file) [ ${#typed[@]} -eq 0 ] && i=$((i + 1)) ;;\n"
        << "            -*) ;;\n"
        << "            *) typed+=(\"${COMP_WORDS[i]}\") ;;\n"
        << "        esac\n"
        << "        i=$((i + 1))\n"
        << "    done\n"
        << "    local candidates=() entry words options n w match\n"
        << "    [ ${#typed[@]} -eq 0 ] && candidates+=(--config-dir --user --password-file --help)\n"
        << "    for entry in \"${_qoridctl_commands[@]}\"; do\n"
        << "        words=(${entry%%|*}); options=${entry#*|}\n"
        << "        n=${#typed[@]}; match=1\n"
        << "        for ((w = 0; w < n && w < ${#words[@]}; w++)); do\n"
        << "            [ \"${typed[w]}\" = \"${words[w]}\" ] || { match=0; break; }\n"
        << "        done\n"
        << "        [ $match -eq 1 ] || continue\n"
        << "        if [ $n -lt ${#words[@]} ]; then\n"
        << "            candidates+=(\"${words[n]}\")\n"
        << "        else\n"
        << "            candidates+=($options)\n"
        << "        fi\n"
        << "    done\n"
        << "    COMPREPLY=($(compgen -W \"${candidates[*]}\" -- \"$cur\" | sort -u))\n"
        << "}\n"
        << "complete -o default -F _qoridctl qoridctl\n";
    return script;
}

std::optional<QString> readText(const QString &path)
{
    QFile file(path);
    // Read without text mode; the bytes are decoded as UTF-8 unchanged.
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return QString::fromUtf8(file.readAll());
}

bool writeText(const QString &path, const QString &text)
{
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves the old output in place.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(text.toUtf8());
    return file.commit();
}

// What "qoridctl --help" prints. A build with the address sanitizer reports
// the database libraries' leaks at exit; they do not matter here.
std::optional<QString> helpOf(const QString &program)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // With leak detection on, a sanitizer build can end with a non-zero exit code, which the check
    // below would count as failure.
    environment.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
    process.setProcessEnvironment(environment);
    process.start(program, {QStringLiteral("--help")});
    // Waits up to 60 seconds. A time-out, crash or non-zero exit code gives nothing, and only
    // standard output is kept.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return std::nullopt;
    return QString::fromUtf8(process.readAllStandardOutput());
}

QString option(const QStringList &args, const QString &name)
{
    // The value is the word after the first occurrence of the flag. A missing flag, or one at the
    // end, gives an empty string.
    const qsizetype at = args.indexOf(name);
    return at >= 0 && at + 1 < args.size() ? args.at(at + 1) : QString();
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const QString cliMd = option(args, QStringLiteral("--cli-md"));
    const QString qoridctl = option(args, QStringLiteral("--qoridctl"));
    const QString manOut = option(args, QStringLiteral("--man"));
    const QString completionOut = option(args, QStringLiteral("--completion"));
    // --version is not required; without it the manual page carries an empty version.
    if (cliMd.isEmpty() || qoridctl.isEmpty() || manOut.isEmpty() || completionOut.isEmpty()) {
        std::fprintf(stderr, "usage: qorid-docgen --cli-md FILE --qoridctl PROGRAM --version V --man OUT --completion OUT\n");
        // Exit code 2 marks wrong arguments, and 1 marks every other failure.
        return 2;
    }
    const auto markdown = readText(cliMd);
    if (!markdown) {
        std::fprintf(stderr, "qorid-docgen: cannot read %s\n", qPrintable(cliMd));
        return 1;
    }
    const auto help = helpOf(qoridctl);
    if (!help) {
        std::fprintf(stderr, "qorid-docgen: %s --help failed\n", qPrintable(qoridctl));
        return 1;
    }
    const CliDocument doc = parse(*markdown);
    const QStringList offeredCommands = helpCommands(*help);
    std::vector<const CommandRow *> rows;
    // Each row of the Commands table is documented whether or not the help lists it. The pointers
    // stay valid because doc is not changed afterwards.
    for (const CommandRow &row : doc.commands)
        rows.push_back(&row);
    for (const CommandRow &row : doc.laterCommands) {
        // A later row needs at least one syntax, and each of its syntaxes must be offered; one
        // missing form keeps the whole row out.
        if (!row.syntaxes.isEmpty()
            && std::all_of(row.syntaxes.begin(), row.syntaxes.end(), [&](const QString &s) { return offered(s, offeredCommands); }))
            rows.push_back(&row);
    }
    // Checked after the rows are gathered but before anything is written.
    if (doc.commands.empty()) {
        std::fprintf(stderr, "qorid-docgen: %s has no table of commands\n", qPrintable(cliMd));
        return 1;
    }
    // The manual page is written first; if that fails, the completion is not attempted.
    if (!writeText(manOut, manPage(doc, rows, option(args, QStringLiteral("--version")))) || !writeText(completionOut, completion(rows))) {
        std::fprintf(stderr, "qorid-docgen: cannot write the output\n");
        return 1;
    }
    return 0;
}
