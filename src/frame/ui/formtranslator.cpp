/*
 * Applies translated texts to a form and its child widgets by keys built from object names:
 * name.Caption, name.Hint, name.Title for group boxes, and name.index for combo items, list items
 * and plain-text lines. The context overload loads the translations for the form's name in the
 * message language and passes them to the other overload. A key with no text leaves that widget
 * text as it was.
 */
#include "frame/ui/formtranslator.h"

#include "frame/appcontext.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace qorid {

namespace {

void translateCaption(QWidget &widget, const QString &caption)
{
    // Buttons and labels take the caption as text, group boxes as title, and any other widget as
    // window title.
    if (auto *button = qobject_cast<QAbstractButton *>(&widget))
        button->setText(caption);
    else if (auto *label = qobject_cast<QLabel *>(&widget))
        label->setText(caption);
    else if (auto *group = qobject_cast<QGroupBox *>(&widget))
        group->setTitle(caption);
    else
        widget.setWindowTitle(caption);
}

void translateItems(QWidget &widget, const QString &name, const FormTranslations &translations)
{
    const auto itemKey = [&name](int index) { return name + QLatin1Char('.') + QString::number(index); };
    if (auto *combo = qobject_cast<QComboBox *>(&widget)) {
        for (int i = 0; i < combo->count(); ++i) {
            if (const auto text = translations.text(itemKey(i)))
                combo->setItemText(i, *text);
        }
    } else if (auto *list = qobject_cast<QListWidget *>(&widget)) {
        for (int i = 0; i < list->count(); ++i) {
            if (const auto text = translations.text(itemKey(i)))
                list->item(i)->setText(*text);
        }
    } else if (auto *memo = qobject_cast<QPlainTextEdit *>(&widget)) {
        // Each line of a plain-text edit counts as an item, so line i is replaced by key name.i.
        // Lines without a key stay as they are, and the line count never changes.
        QStringList lines = memo->toPlainText().split(QLatin1Char('\n'));
        for (int i = 0; i < lines.size(); ++i) {
            if (const auto text = translations.text(itemKey(i)))
                lines[i] = *text;
        }
        memo->setPlainText(lines.join(QLatin1Char('\n')));
    }
}

} // namespace

void translateForm(QWidget &form, const FormTranslations &translations)
{
    const QString formName = form.objectName();
    if (const auto caption = translations.text(formName + QStringLiteral(".Caption")))
        form.setWindowTitle(*caption);
    if (const auto hint = translations.text(formName + QStringLiteral(".Hint")))
        form.setToolTip(*hint);
    // findChildren searches recursively, so nested widgets are translated too. Widgets with no
    // object name, or whose name contains CHART in any letter case, are skipped.
    for (QWidget *child : form.findChildren<QWidget *>()) {
        const QString name = child->objectName();
        if (name.isEmpty() || name.toUpper().contains(QStringLiteral("CHART")))
            continue;
        if (const auto caption = translations.text(name + QStringLiteral(".Caption")))
            translateCaption(*child, *caption);
        if (const auto hint = translations.text(name + QStringLiteral(".Hint")))
            child->setToolTip(*hint);
        // The Title key is applied after the Caption key, so a group box with both ends up with
        // the Title text.
        if (auto *group = qobject_cast<QGroupBox *>(child)) {
            if (const auto title = translations.text(name + QStringLiteral(".Title")))
                group->setTitle(*title);
        }
        translateItems(*child, name, translations);
    }
}

void translateForm(QWidget &form, AppContext &context, UntranslatedForm failure)
{
    const auto translations =
        FormTranslations::load(context.global().connection(ConnectionId::GlobalIDHR), form.objectName(), context.messageLanguage());
    // When loading fails, the operator sees message 10 with the load error only when failure is
    // Tell; otherwise the form keeps its texts silently.
    if (translations)
        translateForm(form, *translations);
    else if (failure == UntranslatedForm::Tell)
        context.notifier().inform(context.messages().errorText(10, translations.error()));
}

} // namespace qorid
