#pragma once
// The two small dialogs of the Access import: mapping an Access column to a
// card-holder field ("Access to QorHR") and ticking the rows of one value
// ("Filter By ...").

#include <QDialog>

#include <functional>

class QComboBox;
class QLineEdit;

namespace qorid {

class AccessMappingDialog : public QDialog {
    Q_OBJECT
public:
    // `captions`: the card-holder captions in caption order; the list starts
    // with an empty entry.
    AccessMappingDialog(const QString &accessColumn, const QStringList &captions, const QString &current, QWidget *parent = nullptr);

    QString chosenCaption() const;
    QComboBox *fieldBox() const { return m_cboField; }

private:
    QComboBox *m_cboField;
};

class AccessFilterDialog : public QDialog {
    Q_OBJECT
public:
    // `columns`: the import columns; `valuesOf` gives the distinct values of
    // the column at that index.
    AccessFilterDialog(const QStringList &columns, std::function<QStringList(int)> valuesOf, QWidget *parent = nullptr);

    int chosenColumn() const;
    QString chosenValue() const;
    QComboBox *columnBox() const { return m_cboColumn; }
    QComboBox *valueBox() const { return m_cboValue; }

private:
    void fillValues();

    std::function<QStringList(int)> m_valuesOf;
    QComboBox *m_cboColumn;
    QComboBox *m_cboValue;
};

} // namespace qorid
