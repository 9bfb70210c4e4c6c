#include "biometrics/ui/terminalwindows.h"

#include "biometrics/ui/biometricunitswindow.h"

namespace qorid {

void openBiometricTerminals(AppContext &context, QWidget *parent)
{
    BiometricUnitsWindow window(context, defaultTerminalLinkFactory(), parent);
    window.exec();
}

} // namespace qorid
