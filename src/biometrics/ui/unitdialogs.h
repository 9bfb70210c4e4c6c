#pragma once
// The small dialogs of the "Units" page: unit details ("Add Unit" / "Edit
// Unit", also for the terminals of the "Biometric Units" window), network settings ("Set IP Address"), a number choice (password or
// lock-open time), the match quality, and the unit report.

#include "biometrics/fpmanager/unitadministration.h"
#include "biometrics/fpmanager/unitregistry.h"
#include "biometrics/terminals/terminalregister.h"

#include <QDialog>

#include <optional>

class QCheckBox;
class QComboBox;
class QFormLayout;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QSpinBox;

namespace qorid {

// The details of a fingerprint unit or of a biometric terminal as "Add" and
// "Edit" ask for them: address, port and name, and for a terminal also its
// type ("A14" for one that reads proximity cards) and unit type. Nothing is
// sent to the device. An address the device cannot be reached at is refused
// with "Invalid IP Address" (captioned "Tarvex" for units, as operators know
// it, "QorID" for terminals).
class UnitDetailsDialog : public QDialog {
    Q_OBJECT

public:
    enum class Purpose {
        Add,
        Edit
    };
    UnitDetailsDialog(Purpose purpose, const fpmanager::UnitDetails &preset, QWidget *parent = nullptr);
    UnitDetailsDialog(Purpose purpose, const terminals::TerminalDetails &preset, QWidget *parent = nullptr);

    fpmanager::UnitDetails details() const;
    terminals::TerminalDetails terminalDetails() const;
    QLineEdit *addressEdit() const { return m_address; }
    QLineEdit *portEdit() const { return m_port; }
    QLineEdit *nameEdit() const { return m_name; }
    // Terminals only; null for a fingerprint unit.
    QComboBox *typeBox() const { return m_type; }
    QLineEdit *unitTypeEdit() const { return m_unitType; }

    static std::optional<fpmanager::UnitDetails> ask(QWidget *parent, Purpose purpose, const fpmanager::UnitDetails &preset);
    static std::optional<terminals::TerminalDetails> askTerminal(QWidget *parent, Purpose purpose, const terminals::TerminalDetails &preset);

public slots:
    void accept() override;

private:
    UnitDetailsDialog(Purpose purpose, const QString &address, const QString &port, const QString &name, const QString &messageCaption,
                      QWidget *parent);

    QLineEdit *m_address;
    QLineEdit *m_port;
    QLineEdit *m_name;
    QComboBox *m_type = nullptr;
    QLineEdit *m_unitType = nullptr;
    QFormLayout *m_form = nullptr;
    QString m_messageCaption;
};

class NetworkSettingsDialog : public QDialog {
    Q_OBJECT

public:
    explicit NetworkSettingsDialog(const QString &address, QWidget *parent = nullptr);

    fpmanager::NetworkChange change() const;

    QLineEdit *newAddressEdit() const { return m_newAddress; }
    QCheckBox *subnetBox() const { return m_updateSubnet; }
    QLineEdit *subnetEdit() const { return m_subnet; }
    QCheckBox *gatewayBox() const { return m_updateGateway; }
    QLineEdit *gatewayEdit() const { return m_gateway; }
    QCheckBox *macBox() const { return m_updateMac; }
    QLineEdit *macEdit() const { return m_mac; }

public slots:
    void accept() override; // "Change": checks the addresses first

private:
    QLineEdit *m_oldAddress;
    QLineEdit *m_newAddress;
    QCheckBox *m_updateSubnet;
    QLineEdit *m_subnet;
    QCheckBox *m_updateGateway;
    QLineEdit *m_gateway;
    QCheckBox *m_updateMac;
    QLineEdit *m_mac;
};

// A whole number from 1 to `maximum`.
class NumberChoiceDialog : public QDialog {
    Q_OBJECT

public:
    NumberChoiceDialog(const QString &caption, const QString &prompt, int preset, int maximum, QWidget *parent = nullptr);

    int value() const;
    QSpinBox *numberBox() const { return m_number; }

    static std::optional<int> ask(QWidget *parent, const QString &caption, const QString &prompt, int preset, int maximum);

private:
    QSpinBox *m_number;
};

class MatchQualityDialog : public QDialog {
    Q_OBJECT

public:
    explicit MatchQualityDialog(QWidget *parent = nullptr);

    // 0 Normal, 1 Good, 2 Exact Match.
    int quality() const;
    QListWidget *qualityList() const { return m_list; }

    static std::optional<int> ask(QWidget *parent);

private:
    QListWidget *m_list;
};

class UnitReportDialog : public QDialog {
    Q_OBJECT

public:
    UnitReportDialog(const QStringList &lines, QWidget *parent = nullptr);

    QPlainTextEdit *reportBox() const { return m_report; }

private:
    QPlainTextEdit *m_report;
};

// An information box with a caption of its own (the unit dialogs keep the
// captions operators know).
void informWithCaption(QWidget *parent, const QString &caption, const QString &text);
// A Yes/No question; true only for Yes.
bool askWithCaption(QWidget *parent, const QString &caption, const QString &text);

} // namespace qorid
