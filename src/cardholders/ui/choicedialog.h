#pragma once
// The name-selection dialogue: a caption, a prompt and a drop-down list of
// names, used to choose a template, a database or a zoom.

#include <QDialog>

#include <optional>

class QComboBox;

namespace qorid {

class ChoiceDialog : public QDialog {
    Q_OBJECT
public:
    ChoiceDialog(const QString &caption, const QString &prompt, const QStringList &choices, const QString &preselected,
                 QWidget *parent = nullptr);

    QString choice() const;
    QComboBox *choiceBox() const { return m_choices; }

    // Shows the dialogue; the chosen entry, or nothing on Cancel.
    static std::optional<QString> choose(QWidget *parent, const QString &caption, const QString &prompt, const QStringList &choices,
                                         const QString &preselected);

private:
    QComboBox *m_choices;
};

} // namespace qorid
