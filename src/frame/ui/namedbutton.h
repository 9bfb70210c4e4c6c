#pragma once
// A push button named for the form translator and the tests. Forms with
// several actions keep Return for their default button, so a button made
// here never takes it for itself when it gets the focus.

#include <QPushButton>
#include <QString>

namespace qorid {

inline QPushButton *namedButton(QWidget *parent, const QString &objectName, const QString &caption)
{
    auto *created = new QPushButton(caption, parent);
    created->setObjectName(objectName);
    created->setAutoDefault(false);
    return created;
}

} // namespace qorid
