#pragma once
// The main window's page commands: "&New Page", "&Edit Page" and
// "&Delete Page" over the page definitions of the system database.

class QWidget;

namespace qorid {

class AppContext;

class PageCommands {
public:
    PageCommands(AppContext &context, QWidget *parent);

    void newPage();
    void editPage();
    void deletePage();

private:
    AppContext &m_context;
    QWidget *m_parent;
};

} // namespace qorid
