/*
 * Drives a serial card writer through a CardWriterLink. The buttons either build a write command
 * from the site code plus the handed-over card value or the panel's typed number, or start a read,
 * and the link reports back through signals: received lines, each exchange's end, a late write
 * answer, port errors, and changes to open and busy state. The link's busy state is the single
 * gate: every command returns early while it is set, updateControls disables the buttons and shows
 * the wait cursor, and closing is refused. m_closeAfterWrite records whether a successful write
 * should close the window, and a timer copies the modem lines into the lamps once the port panel
 * is shown.
 */
#include "biometrics/ui/cardwriterwindow.h"

#include "biometrics/cardwriter/cardlookup.h"
#include "biometrics/cardwriter/writercommands.h"
#include "biometrics/cardwriter/writersettings.h"
#include "biometrics/ui/statuslamp.h"
#include "frame/appcontext.h"
#include "frame/recordservices.h"
#include "frame/ui/rolecommands.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

namespace qorid {

using namespace cardwriter;

namespace {

// The modem lines are polled at this interval, because nothing in the window is told when they
// change.
constexpr int kLampPollMs = 250;

// The writer as a small picture: a card above the writer's slot.
QPixmap writerPicture()
{
    QPixmap picture(40, 32);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::black);
    painter.setBrush(QColor(0x60, 0x60, 0x60));
    painter.drawRoundedRect(QRectF(2, 16, 36, 14), 3, 3);
    painter.setBrush(Qt::white);
    painter.drawRoundedRect(QRectF(8, 2, 24, 16), 2, 2);
    painter.setBrush(QColor(0x00, 0xA0, 0x00));
    painter.drawEllipse(QRectF(30, 21, 5, 5));
    return picture;
}

// Lamps are laid out left to right in this order. lamp() finds them by object name, so these names
// must match the ones used in updateLamps and in the error handling.
const struct {
    const char *objectName;
    const char *caption;
} kLamps[] = {{"lmpCarrierDetect", "Carrier Detect"}, {"lmpClearToSend", "Clear To Send"},
              {"lmpDataSetReady", "Data Set Ready"},  {"lmpRing", "Ring"},
              {"lmpPortOpen", "Port Open"},           {"lmpError", "Error"}};

} // namespace

