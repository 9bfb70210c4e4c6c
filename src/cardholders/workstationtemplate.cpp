#include "cardholders/workstationtemplate.h"

#include <algorithm>

namespace qorid {

namespace {

const QString kTemplateSection = QStringLiteral("template");
const QString kCurrentKey = QStringLiteral("Current");

IniFile globalSettingsFile(const Settings &settings) { return settings.globalFile(QStringLiteral("qoridglb.ini")); }

// True when the template table is missing or holds no template.
Result<bool> templateTableIsEmpty(const TemplateStore &store)
{
    const auto exists = store.database().tableExists(QStringLiteral("tid"));
    if (!exists)
        return makeError(exists.error());
    if (!*exists)
        return true;
    const auto count = store.database().scalar(SqlQuery(QStringLiteral("select count(*) from tid")));
    if (!count)
        return makeError(count.error());
    return count->toLongLong() == 0;
}

} // namespace

Result<std::optional<QString>> workstationTemplate(const TemplateStore &store, const Settings &settings)
{
    const QString wanted = settings.qoridIni().readString(kTemplateSection, kCurrentKey);
    const auto names = store.templateNames();
    if (!names)
        return makeError(names.error());
    if (names->isEmpty())
        return std::optional<QString>();
    const auto found =
        std::find_if(names->begin(), names->end(), [&wanted](const QString &name) { return name.compare(wanted, Qt::CaseInsensitive) == 0; });
    return std::optional<QString>(found != names->end() ? *found : names->front());
}

Status rememberWorkstationTemplate(const Settings &settings, const QString &idName)
{
    return settings.qoridIni().writeString(kTemplateSection, kCurrentKey, idName);
}

Result<FirstRunStep> runFirstRunStep(TemplateStore &store, const Settings &settings)
{
    const IniFile global = globalSettingsFile(settings);
    const QString section = QStringLiteral("default");
    const QString key = QStringLiteral("firsttimerun");
    // Read and cleared in one edit under the file's lock: of two
    // workstations starting at once, one runs the first-run step.
    bool firstRun = false;
    const Status claimed = global.edit([&](IniDocument &ini) {
        firstRun = ini.readBool(section, key, true);
        if (firstRun)
            ini.writeBool(section, key, false);
    });
    if (!claimed)
        return makeError(claimed.error());
    if (!firstRun)
        return FirstRunStep::NotFirstRun;
    const auto empty = templateTableIsEmpty(store);
    if (!empty)
        return makeError(empty.error());
    if (!*empty)
        return FirstRunStep::TemplatesKept;
    // The routine stops at its first failed step and leaves the table as it
    // was; the operator is told which step failed.
    const DefaultTemplateRun run = store.runDefaultTemplateRoutine(Rebuild::Yes);
    if (!run.ok())
        return makeError(run.failed.join(QLatin1Char('\n')));
    return FirstRunStep::DefaultsBuilt;
}

} // namespace qorid
