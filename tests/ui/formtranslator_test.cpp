/*
 * Checks how per-form translations are read from the lang table of the global database and applied
 * to a form's widgets. Before each test the fixture opens its own GlobalIDHR connection and
 * inserts eight rows into lang, each a form, a key and a Spanish text. The tests then either load
 * the SP column for one form and look keys up in it, or pass the loaded set to translateForm and
 * see which widget texts change.
 */
#include "frame/ui/formtranslator.h"

#include "frame/connections.h"
#include "support/testsite.h"

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace qorid;
using namespace qorid::test;

namespace {

class FormTranslationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(site.ok());
        ASSERT_TRUE(system.open(buildConnectionSpec(ConnectionId::GlobalIDHR, site.settings())).ok());
        // These rows cover two forms. The form name is spelt in two cases, one key has an extra
        // suffix, one translation is empty, and one row targets a combo item by its index.
        const struct {
            const char *form, *key, *spanish;
        } rows[] = {
            {"frmGroups", "frmGroups.Caption", "Grupos"}, {"FRMGROUPS", "frmGroups.Hint", "L\x15nea"},   {"frmGroups", "cmdOK.Caption", "Aceptar"},
            {"frmGroups", "cmdOK.Caption.Old", "Viejo"},  {"frmGroups", "cmdCancel.Caption", ""},        {"frmGroups", "cboType.1", "Visitante"},
            {"frmGroups", "lblCHART.Caption", "Nunca"},   {"frmOther", "cmdCancel.Caption", "Cancelar"},
        };
        for (const auto &row : rows) {
            ASSERT_TRUE(system
                            .execute(SqlQuery(QStringLiteral("insert into lang (form, Objeto, SP) values (?, ?, ?)"),
                                              {QString::fromUtf8(row.form), QString::fromUtf8(row.key), QString::fromLatin1(row.spanish)}))
                            .ok());
        }
    }
    TestSite site;
    Database system{QStringLiteral("GlobalIDHR")};
};

TEST_F(FormTranslationTest, LooksUpByKeyPrefixWithCase)
{
    // Loaded as FrmGroups, the set still holds the rows stored under frmGroups and FRMGROUPS, so
    // the form name is matched without regard to case.
    const FormTranslations spanish = FormTranslations::load(system, QStringLiteral("FrmGroups"), QStringLiteral("SP")).value();
    EXPECT_EQ(spanish.text(QStringLiteral("frmGroups.Caption")), QStringLiteral("Grupos"));
    EXPECT_EQ(spanish.text(QStringLiteral("frmGroups.Hint")), QStringLiteral("L\nnea"));
    EXPECT_EQ(spanish.text(QStringLiteral("cmdOK.Caption")), QStringLiteral("Aceptar"));
    // Keys keep their case, so cmdok finds nothing, and an empty translation counts as no
    // translation.
    EXPECT_EQ(spanish.text(QStringLiteral("cmdok.Caption")), std::nullopt);
    EXPECT_EQ(spanish.text(QStringLiteral("cmdCancel.Caption")), std::nullopt);
    // The language "SP, form" makes load return an error.
    EXPECT_FALSE(FormTranslations::load(system, QStringLiteral("frmGroups"), QStringLiteral("SP, form")).ok());
}

TEST_F(FormTranslationTest, TranslatesAFormsComponents)
{
    QDialog form;
    form.setObjectName(QStringLiteral("frmGroups"));
    auto *ok = new QPushButton(QStringLiteral("OK"), &form);
    ok->setObjectName(QStringLiteral("cmdOK"));
    auto *cancel = new QPushButton(QStringLiteral("Cancel"), &form);
    cancel->setObjectName(QStringLiteral("cmdCancel"));
    auto *type = new QComboBox(&form);
    type->setObjectName(QStringLiteral("cboType"));
    type->addItems({QStringLiteral("Employee"), QStringLiteral("Visitor")});
    auto *chart = new QLabel(QStringLiteral("Chart"), &form);
    chart->setObjectName(QStringLiteral("lblCHART"));

    translateForm(form, FormTranslations::load(system, QStringLiteral("frmGroups"), QStringLiteral("SP")).value());
    // The form's own caption comes from the key made of its object name.
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Grupos"));
    EXPECT_EQ(ok->text(), QStringLiteral("Aceptar"));
    // Cancel has an empty translation and item 0 has no row, so both keep their text; cboType.1
    // sets only item 1.
    EXPECT_EQ(cancel->text(), QStringLiteral("Cancel"));
    EXPECT_EQ(type->itemText(0), QStringLiteral("Employee"));
    EXPECT_EQ(type->itemText(1), QStringLiteral("Visitante"));
    // The lblCHART row holds a translation, yet the label keeps its own text.
    EXPECT_EQ(chart->text(), QStringLiteral("Chart"));
}

} // namespace