CardWriterWindow::CardWriterWindow(const Settings &settings, Notifier &notifier, const Database &controller, QWidget *parent)
    : QDialog(parent), m_settings(settings), m_notifier(notifier), m_controller(controller), m_link(settings)
{
    setObjectName(QStringLiteral("frmComport"));
    setWindowTitle(QStringLiteral("Card Writer"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    auto *row = new QWidget(this);
    buildCompactRow(row);
    layout->addWidget(row);
    buildPanel();
    layout->addWidget(m_panel, 1);
    m_panel->hide();
    // Wide enough for every caption of the compact row in the desktop's font.
    m_width = std::max(int(kWidth), row->sizeHint().width() + layout->contentsMargins().left() + layout->contentsMargins().right());
    // The compact height leaves the hidden panel out of view. togglePortPanel later keeps this
    // width and only raises the height.
    setFixedSize(m_width, kCompactHeight);

    // Only configured here. togglePortPanel starts the timer, and every way of closing the window
    // stops it.
    m_lampTimer.setInterval(kLampPollMs);
    connect(&m_lampTimer, &QTimer::timeout, this, &CardWriterWindow::updateLamps);
    connect(&m_link, &CardWriterLink::lineReceived, this, &CardWriterWindow::onLineReceived);
    connect(&m_link, &CardWriterLink::exchangeFinished, this, &CardWriterWindow::onExchangeFinished);
    connect(&m_link, &CardWriterLink::lateWriteAnswered, this, &CardWriterWindow::onLateWriteAnswered);
    connect(&m_link, &CardWriterLink::portError, this, &CardWriterWindow::onPortError);
    connect(&m_link, &CardWriterLink::portOpenChanged, this, &CardWriterWindow::onPortOpenChanged);
    connect(&m_link, &CardWriterLink::busyChanged, this, &CardWriterWindow::updateControls);
    // This runs after the connections, so any signal the link sends while the port is being opened
    // reaches the handlers.
    loadPortSettings();
}

CardWriterWindow::CardWriterWindow(AppContext &context, QWidget *parent)
    : CardWriterWindow(context.settings(), context.notifier(), context.global().connection(ConnectionId::GlobalProd), parent)
{
    m_link.checkWritesFor(context);
    // The five commands that send to the writer are passed under Right::PrintCards. Read Card, the
    // port buttons and Exit are not in the list.
    hideCommandsWithout(context, Right::PrintCards, *this,
                        {QStringLiteral("cmdWriteCard"), QStringLiteral("cmdWriteWiegandCard"), QStringLiteral("cmdSend"),
                         QStringLiteral("cmdPanelWriteCard"), QStringLiteral("cmdPanelWriteWiegand")});
}

CardWriterWindow::~CardWriterWindow()
{
    // Disconnecting first keeps signals sent while the port closes from reaching a window that is
    // being destroyed.
    m_link.disconnect(this);
    m_link.closePort();
}

QPushButton *CardWriterWindow::addButton(QWidget *parent, const QString &objectName, const QString &caption, void (CardWriterWindow::*handler)())
{
    auto *button = new QPushButton(caption, parent);
    button->setObjectName(objectName);
    // Without this, Enter in one of the panel's edit fields would press a dialog default button
    // and run a command.
    button->setAutoDefault(false);
    connect(button, &QPushButton::clicked, this, handler);
    // m_buttons is the list that button() searches and updateControls enables or disables.
    m_buttons << button;
    return button;
}

void CardWriterWindow::buildCompactRow(QWidget *row)
{
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    m_writerPicture = new QLabel(row);
    m_writerPicture->setObjectName(QStringLiteral("imgWriter"));
    m_writerPicture->setPixmap(writerPicture());
    m_writerPicture->setFixedSize(40, 32);
    layout->addWidget(m_writerPicture);
    layout->addWidget(addButton(row, QStringLiteral("cmdWriteCard"), QStringLiteral("Write Card"), &CardWriterWindow::writeCard));
    layout->addWidget(
        addButton(row, QStringLiteral("cmdWriteWiegandCard"), QStringLiteral("Write Wiegand Card"), &CardWriterWindow::writeWiegandCard));
    layout->addWidget(addButton(row, QStringLiteral("cmdReadCard"), QStringLiteral("Read Card"), &CardWriterWindow::readCard));
    layout->addWidget(addButton(row, QStringLiteral("cmdShowPort"), QStringLiteral("Show Port Infomation"), &CardWriterWindow::togglePortPanel));
    layout->addWidget(addButton(row, QStringLiteral("cmdExit"), QStringLiteral("Exit"), &CardWriterWindow::exitWindow));
}

void CardWriterWindow::buildPanel()
{
    m_panel = new QWidget(this);
    m_panel->setObjectName(QStringLiteral("pnlPort"));
    auto *layout = new QGridLayout(m_panel);
    layout->setContentsMargins(0, 6, 0, 0);

    m_ports = new QComboBox(m_panel);
    m_ports->setObjectName(QStringLiteral("cboPort"));
    // Adapters are also reached through links such as /dev/serial/by-id/...,
    // which the operator may type.
    m_ports->setEditable(true);
    layout->addWidget(new QLabel(QStringLiteral("Port"), m_panel), 0, 0);
    layout->addWidget(m_ports, 0, 1);
    layout->addWidget(addButton(m_panel, QStringLiteral("cmdOpenPort"), QStringLiteral("Open Port"), &CardWriterWindow::openPort), 0, 2);
    layout->addWidget(addButton(m_panel, QStringLiteral("cmdClosePort"), QStringLiteral("Close Port"), &CardWriterWindow::closePort), 0, 3);

    auto *lamps = new QWidget(m_panel);
    auto *lampLayout = new QHBoxLayout(lamps);
    lampLayout->setContentsMargins(0, 0, 0, 0);
    for (const auto &entry : kLamps) {
        auto *lamp = new StatusLamp(QString::fromUtf8(entry.caption), lamps);
        lamp->setObjectName(QString::fromUtf8(entry.objectName));
        lampLayout->addWidget(lamp);
        m_lamps << lamp;
    }
    layout->addWidget(lamps, 1, 0, 1, 4);

    m_sendText = new QLineEdit(m_panel);
    m_sendText->setObjectName(QStringLiteral("edtSend"));
    layout->addWidget(m_sendText, 2, 0, 1, 3);
    layout->addWidget(addButton(m_panel, QStringLiteral("cmdSend"), QStringLiteral("Send"), &CardWriterWindow::sendTypedNumber), 2, 3);

    m_number = new QLineEdit(m_panel);
    m_number->setObjectName(QStringLiteral("edtNumber"));
    layout->addWidget(m_number, 3, 0, 1, 2);
    layout->addWidget(addButton(m_panel, QStringLiteral("cmdPanelWriteCard"), QStringLiteral("Write Card"), &CardWriterWindow::writeCardFromPanel), 3,
                      2);
    layout->addWidget(
        addButton(m_panel, QStringLiteral("cmdPanelWriteWiegand"), QStringLiteral("Write Wiegand"), &CardWriterWindow::writeWiegandCardFromPanel), 3,
        3);

    m_siteCode = new QLineEdit(m_panel);
    m_siteCode->setObjectName(QStringLiteral("edtsitecode"));
    layout->addWidget(new QLabel(QStringLiteral("Site Code"), m_panel), 4, 0);
    layout->addWidget(m_siteCode, 4, 1);

    m_log = new QPlainTextEdit(m_panel);
    m_log->setObjectName(QStringLiteral("mmoAnswers"));
    m_log->setReadOnly(true);
    layout->addWidget(m_log, 5, 0, 1, 4);
    layout->setRowStretch(5, 1);
    layout->setColumnStretch(1, 1);
}

void CardWriterWindow::loadPortSettings()
{
    m_siteCode->setText(siteCode(m_settings));
    const QString lastUsed = lastUsedPort(m_settings);
    // The list and its preselected entry are built from the last used port stored in the settings
    // and the serial ports found now. The chosen port is then opened at once, so a write works
    // without pressing Open Port.
    const QStringList ports = writerPorts(lastUsed, serialPortCandidates());
    m_ports->addItems(ports);
    m_ports->setCurrentText(preferredPort(ports, lastUsed));
    openSelectedPort();
    updateLamps();
    updateControls();
}

void CardWriterWindow::openSelectedPort()
{
    // On failure the Error lamp turns red and the reason is shown. The window stays usable, so the
    // operator can pick another port and press Open Port.
    if (Status opened = m_link.openPort(m_ports->currentText()); !opened) {
        lamp(QStringLiteral("lmpError"))->setColour(StatusLamp::red());
        m_notifier.inform(opened.error());
    }
}

QPushButton *CardWriterWindow::button(const QString &objectName) const
{
    for (QPushButton *candidate : m_buttons) {
        if (candidate->objectName() == objectName)
            return candidate;
    }
    return nullptr;
}

StatusLamp *CardWriterWindow::lamp(const QString &objectName) const
{
    for (StatusLamp *candidate : m_lamps) {
        if (candidate->objectName() == objectName)
            return candidate;
    }
    return nullptr;
}

// Tested with isHidden rather than isVisible, so the answer reflects the picture's own blink state
// even before the window is shown.
bool CardWriterWindow::writerPictureShown() const { return !m_writerPicture->isHidden(); }

void CardWriterWindow::writeCard()
{
    if (isBusy())
        return;
    // The handed-over value is looked up in the controller database for the employee number the
    // standard command needs. The Wiegand write uses the value as it was given.
    const auto employeeNumber = employeeNumberOf(m_controller, m_cardValue);
    if (!employeeNumber) {
        m_notifier.inform(employeeNumber.error());
        return;
    }
    startWrite(standardWriteCommand(m_siteCode->text(), *employeeNumber), AfterWrite::Close);
}

// The busy check is left to startWrite.
void CardWriterWindow::writeWiegandCard() { startWrite(wiegandWriteCommand(m_siteCode->text(), m_cardValue), AfterWrite::Close); }

void CardWriterWindow::writeCardFromPanel()
{
    // The typed number is zero-padded to kCardNumberDigits digits before the command is built.
    // Panel writes keep the window open afterwards.
    startWrite(standardWriteCommand(m_siteCode->text(), padWithZeros(m_number->text(), kCardNumberDigits)), AfterWrite::StayOpen);
}

void CardWriterWindow::writeWiegandCardFromPanel() { startWrite(wiegandWriteCommand(m_siteCode->text(), m_number->text()), AfterWrite::StayOpen); }

void CardWriterWindow::startWrite(const Result<QByteArray> &command, AfterWrite after)
{
    if (isBusy())
        return;
    // A command that could not be built, such as one from bad input, is reported and nothing is
    // sent.
    if (!command) {
        m_notifier.inform(command.error());
        return;
    }
    // Only a convenience for the next time the window opens: a settings
    // file that cannot be written must not stop the card being written.
    (void)setLastUsedPort(m_settings, m_ports->currentText());
    if (Status started = m_link.startWrite(*command); !started) {
        // A port that failed to open has already said why.
        if (m_link.isOpen())
            m_notifier.inform(started.error());
        // The general failure message always follows, after any specific reason.
        m_notifier.inform(kUnableToWriteCard);
        return;
    }
    // Set only once the link has accepted the write. onExchangeFinished reads it when the answer
    // arrives.
    m_closeAfterWrite = after == AfterWrite::Close;
}

void CardWriterWindow::readCard()
{
    if (isBusy())
        return;
    if (Status started = m_link.startRead(); !started) {
        if (m_link.isOpen())
            m_notifier.inform(started.error());
        m_notifier.inform(kUnableToReadCard);
    }
}

void CardWriterWindow::onLineReceived(const QString &line)
{
    addLogLine(withoutLineEnd(line));
    // Each received line flips the picture between shown and hidden, so it blinks while the writer
    // is talking.
    m_writerPicture->setHidden(!m_writerPicture->isHidden());
}

void CardWriterWindow::onExchangeFinished(const ExchangeResult &result)
{
    const bool writing = result.exchange == Exchange::Write;
    // Only an answer returns early. A port failure shows its reason and a time-out shows nothing
    // extra; both then fall through to the shared failure handling below.
    switch (result.kind) {
    case ExchangeResult::Kind::Answered:
        if (!writing) {
            showCardReading(result.line);
            return;
        }
        // Whatever the writer answers, an answer means the card was written.
        m_notifier.inform(kSuccessfullyWroteCard);
        if (m_closeAfterWrite)
            closeWindow(QDialog::Accepted);
        return;
    case ExchangeResult::Kind::PortFailed: m_notifier.inform(result.error); break;
    case ExchangeResult::Kind::TimedOut: break;
    }
    // A failed write never closes the window, and the flag does not carry over to the next
    // exchange.
    m_closeAfterWrite = false;
    m_notifier.inform(writing ? kUnableToWriteCard : kUnableToReadCard);
}

// The writer answered the write that timed out: the card was written after
// all, though "Unable to write card" has been shown. The window stays open,
// as the time-out left it.
void CardWriterWindow::onLateWriteAnswered() { m_notifier.inform(kSuccessfullyWroteCard); }

void CardWriterWindow::showCardReading(const QString &answer)
{
    // An answer that cannot be decoded is reported, and nothing is logged.
    const auto reading = decodeCardAnswer(answer);
    if (!reading) {
        m_notifier.inform(reading.error());
        return;
    }
    const QStringList lines = cardReadingLogLines(*reading);
    // The first log line is written before the staff-number message and the remaining lines after
    // it.
    addLogLine(lines.front());
    const auto staffNumber = staffNumberOfCard(m_controller, reading->employeeNumber);
    // Shows the staff number found for the card's employee number, prefixed with
    // kEmployeeNumberPrefix, or the lookup's error.
    m_notifier.inform(staffNumber ? kEmployeeNumberPrefix + *staffNumber : staffNumber.error());
    for (const QString &line : lines.mid(1))
        addLogLine(line);
}

void CardWriterWindow::onPortError(const QString &text)
{
    // The lamp turns red whether or not the message is shown.
    lamp(QStringLiteral("lmpError"))->setColour(StatusLamp::red());
    // During an exchange the error is told with the exchange's end.
    if (!isBusy())
        m_notifier.inform(text);
}

void CardWriterWindow::onPortOpenChanged(bool)
{
    updateLamps();
    updateControls();
}

void CardWriterWindow::addLogLine(const QString &line)
{
    // Once the log holds kMaxLogLines (500) lines it is emptied, so the 501st line starts a fresh
    // log and the log never grows past 500 lines.
    if (m_log->document()->blockCount() >= kMaxLogLines)
        m_log->clear();
    m_log->appendPlainText(line);
}

void CardWriterWindow::updateLamps()
{
    const bool open = m_link.isOpen();
    // The modem lines are read only while the port is open. A closed port, or no reading, turns
    // all four line lamps off.
    const std::optional<ModemLines> lines = open ? m_link.modemLines() : std::nullopt;
    const auto show = [this](const char *name, bool on) { lamp(QString::fromUtf8(name))->setColour(on ? StatusLamp::lime() : StatusLamp::off()); };
    show("lmpCarrierDetect", lines && lines->carrierDetect);
    show("lmpClearToSend", lines && lines->clearToSend);
    show("lmpDataSetReady", lines && lines->dataSetReady);
    show("lmpRing", lines && lines->ring);
    // Port Open shows yellow, unlike the lime of the modem-line lamps.
    lamp(QStringLiteral("lmpPortOpen"))->setColour(open ? StatusLamp::yellow() : StatusLamp::off());
}

void CardWriterWindow::updateControls()
{
    const bool busy = isBusy();
    const bool open = m_link.isOpen();
    // Show Port Infomation stays enabled while busy, because it only shows the panel.
    for (QPushButton *candidate : m_buttons) {
        if (candidate->objectName() != QLatin1String("cmdShowPort"))
            candidate->setEnabled(!busy);
    }
    // The port buttons also follow the open state. The port choice is locked while the port is
    // open, so the list keeps showing the port in use.
    button(QStringLiteral("cmdOpenPort"))->setEnabled(!busy && !open);
    button(QStringLiteral("cmdClosePort"))->setEnabled(!busy && open);
    m_ports->setEnabled(!busy && !open);
    if (busy)
        setCursor(Qt::WaitCursor);
    else
        unsetCursor();
}

void CardWriterWindow::togglePortPanel()
{
    // The panel is only ever shown. Pressing again just repeats the same resize and move.
    m_panel->show();
    setFixedSize(m_width, kPanelHeight);
    const QScreen *where = screen();
    // The window is placed so its bottom sits kPanelBottomGap above the screen's bottom. For
    // example, a screen whose geometry runs from 0 to 1079 gives 1080 − 458 − 100 = 522 as the
    // top. With no screen the fallback gives 558 − 458 − 100 = 0.
    const int screenBottom = where ? where->geometry().bottom() + 1 : kPanelHeight + kPanelBottomGap;
    move(x(), screenBottom - kPanelHeight - kPanelBottomGap);
    updateLamps();
    m_lampTimer.start();
}

void CardWriterWindow::openPort()
{
    if (isBusy() || m_link.isOpen())
        return;
    // The Error lamp is cleared first, so afterwards it shows only this attempt's result.
    lamp(QStringLiteral("lmpError"))->setColour(StatusLamp::off());
    openSelectedPort();
}

void CardWriterWindow::closePort()
{
    if (isBusy())
        return;
    lamp(QStringLiteral("lmpError"))->setColour(StatusLamp::off());
    m_link.closePort();
}

void CardWriterWindow::sendTypedNumber()
{
    if (isBusy())
        return;
    // Sent as Latin-1 bytes, so a character outside Latin-1 goes out as '?'.
    if (Status sent = m_link.sendText(m_sendText->text().toLatin1()); !sent)
        m_notifier.inform(sent.error());
}

void CardWriterWindow::exitWindow()
{
    if (isBusy())
        return;
    closeWindow(QDialog::Accepted);
}

void CardWriterWindow::reject()
{
    // Esc is ignored while an answer is awaited, so a pending exchange is not cut off.
    if (isBusy())
        return;
    // reject, closeEvent and closeWindow all stop the timer and close the port, so every way out
    // releases the port.
    m_lampTimer.stop();
    m_link.closePort();
    QDialog::reject();
}

void CardWriterWindow::closeEvent(QCloseEvent *event)
{
    if (isBusy()) {
        event->ignore();
        return;
    }
    m_lampTimer.stop();
    m_link.closePort();
    QDialog::closeEvent(event);
}

void CardWriterWindow::closeWindow(int result)
{
    // Used by Exit and by a successful write that asked to close. done() ends the dialog with the
    // given result.
    m_lampTimer.stop();
    m_link.closePort();
    done(result);
}

} // namespace qorid
