#pragma once
// The "Data Labels" field chooser: a sorted drop-down list of the
// card-holder field captions a data label can show, and "Add Label", which
// adds a static label with the caption beside the data label.

#include <QDialog>

#include <optional>

class QCheckBox;
class QComboBox;
class QPushButton;

namespace qorid {

class Notifier;

struct FieldChoice {
    QString caption;
    bool addLabel = true;
};

class FieldChooserDialog : public QDialog {
    Q_OBJECT
public:
    // `captions` in the order given (dataLabelChoices sorts them); `preselected`
    // is selected when listed (compared without regard to case), otherwise
    // nothing is.
    FieldChooserDialog(const QStringList &captions, const QString &preselected, Notifier &notifier, QWidget *parent = nullptr);

    FieldChoice choice() const;

    QComboBox *cboCaption() const { return m_cboCaption; }
    QCheckBox *cbxAddLabel() const { return m_cbxAddLabel; }
    QPushButton *cmdOK() const { return m_cmdOK; }
    QPushButton *cmdCancel() const { return m_cmdCancel; }

    // OK: an empty choice is refused with "You must select a caption".
    void acceptChoice();

private:
    Notifier &m_notifier;
    QComboBox *m_cboCaption;
    QCheckBox *m_cbxAddLabel;
    QPushButton *m_cmdOK;
    QPushButton *m_cmdCancel;
};

} // namespace qorid
