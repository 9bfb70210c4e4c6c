#pragma once
// The name-selection dialog ("Select Name"): a prompt and a drop-down list
// that accepts only its own entries. It chooses a template, a zoom or a
// card-holder database.

#include <QDialog>

#include <optional>

class QComboBox;
class QLabel;
class QPushButton;

namespace qorid {

enum class NameOrder {
    Sorted,
    AsGiven
};

class NameChoiceDialog : public QDialog {
    Q_OBJECT
public:
    explicit NameChoiceDialog(QWidget *parent = nullptr);

    // Fills the list (sorted without regard to case, or in the given order)
    // and selects its first entry.
    void setNames(const QStringList &names, NameOrder order);
    void setPrompt(const QString &prompt);
    // Selects the entry equal to `name` ignoring case, when there is one.
    void selectName(const QString &name);
    QString chosenName() const;

    // Shows the dialog with `caption` and `prompt` over `names` in the given
    // order, `preselected` current when listed; the chosen entry, or nothing
    // on Cancel or when the list is empty.
    static std::optional<QString> choose(QWidget *parent, const QString &caption, const QString &prompt, const QStringList &names, NameOrder order,
                                         const QString &preselected);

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
