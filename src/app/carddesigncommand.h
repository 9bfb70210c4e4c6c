#pragma once
// The main window's "Card Design": the template editor on the current
// template, with card printing's issue preferences and test print.

#include <QSqlRecord>
#include <QString>

class QWidget;

namespace qorid {

class AppContext;

// Opens the editor modally on `idName`; `qrRecord` is the current
// card-holder, from whom a QR code is drawn. A template that cannot be read
// is told to the operator and the editor does not open.
void runCardDesign(AppContext &context, QWidget *parent, const QString &idName, const QSqlRecord &qrRecord);

} // namespace qorid
