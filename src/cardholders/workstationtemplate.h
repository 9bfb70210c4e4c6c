#pragma once
// The card template a workstation shows, and the first start of a site.

#include "design/templatestore.h"
#include "frame/settings.h"

#include <optional>

namespace qorid {

// The template named by Current of [template] in QorID.Ini, located without
// regard to case; else the first template of the template query; nullopt
// when there is no template at all. The main window starts with it and the
// card commands of qoridctl draw with it when no template is named.
Result<std::optional<QString>> workstationTemplate(const TemplateStore &store, const Settings &settings);

// Writes the template in use into Current of [template], for the next start.
Status rememberWorkstationTemplate(const Settings &settings, const QString &idName);

enum class FirstRunStep {
    NotFirstRun,   // firsttimerun is false: nothing to do
    TemplatesKept, // the site has templates: they are left as they are
    DefaultsBuilt  // the template table was missing or empty
};

// The first-start step of the main window. When firsttimerun of [default]
// in qoridglb.ini is not false (a missing key or file reads true), the key is
// written false and, only when the template table is missing or holds no
// template, the default template set is built. The flag alone never wipes
// templates: a workstation that cannot see or write qoridglb.ini (a wrong
// global system directory) would otherwise rebuild them at every start.
// When the key cannot be written the error is returned and nothing is built.
Result<FirstRunStep> runFirstRunStep(TemplateStore &store, const Settings &settings);

} // namespace qorid
