/*
 * Exports a card and its holder to a folder of INI files and BMP pictures, and reads them back. A
 * shared layout file holds the card size, the logo, photo and signature frames, and the background
 * placement. Each holder has a file named by the staff number, holding names, magnetic stripe,
 * image flags, visible texts and codes, plus photo and signature pictures under the same stem.
 * Writing goes layout, then holder file, then pictures. Reading collects unreadable colours and
 * pictures in a problems list instead of failing, and each function given a staff number checks it
 * first.
 */
#include "design/cardfolder.h"

#include "design/cardfoldercodes.h"

#include "platform/inifile.h"
#include "platform/pathutil.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace qorid {

namespace {

// Used when the layout has no Tcolour for a frame.
const QString kDefaultTransparentColour = QStringLiteral("clwhite");
// Used when a label section has no FontSize.
constexpr int kDefaultFontSize = 8;

// A staff number names files of the folder; one that could name a file
// elsewhere is refused.
Status checkStaffNumber(const QString &staffNumber)
{
    // A name such as "../x" or "a\b" is refused for its separator; "." and ".." on their own would
    // name a folder.
    if (staffNumber.isEmpty() || staffNumber == QLatin1String(".") || staffNumber == QLatin1String("..") || staffNumber.contains(QLatin1Char('/'))
        || staffNumber.contains(QLatin1Char('\\')))
        return makeError(QStringLiteral("\"%1\" cannot name a card file").arg(staffNumber));
    return Status::success();
}

class StatusChain {
public:
    // Keeps the first failure: while the held status is a success, a failing one replaces it, and
    // once it holds a failure, later statuses are ignored. This lets every picture write be
    // attempted while the earliest error is the one reported.
    void add(const Status &status)
    {
        if (m_status && !status)
            m_status = status;
    }
    const Status &status() const { return m_status; }

private:
    Status m_status;
};

void writeGeometry(IniDocument &ini, const QString &section, const QRect &geometry)
{
    ini.writeInteger(section, QStringLiteral("left"), geometry.left());
    ini.writeInteger(section, QStringLiteral("top"), geometry.top());
    ini.writeInteger(section, QStringLiteral("height"), geometry.height());
    ini.writeInteger(section, QStringLiteral("width"), geometry.width());
}

// Logo and photo frames carry transparency; the signature is written with its geometry only.
void writeSeeThroughFrame(IniDocument &ini, const QString &section, const CardFrame &frame)
{
    writeGeometry(ini, section, frame.geometry);
    ini.writeBool(section, QStringLiteral("Transparent"), frame.transparent);
    ini.writeString(section, QStringLiteral("Tcolour"), frame.transparentColour.text());
}

Status writeLayout(const QString &folder, const CardModel &card)
{
    // The layout is shared by every card in the folder, so each export overwrites these keys with
    // this card's size and frames.
    return IniFile(folder + kCardLayoutFile).edit([&](IniDocument &ini) {
        ini.writeInteger(QStringLiteral("Form"), QStringLiteral("height"), card.size.height());
        ini.writeInteger(QStringLiteral("Form"), QStringLiteral("width"), card.size.width());
        writeSeeThroughFrame(ini, QStringLiteral("logo"), card.logo);
        writeGeometry(ini, QStringLiteral("Sig"), card.signature.geometry);
        writeSeeThroughFrame(ini, QStringLiteral("Emp"), card.photo);
        // The placement is stored as folderCodeOf's number and read back through
        // placementFromFolderCode.
        ini.writeInteger(QStringLiteral("Background"), QStringLiteral("type"), folderCodeOf(card.backgroundPlacement));
    });
}

Status writeHolderFile(const QString &folder, const CardModel &card, const CardFolderHolder &holder)
{
    // The path is resolved in any letter case, so an existing "1234.INI" is the file that gets
    // removed and replaced.
    const QString path = resolveCaseInsensitive(folder + holder.staffNumber + QStringLiteral(".ini"));
    // Written afresh, so that nothing of an earlier export of this card stays.
    if (QFileInfo::exists(path) && !QFile::remove(path))
        return makeError(QStringLiteral("Cannot replace the card file %1").arg(path));
    // One edit: the card file appears whole or not at all.
    return IniFile(path).edit([&](IniDocument &ini) {
        ini.writeString(QStringLiteral("MagStripe"), QStringLiteral("Data"), holder.magStripeData);
        ini.writeBool(QStringLiteral("MagStripe"), QStringLiteral("Print"), holder.magStripePrint);
        ini.writeString(QStringLiteral("Name"), QStringLiteral("Forename"), holder.forename);
        ini.writeString(QStringLiteral("Name"), QStringLiteral("Surname"), holder.surname);
        ini.writeBool(QStringLiteral("images"), QStringLiteral("logo"), card.logo.visible);
        ini.writeBool(QStringLiteral("images"), QStringLiteral("Background"), card.background.visible);
        // The signature and photo flags are written only when true; the reader treats a missing
        // key as false.
        if (card.signature.visible)
            ini.writeBool(QStringLiteral("images"), QStringLiteral("empSig"), true);
        if (card.photo.visible)
            ini.writeBool(QStringLiteral("images"), QStringLiteral("empImg"), true);
        // Hidden texts are skipped without using up a number, so sections run Label0, Label1 and
        // so on with no gaps.
        int number = 0;
        for (const CardText &text : card.texts) {
            if (!text.visible)
                continue;
            const QString section = QStringLiteral("Label%1").arg(number++);
            ini.writeString(section, QStringLiteral("Text"), text.text);
            ini.writeInteger(section, QStringLiteral("FontSize"), text.font.pointSize);
            ini.writeInteger(section, QStringLiteral("left"), text.position.x());
            ini.writeInteger(section, QStringLiteral("Top"), text.position.y());
            ini.writeString(section, QStringLiteral("FontName"), text.font.family);
            ini.writeString(section, QStringLiteral("FontColor"), text.font.colour.text());
            ini.writeString(section, QStringLiteral("FontStyle"), folderFontStyleText(text.font.styles));
        }
        writeFolderCodes(ini, card.codes);
    });
}

// A null picture writes nothing and counts as success, so a card without a photo or signature
// leaves no file.
Status writePicture(const QString &path, const QImage &picture)
{
    if (picture.isNull())
        return Status::success();
    if (!picture.save(path, "BMP"))
        return makeError(QStringLiteral("Cannot write the picture %1").arg(path));
    return Status::success();
}

// The folder's own pictures serve every card: only the first card writes them.
Status writeSharedPicture(const QString &folder, const QString &name, const QImage &picture)
{
    const QString path = resolveCaseInsensitive(folder + name);
    // An existing file, found in any letter case, is kept as it is: a later export with a
    // different logo does not change it.
    if (QFileInfo::exists(path))
        return Status::success();
    return writePicture(path, picture);
}

// Native separators plus a trailing one, so file names can be appended directly.
QString folderPath(const QString &folder) { return withTrailingSeparator(toNativeSeparators(folder)); }

// ---------------------------------------------------------------------------
// Reading

QRect readGeometry(const IniFile &ini, const QString &section)
{
    // Absent keys read as 0, so a missing section gives an empty rectangle at the origin.
    return QRect(ini.readInteger(section, QStringLiteral("left"), 0), ini.readInteger(section, QStringLiteral("top"), 0),
                 ini.readInteger(section, QStringLiteral("width"), 0), ini.readInteger(section, QStringLiteral("height"), 0));
}

TemplateColour readColour(const QString &text, TemplateColour fallback, const QString &where, QStringList &problems)
{
    const auto colour = TemplateColour::fromText(text);
    if (colour)
        return *colour;
    // The problem names the place, such as "Emp Tcolour", followed by the parse error's text.
    problems << QStringLiteral("%1: %2").arg(where, colour.error());
    return fallback;
}

void readSeeThroughFrame(const IniFile &ini, const QString &section, CardFrame &frame, QStringList &problems)
{
    frame.geometry = readGeometry(ini, section);
    frame.transparent = ini.readBool(section, QStringLiteral("Transparent"), false);
    frame.transparentColour = readColour(ini.readString(section, QStringLiteral("Tcolour"), kDefaultTransparentColour), colours::clWhite,
                                         section + QStringLiteral(" Tcolour"), problems);
}

QImage readPicture(const QString &path, QStringList &problems)
{
    const QString resolved = resolveCaseInsensitive(path);
    // A missing file is not a problem and gives a null image; only a file that exists but does not
    // load is reported.
    if (!QFileInfo(resolved).isFile())
        return {};
    QImage picture(resolved);
    if (picture.isNull())
        problems << QStringLiteral("%1 is not a picture").arg(resolved);
    return picture;
}

CardText readText(const IniFile &ini, const QString &section, QStringList &problems)
{
    CardText text;
    // Prefixes the section name: section "Label0" gives "lbldrwLabel0".
    text.name = QStringLiteral("lbldrw") + section;
    text.text = ini.readString(section, QStringLiteral("Text"));
    text.position = QPoint(ini.readInteger(section, QStringLiteral("Left"), 0), ini.readInteger(section, QStringLiteral("top"), 0));
    const QString family = ini.readString(section, QStringLiteral("FontName"));
    // Without a FontName, the family keeps CardText's default.
    if (!family.isEmpty())
        text.font.family = family;
    text.font.pointSize = ini.readInteger(section, QStringLiteral("FontSize"), kDefaultFontSize);
    // FontColor is parsed only when present, so a missing key keeps the default colour and adds no
    // problem; clWindowText is used when the text does not parse.
    if (ini.valueExists(section, QStringLiteral("FontColor")))
        text.font.colour =
            readColour(ini.readString(section, QStringLiteral("FontColor")), colours::clWindowText, section + QStringLiteral(" FontColor"), problems);
    text.font.styles = readFontStyles(ini.readString(section, QStringLiteral("FontStyle")));
    // Every label read from a folder is drawn transparent; the holder file stores no flag for it.
    text.transparent = true;
    return text;
}

} // namespace

