#pragma once
// The name-selection dialog ("Select Name"): a prompt and a drop-down list
// that accepts only its own entries.

#include <QDialog>

class QComboBox;
class QLabel;
class QPushButton;

namespace qorid {

enum class NameOrder { Sorted, AsGiven };

class TfrmselName : public QDialog {
    Q_OBJECT
public:
    explicit TfrmselName(QWidget *parent = nullptr);

    // Fills the list (sorted without regard to case, or in the given order)
    // and selects its first entry.
    void setNames(const QStringList &names, NameOrder order);
    void setPrompt(const QString &prompt);
    // Selects the entry equal to `name` ignoring case, when there is one.
    void selectName(const QString &name);
    QString chosenName() const;

    QComboBox *cboName() const { return m_cboName; }
    QLabel *lblPlease() const { return m_lblPlease; }
    QPushButton *cmdOK() const { return m_cmdOK; }
    QPushButton *cmdCancel() const { return m_cmdCancel; }

private:
    QLabel *m_lblPlease;
    QComboBox *m_cboName;
    QPushButton *m_cmdOK;
    QPushButton *m_cmdCancel;
};

} // namespace qorid
