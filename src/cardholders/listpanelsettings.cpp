/*
 * Reads and writes the list panel's visibility and width in the [ListPanel] section of the
 * workstation's ini file, defaulting to shown with width 0.
 */
#include "cardholders/listpanelsettings.h"

namespace qorid {

namespace {

const QString kSection = QStringLiteral("ListPanel");
const QString kVisibleKey = QStringLiteral("Visible");
const QString kWidthKey = QStringLiteral("Width");

} // namespace

ListPanelPlace readListPanelPlace(const Settings &settings)
{
    const IniFile ini = settings.qorWorkIni();
    ListPanelPlace place;
    place.visible = ini.readBool(kSection, kVisibleKey, true);
    // A negative stored width is read as 0, the panel's own width.
    place.width = std::max(0, ini.readInteger(kSection, kWidthKey, 0));
    return place;
}

Status rememberListPanelVisible(const Settings &settings, bool visible) { return settings.qorWorkIni().writeBool(kSection, kVisibleKey, visible); }

Status rememberListPanelWidth(const Settings &settings, int width) { return settings.qorWorkIni().writeInteger(kSection, kWidthKey, width); }

} // namespace qorid
