#pragma once
// The card-holder list beside the card: a filter line and a table of the
// card-holders it finds, read a page at a time in the background as the
// operator types and scrolls (CardHolderListModel).
//
// The panel shows; the main window decides: choosing a row (click, arrow
// keys, page keys) asks for that card-holder (cardHolderChosen), a click on
// a heading asks for that order (sortRequested), and the window answers with
// setList and showCurrent so that the list, the navigator and the card stay
// in step.

#include "cardholders/cardholderbrowser.h"
#include "cardholders/ui/cardholderlistmodel.h"

#include <QWidget>

class QLabel;
class QLineEdit;
class QTableView;

namespace qorid {

class CardHolderListPanel : public QWidget {
    Q_OBJECT
public:
    explicit CardHolderListPanel(AppContext &context, CardHolderData &data, QWidget *parent = nullptr);

    QLineEdit *filterEdit() const { return m_filter; }
    QTableView *table() const { return m_table; }
    CardHolderListModel &model() { return *m_model; }

    // Lists `list` (the navigator's list, in its order) under the filter
    // typed; the current card-holder is kept selected when it is listed.
    void setList(const CardHolderListSql &list);
    // Selects the row of `staffNumber` when it is listed, without asking
    // for it again.
    void showCurrent(const QString &staffNumber);
    // The fields shown: [ListPanel] Columns of QorWork.ini, else the default.
    QStringList columnFields() const;
    Status setColumnFields(const QStringList &fields);

    // Wide enough for the default columns.
    QSize sizeHint() const override { return {520, 600}; }

signals:
    void cardHolderChosen(const QString &staffNumber);
    void sortRequested(SortColumn column);
    void problem(const QString &message);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void applyColumns();
    void refilter();
    void selectCurrentRow();
    void rowChanged(const QModelIndex &current);
    void headingClicked(int section);
    void showHeadingMenu(const QPoint &at);
    void updateCountLabel();

    AppContext &m_context;
    CardHolderData &m_data;
    CardHolderListModel *m_model;
    QLineEdit *m_filter;
    QTableView *m_table;
    QLabel *m_count;
    std::optional<CardHolderListSql> m_list;
    QString m_current;
    bool m_fitColumns = true; // the columns take the width of their first rows
};

} // namespace qorid