QString cardBackFolder(const QString &folder) { return withTrailingSeparator(folderPath(folder) + kCardBackFolder); }

bool folderCardHasBack(const QString &folder, const QString &staffNumber)
{
    // A staff number that cannot name a file simply means no back, not an error.
    if (!checkStaffNumber(staffNumber))
        return false;
    return QFileInfo(resolveCaseInsensitive(cardBackFolder(folder) + staffNumber + QStringLiteral(".ini"))).isFile();
}

Status writeCardToFolder(const QString &folderName, const CardModel &card, const CardFolderHolder &holder)
{
    // Checked before any folder is created, so a bad name leaves the disk untouched.
    if (Status named = checkStaffNumber(holder.staffNumber); !named)
        return named;
    const QString folder = folderPath(folderName);
    if (!QDir().mkpath(folder))
        return makeError(QStringLiteral("Cannot create the folder %1").arg(folder));
    // A failure in the layout or holder file stops the export; the pictures after them are all
    // attempted, and only the first failure is returned.
    if (Status written = writeLayout(folder, card); !written)
        return written;
    if (Status written = writeHolderFile(folder, card, holder); !written)
        return written;
    StatusChain chain;
    chain.add(writeSharedPicture(folder, QStringLiteral("logo.bmp"), card.logo.picture));
    chain.add(writeSharedPicture(folder, QStringLiteral("Background.bmp"), card.background.picture));
    chain.add(writePicture(folder + holder.staffNumber + QStringLiteral(".bmp"), card.photo.picture));
    chain.add(writePicture(folder + holder.staffNumber + QStringLiteral("sig.bmp"), card.signature.picture));
    return chain.status();
}

