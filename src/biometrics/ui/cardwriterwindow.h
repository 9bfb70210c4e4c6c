#pragma once
// The "Card Writer" window: writes the card number it was opened with on a
// proximity card writer, reads a card back and shows whose it is, and, on
// its port panel, shows the port's lamps and lets the operator send text
// and write typed numbers.
//
// The window opens compact with five buttons; "Show Port Infomation" shows
// the panel. Every wait is event-driven through the link: the window stays
// responsive, shows the wait cursor and refuses a second write, a read and
// Exit while an answer is awaited.

#include "biometrics/cardwriter/cardwriterlink.h"
#include "frame/notifier.h"
#include "frame/settings.h"
#include "platform/db/database.h"

#include <QDialog>
#include <QTimer>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QWidget;

namespace qorid {

class AppContext;
class StatusLamp;

class CardWriterWindow : public QDialog {
    Q_OBJECT
    Q_PROPERTY(QString CardValue READ cardValue WRITE setCardValue)

public:
    static constexpr int kCompactHeight = 69;
    static constexpr int kWidth = 528;
    static constexpr int kPanelHeight = 458;
    static constexpr int kPanelBottomGap = 100;
    static constexpr int kMaxLogLines = 500;

    CardWriterWindow(const Settings &settings, Notifier &notifier, const Database &controller, QWidget *parent = nullptr);
    CardWriterWindow(AppContext &context, QWidget *parent = nullptr);
    ~CardWriterWindow() override;

    // The value handed over by the caller: a staff number or card identifier.
    const QString &cardValue() const { return m_cardValue; }
    void setCardValue(const QString &value) { m_cardValue = value; }
    QLineEdit *edtsitecode() const { return m_siteCode; }

    cardwriter::CardWriterLink &link() { return m_link; }
    bool isBusy() const { return m_link.isBusy(); }
    bool closesAfterWrite() const { return m_closeAfterWrite; }
    bool portPanelShown() const { return m_panel->isVisible(); }
    bool writerPictureShown() const;

    // Widgets by object name, for the panel and the tests.
    QPushButton *button(const QString &objectName) const;
    StatusLamp *lamp(const QString &objectName) const;
    QComboBox *portList() const { return m_ports; }
    QLineEdit *sendTextEdit() const { return m_sendText; }
    QLineEdit *numberEdit() const { return m_number; }
    QPlainTextEdit *answerLog() const { return m_log; }

    // The commands, as the buttons run them.
    void writeCard();
    void writeWiegandCard();
    void readCard();
    void togglePortPanel();
    void exitWindow();
    void openPort();
    void closePort();
    void sendTypedNumber();
    void writeCardFromPanel();
    void writeWiegandCardFromPanel();

public slots:
    void reject() override;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    enum class AfterWrite {
        Close,
        StayOpen
    };

    void buildCompactRow(QWidget *row);
    void buildPanel();
    QPushButton *addButton(QWidget *parent, const QString &objectName, const QString &caption, void (CardWriterWindow::*handler)());
    void loadPortSettings();
    void openSelectedPort();
    void startWrite(const Result<QByteArray> &command, AfterWrite after);
    void onLineReceived(const QString &line);
    void onExchangeFinished(const cardwriter::ExchangeResult &result);
    void onLateWriteAnswered();
    void onPortError(const QString &text);
    void onPortOpenChanged(bool open);
    void showCardReading(const QString &answer);
    void addLogLine(const QString &line);
    void updateLamps();
    void updateControls();
    void closeWindow(int result);

    Settings m_settings;
    Notifier &m_notifier;
    const Database &m_controller;
    cardwriter::CardWriterLink m_link;
    QString m_cardValue;
    bool m_closeAfterWrite = false;
    QTimer m_lampTimer;

    QLabel *m_writerPicture = nullptr;
    QWidget *m_panel = nullptr;
    int m_width = kWidth;
    QComboBox *m_ports = nullptr;
    QLineEdit *m_sendText = nullptr;
    QLineEdit *m_number = nullptr;
    QLineEdit *m_siteCode = nullptr;
    QPlainTextEdit *m_log = nullptr;
    QList<QPushButton *> m_buttons;
    QList<StatusLamp *> m_lamps;
};

} // namespace qorid
