// Batch printing to PDF against glabels-3-batch.
//
// A synthetic site of N card-holders, each with a photograph, printed with a
// template showing the photograph, a Code 39 barcode of the staff number
// and six data fields: one card per page ("Print IDs") and ten cards on an
// A4 sheet of 2 x 5 labels ("Print Page"). In the same run glabels-3-batch
// merges the same N records (a CSV file, the photographs as files) into an
// equivalent label design generated here. Both are timed (wall clock and
// CPU); the peak memory of each is shown: ours is measured for 100 cards and
// for N cards to show that it does not grow with the number of cards,
// glabels' is its process's peak resident size.
//
//   print_bench [--cards N] [--no-glabels]
//
// The figures are printed, never judged. QorID's times include writing an
// issue record per card, which glabels has no counterpart for.

#include "design/composer.h"
#include "frame/appcontext.h"
#include "frame/login.h"
#include "frame/site/sitecreator.h"
#include "printing/batchprint.h"
#include "printing/issuecaptions.h"
#include "stderrnotifier.h"

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <optional>
#include <vector>

using namespace qorid;
using qorid::bench::StderrNotifier;

namespace {

QTextStream out(stdout);

// Answers true for every card, whatever its index, count or name.
class NoCancel final : public BatchProgress {
public:
    bool cardStarting(int, int, const QString &) override { return true; }
};

// The peak resident size of this process since the last reset, in MiB.
void resetPeakMemory()
{
    // On Linux, writing "5" to clear_refs resets the process's peak resident size (VmHWM). If the
    // file cannot be opened, the peak read later dates from process start.
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}
double peakMemoryMiB()
{
    // Reads a line such as "VmHWM:   123456 kB" and gives 123456 / 1024 = 120.6 MiB. It returns 0
    // if the file or the line is missing.
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return 0;
}
double cpuSeconds(const rusage &usage)
{
    // Adds user and system time. For example, 1 s 600000 µs of user and 0 s 500000 µs of system
    // time give 1 + 1.1 = 2.1 s.
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// One run's results. ok starts false, so a run that returns early reports a failure with its
// error. Only runQorid sets pages.
struct Figures {
    bool ok = false;
    QString error;
    double wall = 0;
    double cpu = 0;
    double peakMiB = 0;
    int pages = 0;
};

// A photograph that differs from card-holder to card-holder, so that no
// picture is reused between cards.
QByteArray photoBytes(int index)
{
    // Each hue is a multiple of the index modulo 360. Index 10 gives a background of hue 10, an
    // ellipse of hue 170 and a lower panel of hue 110.
    QImage image(240, 312, QImage::Format_RGB32);
    image.fill(QColor::fromHsv(index * 37 % 360, 90, 230));
    QPainter painter(&image);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromHsv(index * 53 % 360, 160, 120));
    painter.drawEllipse(QRect(60, 40, 120, 150));
    painter.fillRect(QRect(30, 200, 180, 112), QColor::fromHsv(index * 11 % 360, 120, 160));
    painter.end();
    QByteArray bytes;
    // The JPEG is encoded into memory at quality 85. The same bytes go into the database and into
    // the file glabels reads.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 85);
    return bytes;
}

struct Holder {
    QString staffNumber, forenames, surname, postName, department, division;
};

Holder holderOf(int index)
{
    static const char *const departments[] = {"Finance", "Sales", "Facilities", "Research", "Security"};
    static const char *const divisions[] = {"Northern", "Southern", "Eastern", "Western"};
    Holder holder;
    // Staff numbers are "B" plus the index padded to five digits: 42 gives "B00042". Departments
    // cycle every five people and divisions every four.
    holder.staffNumber = QStringLiteral("B%1").arg(index, 5, 10, QLatin1Char('0'));
    holder.forenames = QStringLiteral("Forename%1").arg(index);
    holder.surname = QStringLiteral("Surname%1").arg(index);
    holder.postName = holder.forenames + QLatin1Char(' ') + holder.surname;
    holder.department = QLatin1String(departments[index % 5]);
    holder.division = QLatin1String(divisions[index % 4]);
    return holder;
}

// The card-holders, their photographs (also as files for glabels), the
// template's barcode and sixth data field, and the CSV file glabels merges.
Status fillSite(AppContext &context, int cards, const QString &folder, const QString &csvPath)
{
    const Database &holders = context.global().connection(ConnectionId::EmployeeID);
    QFile csv(csvPath);
    if (!csv.open(QIODevice::WriteOnly))
        return makeError(csv.errorString());
    csv.write("staffno,postname,department,division,surname,expires,photo\n");
    // The inserts share one transaction, but the CSV lines and the photo files are written as they
    // go. They stay on disk even if a later step fails.
    const Status filled = holders.inTransaction([&]() -> Status {
        // Indices run from 1 to cards, as in runQorid, so every batch request names a stored
        // card-holder.
        for (int i = 1; i <= cards; ++i) {
            const Holder h = holderOf(i);
            if (Status added = holders.execute(
                    SqlQuery(QStringLiteral("insert into master (StaffNo, Forenames, Surname, PostName, Department, "
                                            "Division, absClass) values (?, ?, ?, ?, ?, ?, ?)"),
                             {h.staffNumber, h.forenames, h.surname, h.postName, h.department, h.division, QStringLiteral("Current")}));
                !added)
                return added;
            const QByteArray photo = photoBytes(i);
            if (Status stored = holders.execute(SqlQuery(QStringLiteral("insert into images (StaffNo, IKey, GImage, ADescription, Stretch) "
                                                                        "values (?, ?, ?, ?, ?)"),
                                                         {h.staffNumber, i, photo, QStringLiteral("bench"), QStringLiteral("True")}));
                !stored)
                return stored;
            // The photo file is named after the staff number in the work folder. The CSV holds its
            // full path for glabels' image field.
            const QString photoFile = QDir(folder).filePath(h.staffNumber + QStringLiteral(".jpg"));
            QFile file(photoFile);
            if (!file.open(QIODevice::WriteOnly) || file.write(photo) != photo.size())
                return makeError(file.errorString());
            csv.write(QStringLiteral("%1,%2,%3,%4,%5,31/12/2030,%6\n")
                          .arg(h.staffNumber, h.postName, h.department, h.division, h.surname, photoFile)
                          .toUtf8());
        }
        return Status::success();
    });
    if (!filled)
        return filled;
    // The barcode settings and the extra label change the "Main" template, which runQorid prints.
    const Database &system = context.global().connection(ConnectionId::GlobalIDHR);
    // Code 39 of the staff number at the card's foot; a sixth data field.
    if (Status barcode = system.execute(
            SqlQuery(QStringLiteral("update tid set LBARVIS = ?, ABARFIELD = ?, ABARTYPE = ?, IBARHEIGHT = ?, IBARLEFT = ?, "
                                    "IBARTOP = ? where IDNAME = ?"),
                     {QStringLiteral("True"), QStringLiteral("Employee Number"), QStringLiteral("3"), 24, 110, 170, QStringLiteral("Main")}));
        !barcode)
        return barcode;
    // Adds a sixth field showing [Surname] at top 66 and left 107, the place glabelsDocument gives
    // its surname field.
    return system.execute(
        SqlQuery(QStringLiteral("insert into tidlabels (IDNAME, IKEY, ACOMNAME, ACAPTION, ITOP, ILEFT, ATRANSPARENT, AFONTCOLOUR, "
                                "ATYPE, AFONTTYPE, IFONTSIZE) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                 {QStringLiteral("Main"), 990001, QStringLiteral("LblData6"), QStringLiteral("[Surname]"), 66, 107, QStringLiteral("True"),
                  QStringLiteral("clWindowText"), QStringLiteral("LABEL"), QStringLiteral("MS Sans Serif"), 8}));
}

// Ten labels of 86 x 54 mm per sheet. The width is 15 + 2 * 86 + 4 = 191 mm of 210, and the height
// is 10 + 5 * 54 + 4 * 3 = 292 mm of 297.
PageDefinition a4TwoByFive()
{
    PageDefinition page;
    page.name = QStringLiteral("Bench A4 2x5");
    page.paper = QStringLiteral("Custom");
    page.units = QStringLiteral("MM");
    page.pageWidth = 210;
    page.pageHeight = 297;
    page.pageTop = 10;
    page.pageLeft = 15;
    page.labelWidth = 86;
    page.labelHeight = 54;
    page.labelHGap = 4;
    page.labelVGap = 3;
    page.across = 2;
    page.down = 5;
    return page;
}

// Without a page, each card gets its own page; with one, cards are laid out on sheets.
// Card-holders whose photo is missing are printed without it.
Figures runQorid(AppContext &context, int cards, const std::optional<PageDefinition> &page, const QString &pdf)
{
    BatchRequest request;
    request.templateName = QStringLiteral("Main");
    request.page = page;
    request.missingPhoto = MissingPhoto::PrintWithout;
    for (int i = 1; i <= cards; ++i) {
        const Holder h = holderOf(i);
        request.cards.push_back(BatchCard{h.staffNumber, h.postName});
    }
    Figures figures;
    // getrusage covers the whole process, so the CPU figure includes every thread, not only the
    // printer's.
    rusage before{};
    getrusage(RUSAGE_SELF, &before);
    // The peak is reset just before the run, so the peak read afterwards belongs to this run. The
    // exception is when clear_refs cannot be opened.
    resetPeakMemory();
    QElapsedTimer timer;
    timer.start();
    BatchReport report;
    {
        const TemplateIssueCaptions issues(context.settings());
        CardComposer composer(context, issues);
        const auto output = pdfBatchOutput(pdf);
        const auto records = currentDatabaseRecords(context);
        BatchPrinter printer(context, composer, *output, *records);
        NoCancel progress;
        report = printer.run(request, progress);
    }
    figures.wall = double(timer.nsecsElapsed()) / 1e9;
    rusage after{};
    getrusage(RUSAGE_SELF, &after);
    figures.cpu = cpuSeconds(after) - cpuSeconds(before);
    figures.peakMiB = peakMemoryMiB();
    // The run succeeds only if every card printed. For example, 990 printed of 1000 gives "10
    // cards did not print", unless the report names a problem.
    figures.ok = report.count(CardOutcome::Printed) == cards;
    if (!figures.ok)
        figures.error =
            report.problem.isEmpty() ? QStringLiteral("%1 cards did not print").arg(cards - report.count(CardOutcome::Printed)) : report.problem;
    // The page count is the last card's sheet number, or 0 when the report lists no cards.
    figures.pages = report.cards.empty() ? 0 : report.cards.back().sheet;
    return figures;
}

// --- glabels ------------------------------------------------------------------

// An equivalent label design: the photograph, the barcode and six text
// fields of the card at the template's places (card pixels at 96 per inch).
QString glabelsDocument(const QString &templateXml, const QString &csvPath)
{
    // Card pixels at 96 per inch are converted to millimetres. For example, 110 px gives 110 *
    // 25.4 / 96 = 29.10 mm.
    const auto mm = [](double pixels) { return QStringLiteral("%1mm").arg(pixels * 25.4 / 96.0, 0, 'f', 2); };
    // a0 to a5 form the identity affine matrix (1 0 0 1 0 0), so no object is rotated or scaled.
    const QString identity = QStringLiteral("a0=\"1\" a1=\"0\" a2=\"0\" a3=\"1\" a4=\"0\" a5=\"0\"");
    QString objects;
    objects +=
        QStringLiteral("    <Object-image %1 x=\"%2\" y=\"%3\" w=\"%4\" h=\"%5\" field=\"photo\"/>\n").arg(identity, mm(4), mm(29), mm(96), mm(125));
    objects += QStringLiteral("    <Object-barcode %1 x=\"%2\" y=\"%3\" w=\"%4\" h=\"%5\" backend=\"built-in\" style=\"Code39\" text=\"False\" "
                              "checksum=\"False\" color=\"0x000000ff\" field=\"staffno\"/>\n")
                   .arg(identity, mm(110), mm(170), mm(200), mm(24));
    // Each field's top and left are in card pixels, like the template's labels. The surname entry
    // matches the label fillSite adds.
    const struct {
        const char *field;
        int top, left;
    } fields[] = {{"staffno", 49, 107},     {"surname", 66, 107},   {"postname", 103, 100},
                  {"department", 126, 100}, {"division", 151, 100}, {"expires", 185, 239}};
    for (const auto &field : fields) {
        objects +=
            QStringLiteral("    <Object-text %1 x=\"%2\" y=\"%3\" w=\"%4\" h=\"%5\" justify=\"Left\" valign=\"Top\"><Span font_family=\"Sans\" "
                           "font_size=\"8\" font_weight=\"Regular\" font_italic=\"False\" color=\"0x000000ff\" line_spacing=\"1\">"
                           "<Field name=\"%6\"/></Span></Object-text>\n")
                .arg(identity, mm(field.left), mm(field.top), mm(120), mm(16), QLatin1String(field.field));
    }
    // The template and the objects are wrapped in a single document. The CSV path is HTML-escaped
    // because it sits in an XML attribute.
    return QStringLiteral("<?xml version=\"1.0\"?>\n<Glabels-document xmlns=\"http://glabels.org/xmlns/3.0/\">\n%1"
                          "  <Objects id=\"0\" rotate=\"False\">\n%2  </Objects>\n"
                          "  <Merge type=\"Text/Comma/Line1Keys\" src=\"%3\"/>\n</Glabels-document>\n")
        .arg(templateXml, objects, csvPath.toHtmlEscaped());
}

// A single label per page (nx = ny = 1), matching "one card per page".
QString cardTemplateXml()
{
    return QStringLiteral(
        "  <Template brand=\"QorID bench\" part=\"card\" size=\"Other\" width=\"84.93mm\" height=\"53.45mm\" description=\"Card\">\n"
        "    <Meta category=\"card\"/>\n"
        "    <Label-rectangle id=\"0\" width=\"84.93mm\" height=\"53.45mm\" round=\"0mm\">\n"
        "      <Layout nx=\"1\" ny=\"1\" x0=\"0mm\" y0=\"0mm\" dx=\"84.93mm\" dy=\"53.45mm\"/>\n"
        "    </Label-rectangle>\n  </Template>\n");
}

// The pitch repeats a4TwoByFive: dx 90 = 86 + 4 gap and dy 57 = 54 + 3 gap, starting at 15 mm and
// 10 mm.
QString sheetTemplateXml()
{
    return QStringLiteral("  <Template brand=\"QorID bench\" part=\"a4-2x5\" size=\"A4\" width=\"210mm\" height=\"297mm\" description=\"Cards\">\n"
                          "    <Meta category=\"card\"/>\n"
                          "    <Label-rectangle id=\"0\" width=\"86mm\" height=\"54mm\" round=\"0mm\">\n"
                          "      <Layout nx=\"2\" ny=\"5\" x0=\"15mm\" y0=\"10mm\" dx=\"90mm\" dy=\"57mm\"/>\n"
                          "    </Label-rectangle>\n  </Template>\n");
}

Figures runGlabels(const QString &document, const QString &pdf)
{
    Figures figures;
    QElapsedTimer timer;
    timer.start();
    // The arguments are converted before fork, so the child only passes along bytes that already
    // exist.
    const QByteArray program = QByteArrayLiteral("glabels-3-batch");
    const QByteArray output = pdf.toLocal8Bit();
    const QByteArray input = document.toLocal8Bit();
    const pid_t child = fork();
    if (child == 0) {
        // Its own messages would drown the figures.
        std::freopen("/dev/null", "w", stdout);
        std::freopen("/dev/null", "w", stderr);
        // If exec fails, the child leaves with status 127 through _exit. That skips the copied
        // stdio buffers and Qt state, and the parent sees the failure in the exit status.
        execlp(program.constData(), program.constData(), "-o", output.constData(), input.constData(), static_cast<char *>(nullptr));
        _exit(127);
    }
    if (child < 0) {
        figures.error = QStringLiteral("cannot start glabels-3-batch");
        return figures;
    }
    int status = 0;
    rusage usage{};
    // wait4 blocks until the child ends and returns that child's own usage. The CPU and peak
    // figures are therefore glabels' alone.
    wait4(child, &status, 0, &usage);
    figures.wall = double(timer.nsecsElapsed()) / 1e9;
    figures.cpu = cpuSeconds(usage);
    // On Linux, ru_maxrss is in kilobytes, so dividing by 1024 gives MiB.
    figures.peakMiB = double(usage.ru_maxrss) / 1024.0;
    // Success needs a normal exit with status 0 and a PDF on disk.
    figures.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0 && QFile::exists(pdf);
    if (!figures.ok)
        figures.error = QStringLiteral("glabels-3-batch failed (status %1)").arg(status);
    return figures;
}

void printRow(const QString &what, const Figures &figures)
{
    if (!figures.ok) {
        // A field width of -34 pads the label on the right, so the columns line up.
        out << QStringLiteral("%1 FAILED: %2").arg(what, -34).arg(figures.error) << Qt::endl;
        return;
    }
    out << QStringLiteral("%1 %2 s wall %3 s CPU  peak %4 MiB")
               .arg(what, -34)
               .arg(figures.wall, 8, 'f', 2)
               .arg(figures.cpu, 8, 'f', 2)
               .arg(figures.peakMiB, 7, 'f', 1)
        << Qt::endl;
}

void printRatio(const QString &what, const Figures &ours, const Figures &theirs)
{
    // No ratio is printed unless both runs succeeded and our times are positive, which also rules
    // out division by zero. glabels at 12 s against ours at 4 s prints 3.00x.
    if (!ours.ok || !theirs.ok || ours.wall <= 0 || ours.cpu <= 0)
        return;
    out << QStringLiteral("%1 glabels / QorID: %2x wall, %3x CPU")
               .arg(what, -34)
               .arg(theirs.wall / ours.wall, 0, 'f', 2)
               .arg(theirs.cpu / ours.cpu, 0, 'f', 2)
        << Qt::endl;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    int cards = 1000;
    bool withGlabels = true;
    const QStringList args = app.arguments();
    // Unknown arguments are ignored. A non-numeric card count becomes 0 and is then refused by the
    // check below.
    for (qsizetype i = 1; i < args.size(); ++i) {
        if (args[i] == QStringLiteral("--cards") && i + 1 < args.size())
            cards = args[++i].toInt();
        else if (args[i] == QStringLiteral("--no-glabels"))
            withGlabels = false;
    }
    // The memory comparison uses a 100-card run, so the full run must be at least that large.
    if (cards < 100) {
        out << "--cards must be at least 100" << Qt::endl;
        return 2;
    }
    // Without glabels the benchmark exits with status 2 before building any site.
    if (withGlabels && QStandardPaths::findExecutable(QStringLiteral("glabels-3-batch")).isEmpty()) {
        out << "glabels-3-batch is not installed (scripts/bench-print.sh installs it); use --no-glabels to run without it" << Qt::endl;
        return 2;
    }

    QTemporaryDir root(QDir::tempPath() + QStringLiteral("/qorid-print-bench-XXXXXX"));
    SiteOptions site;
    site.configDir = root.filePath(QStringLiteral("config"));
    site.dataDir = root.filePath(QStringLiteral("data"));
    site.adminUser = QStringLiteral("BENCH");
    site.adminPassword = QStringLiteral("bench password");
    if (const auto created = createSite(site); !created) {
        out << "the site could not be created: " << created.error() << Qt::endl;
        return 1;
    }
    StderrNotifier notifier;
    auto user = checkLogin(Settings(site.configDir), site.adminUser, site.adminPassword);
    if (!user) {
        out << user.error() << Qt::endl;
        return 1;
    }
    AppContext context(Settings(site.configDir), notifier, *user);
    if (Status modules = context.createDataModules(); !modules) {
        out << modules.error() << Qt::endl;
        return 1;
    }
    // The work folder holds the CSV, the photo files, every PDF and both glabels documents.
    const QString work = root.filePath(QStringLiteral("work"));
    QDir().mkpath(work);
    const QString csv = QDir(work).filePath(QStringLiteral("cards.csv"));
    QElapsedTimer setup;
    setup.start();
    if (Status filled = fillSite(context, cards, work, csv); !filled) {
        out << "the synthetic card-holders could not be written: " << filled.error() << Qt::endl;
        return 1;
    }
    out << QStringLiteral("%1 card-holders with a photograph (240 x 312 JPEG), a Code 39 barcode and six data fields (%2 s to set up)")
               .arg(cards)
               .arg(double(setup.elapsed()) / 1000.0, 0, 'f', 1)
        << Qt::endl;

    const auto pdf = [&](const char *name) { return QDir(work).filePath(QLatin1String(name)); };
    // A first short run loads what every run shares (fonts, the template,
    // the database's pages), so that the peaks below compare the cards.
    (void)runQorid(context, 10, std::nullopt, pdf("qorid-warm-up.pdf"));
    // Memory on fewer cards, to compare with the full run's peak.
    const Figures small = runQorid(context, 100, std::nullopt, pdf("qorid-100.pdf"));
    // Both full runs print the same cards; only the page layout differs.
    const Figures ids = runQorid(context, cards, std::nullopt, pdf("qorid-ids.pdf"));
    const Figures sheets = runQorid(context, cards, a4TwoByFive(), pdf("qorid-sheets.pdf"));
    printRow(QStringLiteral("QorID one card per page, 100"), small);
    printRow(QStringLiteral("QorID one card per page, %1").arg(cards), ids);
    printRow(QStringLiteral("QorID A4 2 x 5 labels, %1").arg(cards), sheets);
    // Each peak was reset before its run, so the difference shows how much more the full run
    // needed than the 100-card run.
    if (small.ok && ids.ok)
        out << QStringLiteral("%1 %2 MiB more for %3 cards than for 100")
                   .arg(QStringLiteral("QorID peak memory growth"), -34)
                   .arg(ids.peakMiB - small.peakMiB, 0, 'f', 1)
                   .arg(cards)
            << Qt::endl;
    // Without glabels, the exit status depends only on the two full runs.
    if (!withGlabels)
        return ids.ok && sheets.ok ? 0 : 1;

    const QString cardDoc = pdf("card.glabels");
    const QString sheetDoc = pdf("sheet.glabels");
    // Both documents merge the same CSV; only the template differs. A failed write ends the
    // benchmark with status 1.
    for (const auto &[path, layout] : {std::pair{cardDoc, cardTemplateXml()}, std::pair{sheetDoc, sheetTemplateXml()}}) {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(glabelsDocument(layout, csv).toUtf8()) < 0) {
            out << "cannot write " << path << Qt::endl;
            return 1;
        }
    }
    // The glabels runs happen one after the other, after all of ours, so they do not overlap with
    // them.
    const Figures glabelsIds = runGlabels(cardDoc, pdf("glabels-ids.pdf"));
    const Figures glabelsSheets = runGlabels(sheetDoc, pdf("glabels-sheets.pdf"));
    printRow(QStringLiteral("glabels one card per page, %1").arg(cards), glabelsIds);
    printRow(QStringLiteral("glabels A4 2 x 5 labels, %1").arg(cards), glabelsSheets);
    printRatio(QStringLiteral("one card per page"), ids, glabelsIds);
    printRatio(QStringLiteral("A4 2 x 5 labels"), sheets, glabelsSheets);
    // The exit status is 0 only if all four full runs succeeded; the 100-card run is not counted.
    return ids.ok && sheets.ok && glabelsIds.ok && glabelsSheets.ok ? 0 : 1;
}
