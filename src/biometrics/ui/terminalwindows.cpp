/*
 * Opens the biometric units window and the employee fingerprints window modally; when no
 * card-holder query is passed, the fingerprints window gets the query for all card-holders.
 */
#include "biometrics/ui/terminalwindows.h"

#include "biometrics/ui/biometricunitswindow.h"
#include "biometrics/ui/employeefingerprintswindow.h"

namespace qorid {

void openBiometricTerminals(AppContext &context, QWidget *parent)
{
    BiometricUnitsWindow window(context, defaultTerminalLinkFactory(context.settings()), parent);
    window.exec();
}

void openEmployeeFingerprints(AppContext &context, QWidget *parent, const std::optional<SqlQuery> &cardHolders)
{
    EmployeeFingerprintsWindow window(context, cardHolders.value_or(terminals::allCardHoldersQuery()), parent);
    window.exec();
}

} // namespace qorid
