#pragma once
// What every form does around its own work: when created it looks up its
// help context (Thelp, by the form's objectName); when first shown it puts
// its translated texts in place (lang, in the message language), telling
// the operator with message 10 when that fails; its help button opens the
// help at its context.

#include <QObject>

class QWidget;

namespace qorid {

class AppContext;

class FormSupport : public QObject {
    Q_OBJECT
public:
    // Owned by `form`.
    FormSupport(QWidget &form, AppContext &context);

    int helpContext() const { return m_helpContext; }
    // The help page of the context: <global system directory>help/<context>.html.
    QString helpPage() const;
    void showHelp();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void translate();

    QWidget &m_form;
    AppContext &m_context;
    int m_helpContext = 0;
    bool m_translated = false;
};

} // namespace qorid
