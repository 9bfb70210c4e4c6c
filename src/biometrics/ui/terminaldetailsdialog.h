#pragma once
// The details of a biometric terminal as "Add" and "Edit" ask for them: the
// fingerprint units' details plus the terminal's type ("A14" for one that
// reads proximity cards) and unit type. Nothing is sent to the terminal.

#include "biometrics/terminals/terminalregister.h"

#include <QDialog>

#include <optional>

class QComboBox;
class QLineEdit;

namespace qorid {

class TerminalDetailsDialog : public QDialog {
    Q_OBJECT

public:
    enum class Purpose {
        Add,
        Edit
    };
    TerminalDetailsDialog(Purpose purpose, const terminals::TerminalDetails &preset, QWidget *parent = nullptr);

    terminals::TerminalDetails details() const;

    static std::optional<terminals::TerminalDetails> ask(QWidget *parent, Purpose purpose, const terminals::TerminalDetails &preset);

public slots:
    void accept() override;

private:
    QLineEdit *m_address;
    QLineEdit *m_port;
    QLineEdit *m_name;
    QComboBox *m_type;
    QLineEdit *m_unitType;
};

} // namespace qorid
