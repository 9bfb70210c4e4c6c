#pragma once
// The prompter of the desktop program: input boxes and the name-selection
// dialog.

#include "design/prompter.h"

class QWidget;

namespace qorid {

class DialogPrompter final : public Prompter {
public:
    explicit DialogPrompter(QWidget *parent) : m_parent(parent) {}

    std::optional<QString> askText(const QString &caption, const QString &prompt, const QString &defaultText) override;
    std::optional<QString> chooseName(const QString &prompt, const QStringList &names) override;

private:
    QWidget *m_parent;
};

} // namespace qorid
