#pragma once
// The small dialogs of the "Units" page: unit details ("Add Unit" / "Edit
// Unit"), network settings ("Set IP Address"), a number choice (password or
// lock-open time), the match quality, and the unit report.

#include "biometrics/fpmanager/unitadministration.h"
#include "biometrics/fpmanager/unitregistry.h"

#include <QDialog>

#include <optional>

class QCheckBox;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QSpinBox;

namespace qorid {

class UnitDetailsDialog : public QDialog {
    Q_OBJECT

public:
    enum class Purpose {
        Add,
        Edit
    };
    UnitDetailsDialog(Purpose purpose, const fpmanager::UnitDetails &preset, QWidget *parent = nullptr);

    fpmanager::UnitDetails details() const;
    QLineEdit *addressEdit() const { return m_address; }
    QLineEdit *portEdit() const { return m_port; }
    QLineEdit *nameEdit() const { return m_name; }

    static std::optional<fpmanager::UnitDetails> ask(QWidget *parent, Purpose purpose, const fpmanager::UnitDetails &preset);

public slots:
    void accept() override;

private:
    QLineEdit *m_address;
    QLineEdit *m_port;
    QLineEdit *m_name;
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