Result<FolderCard> readCardFromFolder(const QString &folderName, const QString &staffNumber)
{
    if (Status named = checkStaffNumber(staffNumber); !named)
        return makeError(named.error());
    const QString folder = folderPath(folderName);
    if (!QFileInfo(resolveCaseInsensitive(folder)).isDir())
        return makeError(QStringLiteral("The folder %1 does not exist").arg(folder));

    FolderCard result;
    CardModel &card = result.card;
    QStringList &problems = result.problems;
    // Only the folder's existence is checked; a key absent from either file takes the default
    // passed to its read.
    const IniFile layout(folder + kCardLayoutFile);
    const IniFile holderFile(folder + staffNumber + QStringLiteral(".ini"));

    card.size = QSize(layout.readInteger(QStringLiteral("Form"), QStringLiteral("Width"), 0),
                      layout.readInteger(QStringLiteral("Form"), QStringLiteral("Height"), 0));
    readSeeThroughFrame(layout, QStringLiteral("Emp"), card.photo, problems);
    card.photo.visible = holderFile.readBool(QStringLiteral("images"), QStringLiteral("empImg"), false);
    readSeeThroughFrame(layout, QStringLiteral("Logo"), card.logo, problems);
    card.logo.visible = holderFile.readBool(QStringLiteral("images"), QStringLiteral("logo"), false);
    // The background always covers the whole card and is always visible; only its picture and
    // placement come from the folder.
    card.background.geometry = QRect(QPoint(0, 0), card.size);
    card.background.visible = true;
    card.signature.geometry = readGeometry(layout, QStringLiteral("Sig"));
    card.signature.transparent = true;
    card.signature.visible = holderFile.readBool(QStringLiteral("images"), QStringLiteral("empSig"), false);
    // -1 is passed as the default, and the stored placement is kept only when its code maps to
    // one; otherwise the model's default stays.
    if (const auto placement = placementFromFolderCode(layout.readInteger(QStringLiteral("Background"), QStringLiteral("Type"), -1)))
        card.backgroundPlacement = *placement;

    for (const QString &section : holderFile.sectionNames()) {
        // Any section whose name contains "label" in any case becomes a text, in the order
        // sectionNames() gives.
        if (section.contains(QLatin1String("LABEL"), Qt::CaseInsensitive))
            card.texts.push_back(readText(holderFile, section, problems));
    }
    card.codes = readFolderCodes(holderFile, problems);

    card.logo.picture = readPicture(folder + QStringLiteral("logo.bmp"), problems);
    // The shared pictures are read from fixed names, and the holder's pictures from the staff
    // number with and without "sig".
    card.background.picture = readPicture(folder + QStringLiteral("Background.bmp"), problems);
    card.photo.picture = readPicture(folder + staffNumber + QStringLiteral(".bmp"), problems);
    card.signature.picture = readPicture(folder + staffNumber + QStringLiteral("sig.bmp"), problems);

    CardFolderHolder &holder = result.holder;
    holder.staffNumber = staffNumber;
    holder.forename = holderFile.readString(QStringLiteral("Name"), QStringLiteral("Forename"));
    holder.surname = holderFile.readString(QStringLiteral("Name"), QStringLiteral("Surname"));
    holder.magStripeData = holderFile.readString(QStringLiteral("MagStripe"), QStringLiteral("Data"));
    holder.magStripePrint = holderFile.readBool(QStringLiteral("MagStripe"), QStringLiteral("Print"), false);
    return result;
}

