#include "frame/appcontext.h"
#include "frame/settings.h"

#include <QApplication>
#include <QMainWindow>
#include <QMessageBox>

namespace {

class MessageBoxNotifier final : public qorid::Notifier {
public:
    void inform(const QString &text) override { QMessageBox::information(nullptr, QStringLiteral("QorID"), text); }
    bool ask(const QString &text) override
    {
        return QMessageBox::question(nullptr, QStringLiteral("QorID"), text, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
    }
    void reportError(const QString &text) override { QMessageBox::critical(nullptr, QStringLiteral("QorID"), text); }
};

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    MessageBoxNotifier notifier;
    qorid::AppContext context(qorid::Settings(qorid::resolveConfigDir()), notifier, qorid::LoggedInUser{});
    if (qorid::Status created = context.createDataModules(); !created)
        notifier.reportError(created.error());
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("QorID"));
    window.resize(1024, 700);
    window.show();
    return app.exec();
}
