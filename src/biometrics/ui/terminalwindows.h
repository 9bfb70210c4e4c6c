#pragma once
// What the access console opens when bio.ini [bio] Units is not 1: the
// "Biometric Units" window (after its own password check) and the
// "Employee Fingerprints" window.

#include "platform/db/sqlquery.h"

#include <optional>

class QWidget;

namespace qorid {

class AppContext;

// "Biometric Units Configuration": the terminal window, modal.
void openBiometricTerminals(AppContext &context, QWidget *parent);

// "Biometric & Proxy Card Management": "Employee Fingerprints", modal, over
// the card-holders of the main window's query (every card-holder without one).
void openEmployeeFingerprints(AppContext &context, QWidget *parent, const std::optional<SqlQuery> &cardHolders = std::nullopt);

} // namespace qorid
