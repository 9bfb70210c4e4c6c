#pragma once
// The main window's capture commands: "Get Photo", "Select Employee Image"
// and "Signature". Each shows its window modally for the current
// card-holder and stores what the operator took; the caller then redraws
// the card view.

#include <QSize>
#include <QString>

class QWidget;

namespace qorid {

class AppContext;

// The photo command: the capture window with the first camera (or the file
// path only when there is none), then the part under the Display Area stored
// as the new current photograph. True when a photograph was stored; a
// failure to store has been told.
bool runGetPhoto(AppContext &context, QWidget *parent, const QString &staffNumber, QSize photoFrame);

// The image chooser with thumbnail boxes of the photo frame's size. True
// when it closed with OK.
bool runSelectEmployeeImage(AppContext &context, QWidget *parent, const QString &staffNumber, QSize photoFrame);

// The signature window. True when a signature was stored.
bool runSignature(AppContext &context, QWidget *parent, const QString &staffNumber);

} // namespace qorid
