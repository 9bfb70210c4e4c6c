#pragma once
// "Locate Field Value": the field to search and the value to look for.

#include "cardholders/cardholderbrowser.h"

#include <QDialog>
#include <QMap>

class QCheckBox;
class QComboBox;
class QLineEdit;

namespace qorid {

class LocateDialog : public QDialog {
    Q_OBJECT
public:
    // `fields` maps column names to the captions shown.
    LocateDialog(const QMap<QString, QString> &fields, const SearchRequest &request, QWidget *parent = nullptr);

    SearchRequest request() const;
    QComboBox *fieldBox() const { return m_field; }
    QLineEdit *valueEdit() const { return m_value; }

private:
    QComboBox *m_field;
    QLineEdit *m_value;
    QCheckBox *m_partial;
    QCheckBox *m_ignoreCase;
};

} // namespace qorid