Result<std::vector<CardFolderHolder>> listFolderCards(const QString &folderName)
{
    const QString folder = folderPath(folderName);
    const QDir dir(resolveCaseInsensitive(folder));
    if (!dir.exists())
        return makeError(QStringLiteral("The folder %1 does not exist").arg(folder));
    std::vector<CardFolderHolder> cards;
    // Name filters match without regard to case unless told otherwise.
    const QStringList files = dir.entryList(QStringList{QStringLiteral("*.ini")}, QDir::Files, QDir::Name);
    for (const QString &file : files) {
        // The shared layout file is skipped; every other .ini file counts as a card.
        if (file.compare(kCardLayoutFile, Qt::CaseInsensitive) == 0)
            continue;
        const IniFile ini(dir.filePath(file));
        CardFolderHolder holder;
        // Drops the four characters of ".ini": "1234.ini" gives the staff number "1234".
        holder.staffNumber = file.left(file.size() - 4);
        holder.forename = ini.readString(QStringLiteral("Name"), QStringLiteral("Forename"));
        // Only the names are read; the magnetic stripe fields stay empty in the listing.
        holder.surname = ini.readString(QStringLiteral("Name"), QStringLiteral("Surname"));
        cards.push_back(holder);
    }
    return cards;
}

} // namespace qorid
