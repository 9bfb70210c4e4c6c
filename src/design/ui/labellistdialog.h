#pragma once
// The label list ("Edit Labels"): every text label of the editor's canvas
// with its exact position, sortable by column, for placing, re-captioning
// and re-fonting several labels at once. Captions and fonts reach the
// canvas at once, positions when the alignment dialog closes. "&OK" keeps
// every change; closing the list any other way puts the captions and
// positions it started with back (fonts stay changed).

#include "design/labellist.h"
#include "design/templatedesign.h"

#include <QDialog>

#include <functional>
#include <optional>

class QPushButton;
class QTreeWidget;

namespace qorid {

class AlignLabelsDialog;
class Notifier;

inline const QString kFontChangeQuestion = QStringLiteral("Changes to fonts cannot be restored. Are you sure you wish to change the font");

// What the list borrows from the editor.
struct LabelListCommands {
    // The editor's caption command ("Edit" of the label menu) on a label.
    std::function<void(const QString &name)> editCaption;
    // The font dialog, not preset with any label's font.
    std::function<std::optional<CardFont>()> chooseFont;
    // The translation of a form the list opens.
    std::function<void(QWidget &form)> translate;
};

class LabelListDialog : public QDialog {
    Q_OBJECT
public:
    LabelListDialog(TemplateDesign &design, Notifier &notifier, LabelListCommands commands, QWidget *parent = nullptr);

    // To the right of `editor`, level with its top, kept on the screen.
    void placeBeside(const QWidget &editor);

    const LabelList &list() const { return m_list; }
    QTreeWidget *lvLabels() const { return m_lvLabels; }
    QPushButton *cmdOK() const { return m_cmdOK; }
    QPushButton *cmdReset() const { return m_cmdReset; }
    QPushButton *cmdMove() const { return m_cmdMove; }
    QPushButton *cmdChangeCaption() const { return m_cmdChangeCaption; }
    QPushButton *cmdChangeFont() const { return m_cmdChangeFont; }

    // The buttons' commands.
    void moveLabel();
    void changeCaption();
    void changeFont();
    void resetForm();
    // Selects the rows of these labels only.
    void selectLabels(const QStringList &names);

    // Any close but "&OK" restores the captions and positions.
    void reject() override;

private:
    void showRows();
    void takeSelection();
    void sortByColumn(int column);
    void writeRows(const QString &what);
    void restoreOldValues(const QString &what);
    void measureRows();
    void placeAlignDialog(AlignLabelsDialog &dialog, int selectedCount) const;

    TemplateDesign &m_design;
    Notifier &m_notifier;
    LabelListCommands m_commands;
    LabelList m_list;
    QTreeWidget *m_lvLabels;
    QPushButton *m_cmdOK;
    QPushButton *m_cmdReset;
    QPushButton *m_cmdMove;
    QPushButton *m_cmdChangeCaption;
    QPushButton *m_cmdChangeFont;
};

} // namespace qorid
