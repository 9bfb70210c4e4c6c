#pragma once
// The template commands as the main window runs them: questions in message
// boxes, names in input boxes and the name-selection dialog, the details in
// "ID Details".

#include "design/templatecommands.h"

class QWidget;

namespace qorid {

// "ID Details" with every group but the signature.
class DetailsDialogEditor final : public TemplateDetailsEditor {
public:
    DetailsDialogEditor(AppContext &context, QWidget *parent) : m_context(context), m_parent(parent) {}
    bool editDetails(TemplateRow &row) override;

private:
    AppContext &m_context;
    QWidget *m_parent;
};

// The screen's pixels per inch, as the blank template is sized.
int screenPixelsPerInch(const QWidget *widget);

class TemplateCommandRunner {
public:
    TemplateCommandRunner(AppContext &context, TemplateHost &host, QWidget *parent) : m_context(context), m_host(host), m_parent(parent) {}

    TemplateCommandOutcome newTemplate();
    TemplateCommandOutcome deleteTemplate();
    TemplateCommandOutcome restoreDefaults();

private:
    template <typename Command>
    TemplateCommandOutcome run(Command command);

    AppContext &m_context;
    TemplateHost &m_host;
    QWidget *m_parent;
};

} // namespace qorid
