// A template designed in the editor, saved and composed again by
// `qoridctl render-card`, looks exactly as the editor's canvas showed it.

#include "design/templatetables.h"
#include "design/ui/barcodesettingsdialog.h"
#include "design/ui/editorcanvas.h"
#include "design/ui/templatedetailsdialog.h"
#include "design/ui/templateeditor.h"

#include "design/designtestsupport.h"
#include "support/cliharness.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace qorid;
using namespace qorid::test;

namespace {

// Both images are converted to RGB32 so that the PNG read back and the grabbed widget image
// compare pixel by pixel; only the left image's size is walked, so the caller checks equal sizes
// first.
int differingPixels(const QImage &a, const QImage &b)
{
    const QImage left = a.convertToFormat(QImage::Format_RGB32);
    const QImage right = b.convertToFormat(QImage::Format_RGB32);
    int differing = 0;
    for (int y = 0; y < left.height(); ++y) {
        for (int x = 0; x < left.width(); ++x)
            differing += left.pixel(x, y) != right.pixel(x, y) ? 1 : 0;
    }
    return differing;
}

TEST(EditorRender, WhatTheCanvasShowedIsWhatRenderCardDraws)
{
    SiteContext site;
    ASSERT_TRUE(site.ok()) << site.problem.toStdString();
    // A card-holder whose employee number is the editor's sample barcode.
    ASSERT_TRUE(site.connection(ConnectionId::EmployeeID)
                    .execute(SqlQuery(QStringLiteral("insert into master (StaffNo, Forenames, Surname, absClass) values (?, ?, ?, ?)"),
                                      {QStringLiteral("12345"), QStringLiteral("Ann"), QStringLiteral("Example"), QStringLiteral("Current")}))
                    .ok());

    TemplateEditor editor(*site.context, {});
    // Text prompts are answered with the queued strings instead of a modal dialog.
    auto prompter = std::make_unique<ScriptedPrompter>();
    prompter->texts = {QStringLiteral("Visitor Pass")};
    editor.setPrompter(std::move(prompter));
    CardFont big;
    big.family = QStringLiteral("Courier New");
    big.pointSize = 14;
    big.colour = colours::clRed;
    big.styles = FontStyle::Bold;
    // The chooser ignores the current font and always returns the red bold Courier New 14, so both
    // "Change Font" here and the barcode dialog's Set Font take it.
    editor.setFontChooser([&](const CardFont &) { return std::optional<CardFont>(big); });
    ASSERT_TRUE(editor.open(QStringLiteral("Main")).ok());
    editor.show();
    EditorCanvas *canvas = editor.canvas();

    // Data labels show card-holder values on the card view: this card has
    // static labels only. The photo is switched off.
    for (const char *name : {"LblData1", "LblData2", "LblData3", "LblData4", "LblData5", "Label5"}) {
        editor.setSelectedLabel(QString::fromLatin1(name));
        editor.menuAction(QStringLiteral("Delete"))->trigger();
    }
    ModalScript photoOff({[](QWidget *modal) {
        auto *dialog = qobject_cast<TemplateDetailsDialog *>(modal);
        ASSERT_NE(dialog, nullptr);
        dialog->cbxEmpVisible()->setChecked(false);
        dialog->cmdOK()->click();
    }});
    editor.toolButton(QStringLiteral("Employee"))->click();
    ASSERT_TRUE(photoOff.finished());

    // A new label in a large red font, dragged into place; another moved.
    editor.menuAction(QStringLiteral("Add Label"))->trigger();
    editor.setSelectedLabel(QStringLiteral("Label1"));
    editor.menuAction(QStringLiteral("Change Font"))->trigger();
    // The press lands 3 pixels inside the label, and the drag keeps that offset: a release at
    // (120, 80) puts the label at (117, 77).
    const QPoint grab = editor.design().card().findText(QStringLiteral("Label1"))->position + QPoint(3, 3);
    QTest::mousePress(canvas, Qt::LeftButton, {}, grab);
    QTest::mouseMove(canvas, QPoint(120, 80));
    QTest::mouseRelease(canvas, Qt::LeftButton, {}, QPoint(120, 80));
    ASSERT_EQ(editor.design().card().findText(QStringLiteral("Label1"))->position, QPoint(117, 77));
    // Label3 is placed through the design model directly, with no mouse events.
    editor.design().dropLabel(QStringLiteral("Label3"), QPoint(150, 130));

    ModalScript barcode({[](QWidget *modal) {
        auto *dialog = qobject_cast<BarcodeSettingsDialog *>(modal);
        ASSERT_NE(dialog, nullptr);
        dialog->cbxVisible()->setChecked(true);
        dialog->cboField()->setCurrentText(QStringLiteral("Employee Number"));
        dialog->cboType()->setCurrentIndex(6); // Code128B
        dialog->cboDisplayText()->setCurrentIndex(1);
        dialog->measureBox(QStringLiteral("Height"))->setValue(40);
        dialog->measureBox(QStringLiteral("Left"))->setValue(12);
        // Left 12 and Top 150 bound the band that is searched below for the barcode's dark bars.
        dialog->measureBox(QStringLiteral("Top"))->setValue(150);
        dialog->cmdSetFont()->click();
        dialog->cmdOK()->click();
    }});
    editor.toolButton(QStringLiteral("Barcode"))->click();
    ASSERT_TRUE(barcode.finished());
    ASSERT_TRUE(editor.design().card().codes.barcode.has_value());

    // Clearing the selection keeps selection marks out of the grab; render-card draws none.
    canvas->select({});
    // Only the card-sized rectangle from the origin is grabbed, so its size can equal the PNG's.
    const QImage shown = canvas->grab(QRect(QPoint(0, 0), editor.design().card().size)).toImage();
    // The exit question is answered yes, so the template is saved before the editor closes; if the
    // editor stays open, the failure shows what the notifier was told.
    site.notifier.answer = true;
    editor.toolButton(QStringLiteral("Exit"))->click();
    ASSERT_FALSE(editor.isVisible()) << site.notifier.informed.join(' ').toStdString();

    QTemporaryDir out;
    const QString png = out.filePath(QStringLiteral("card.png"));
    // Staff number 12345 is the card-holder inserted above, so the barcode bound to Employee
    // Number encodes the same value the editor showed.
    const CliRun run = runQoridctl({"--config-dir", site.site.configDir(), "--user", kTestAdmin, "--password-file", site.site.passwordFile(),
                                    "render-card", "--staff", "12345", "--template", "Main", "--png", png});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QImage rendered(png);
    ASSERT_EQ(rendered.size(), shown.size());
    // No tolerance: every pixel must match exactly.
    EXPECT_EQ(differingPixels(shown, rendered), 0);
    // The card is not blank: the red label and the barcode's bars are on it.
    int red = 0;
    int black = 0;
    for (int y = 0; y < rendered.height(); ++y) {
        for (int x = 0; x < rendered.width(); ++x) {
            const QColor colour = rendered.pixelColor(x, y);
            // Strong red with little green counts as the label's red text.
            red += colour.red() > 200 && colour.green() < 80 ? 1 : 0;
            // Only dark pixels with y between 151 and 169 and x past 12 are counted, the top of
            // the barcode, so the black static labels elsewhere do not count.
            black += y > 150 && y < 170 && x > 12 && colour.lightness() < 40 ? 1 : 0;
        }
    }
    EXPECT_GT(red, 20);
    EXPECT_GT(black, 50);
}

} // namespace
