#pragma once
// The capture windows put their texts in the message language when they are
// shown, from the lang table, as the group forms do.

class QWidget;

namespace qorid {

class AppContext;

// Translates `form` (named by its objectName) and its components; a failure
// to read the translations is told with numbered message 10.
void translateCaptureForm(QWidget &form, AppContext &context);

} // namespace qorid
