#pragma once
// The main window's template commands: "&New" (a blank template or a copy of
// an existing one), "&Delete" and "Restore Defaults". The questions go
// through the notifier and the prompter, the template details through an
// editor, and what the main window does around them (its current template,
// the card view, the template selection) through its host interface, so the
// same commands run in the desktop program, in qoridctl and in tests.

#include "design/prompter.h"
#include "design/templaterow.h"
#include "design/templatestore.h"

#include "frame/appcontext.h"
#include "frame/notifier.h"

namespace qorid {

// The template details dialog as the new-template command uses it: it edits
// the row in place; false means Cancel (the caller discards the row).
class TemplateDetailsEditor {
public:
    virtual ~TemplateDetailsEditor() = default;
    virtual bool editDetails(TemplateRow &row) = 0;
};

// What the window running the commands provides.
class TemplateHost {
public:
    virtual ~TemplateHost() = default;
    // The name of the current template (empty when there is none).
    virtual QString currentTemplate() const = 0;
    // Makes `idName` the current template: its label query is reopened for it.
    virtual void makeCurrent(const QString &idName) = 0;
    // Removes the card view's elements and composes it again.
    virtual void redrawCardView() = 0;
    // The main window's template selection command.
    virtual void selectTemplate() = 0;
};

// Texts of the commands.
inline const QString kCopyQuestion = QStringLiteral("Do you wish to copy an existing ID?");
inline const QString kSelectCopyPrompt = QStringLiteral("Please select an ID to Copy");
inline const QString kNewNameCaption = QStringLiteral("New Name");
inline const QString kNewNamePrompt = QStringLiteral("Please enter a name for the new ID");
inline const QString kNameInUsePrompt = QStringLiteral("Name in use. Please enter a name for the new ID");
inline const QString kUpdateProblem = QStringLiteral("A Problem has occured while trying to update the ID table");
inline const QString kSelectDeletePrompt = QStringLiteral("Please select an ID to Delete");
inline const QString kDeleteQuestion = QStringLiteral("Are you sure you wish to delete this ID?");
inline const QString kRestoreQuestion = QStringLiteral("This will delete all old templates. Are you sure you wish to continue?");
inline const QString kDefaultLogoFile = QStringLiteral("logo.bmp");

// The blank template's size: an ID-1 card of 85 x 55 mm in screen pixels.
inline constexpr double kBlankWidthInches = 3.3464566929133858267;
inline constexpr double kBlankHeightInches = 2.1653543307086614174;
// The blank template's values at `pixelsPerInch`: the card size, a one-inch
// photo square at the right edge, no logo, no signature, background stretched.
void setBlankTemplateValues(TemplateRow &row, int pixelsPerInch);

struct TemplateCommandOutcome {
    enum class Kind {
        Done,   // the change was made
        Ended,  // the operator declined or cancelled, or nothing matched: nothing changed
        Failed, // an error was shown; `message` holds its text
    };
    Kind kind = Kind::Done;
    QString message;

    bool done() const { return kind == Kind::Done; }
};

class TemplateCommands {
public:
    TemplateCommands(AppContext &context, Notifier &notifier, Prompter &prompter, TemplateDetailsEditor &editor, TemplateHost &host,
                     int pixelsPerInch);

    // "&New".
    TemplateCommandOutcome newTemplate();
    // "&Delete".
    TemplateCommandOutcome deleteTemplate();
    // "Restore Defaults".
    TemplateCommandOutcome restoreDefaults();

private:
    TemplateCommandOutcome ended() const { return {TemplateCommandOutcome::Kind::Ended, {}}; }
    TemplateCommandOutcome failed(const QString &message);
    // The new template's name; nullopt when the operator gave none.
    Result<std::optional<QString>> askNewName();
    TemplateCommandOutcome createTemplate(const QString &name, const std::optional<QString> &copySource);
    void putDefaultLogo();
    Status copyBackPairing(const QString &source, const QString &copy);

    AppContext &m_context;
    Notifier &m_notifier;
    Prompter &m_prompter;
    TemplateDetailsEditor &m_editor;
    TemplateHost &m_host;
    int m_pixelsPerInch;
    TemplateStore m_store;
};

} // namespace qorid
