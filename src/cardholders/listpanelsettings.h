#pragma once
// Where this workstation keeps the card-holder list panel: shown or not and
// its width, in [ListPanel] of QorWork.ini (the columns are kept there too,
// see ui/cardholderlistpanel.h).

#include "frame/settings.h"

namespace qorid {

struct ListPanelPlace {
    bool visible = true;
    int width = 0; // 0: the panel's own width
};

ListPanelPlace readListPanelPlace(const Settings &settings);
Status rememberListPanelVisible(const Settings &settings, bool visible);
Status rememberListPanelWidth(const Settings &settings, int width);

} // namespace qorid
