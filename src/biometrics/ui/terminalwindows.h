#pragma once
// What the access console opens when bio.ini [bio] Units is not 1: the
// "Biometric Units" window (after its own password check) and the
// "Employee Fingerprints" window.

class QWidget;

namespace qorid {

class AppContext;

// "Biometric Units Configuration": the terminal window, modal.
void openBiometricTerminals(AppContext &context, QWidget *parent);

} // namespace qorid
