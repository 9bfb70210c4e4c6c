#pragma once
// The page editor's boxes ("Edit Standard Pages") as the operator sees them,
// and the rules that change them: choosing a paper, changing the unit,
// filling the label boxes from a sheet of the label catalogue. The window only
// shows these texts and passes the operator's choices in.

#include "printing/pagelayout.h"

#include <QString>
#include <QStringList>

#include <array>
#include <vector>

namespace qorid {

// The data boxes of a page, in the order the window shows them.
enum class PageBox {
    PageWidth,
    PageHeight,
    PageTop,
    PageLeft,
    PageRight,
    PageBottom,
    LabelTop,
    LabelLeft,
    LabelWidth,
    LabelHeight,
    LabelHGap,
    LabelVGap,
    Across,
    Down
};
inline constexpr int kPageBoxCount = 14;
inline constexpr std::array kAllPageBoxes = {PageBox::PageWidth,  PageBox::PageHeight, PageBox::PageTop,   PageBox::PageLeft,   PageBox::PageRight,
                                             PageBox::PageBottom, PageBox::LabelTop,   PageBox::LabelLeft, PageBox::LabelWidth, PageBox::LabelHeight,
                                             PageBox::LabelHGap,  PageBox::LabelVGap,  PageBox::Across,    PageBox::Down};

// The box's caption ("Max Width") and the column of tidPages it edits.
QString pageBoxCaption(PageBox box);
QString pageBoxColumn(PageBox box);

// The paper entry that leaves the page size to the operator.
inline const QString kCustomPaper = QStringLiteral("Custom");

class PageEditor {
public:
    PageEditor(std::vector<PaperType> papers, double screenPixelsPerInch);

    // A new page: "Custom" paper in pixels, the page size "0".
    void startNew();
    // An existing row, shown as stored. Fails when its unit is not known (the
    // row is still shown; changing the unit then leaves the values as they are).
    Status startEdit(const PageDefinition &page);

    const std::vector<PaperType> &papers() const { return m_papers; }
    const QString &originalName() const { return m_originalName; }
    const QString &name() const { return m_name; }
    void setName(const QString &name) { m_name = name; }
    const QString &paper() const { return m_paper; }
    const QString &unit() const { return m_unit; }
    QString boxText(PageBox box) const { return m_boxes[index(box)]; }
    void setBoxText(PageBox box, const QString &text) { m_boxes[index(box)] = text; }
    // Whether the page width and height come from the paper.
    bool sizeLocked() const { return m_sizeLocked; }

    // A paper other than "Custom" fills and locks the page size.
    Status choosePaper(const QString &paper);
    // Converts every measure box to `unit`; the errors of boxes that could
    // not be converted (those keep their text).
    QStringList changeUnit(const QString &unit);
    // Fills the label boxes from a catalogue sheet; the errors of boxes that
    // could not be filled (the others are filled).
    QStringList applyLabelSheet(const LabelSheet &sheet);

    // The row the boxes describe; an error names a box whose text is not a
    // number. An empty box counts as 0.
    Result<PageDefinition> definition() const;

private:
    static int index(PageBox box) { return static_cast<int>(box); }
    Status fillPaperSize(const PaperType &paper);
    // The standard paper whose size the page shows; nullptr for "Custom".
    const PaperType *lockedPaper() const;
    // A measure in `unit` as the editor shows it: to 2 decimals in inches,
    // a whole number otherwise.
    static QString shownMeasure(double value, PageUnit unit);

    std::vector<PaperType> m_papers;
    double m_pixelsPerInch;
    QString m_originalName;
    QString m_name;
    QString m_paper;
    QString m_unit;
    std::array<QString, kPageBoxCount> m_boxes;
    bool m_sizeLocked = false;
};

// Doubts about a page the operator is about to save: no labels across or
// down, a label of no size. Empty when there are none.
QStringList pageDoubts(const PageDefinition &page);

} // namespace qorid
