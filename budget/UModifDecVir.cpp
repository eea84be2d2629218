/*
 * Edits the decision template as rich text in a modal dialog. The constructor builds a toolbar of
 * font, size and style controls over a QTextEdit. FormCreate then takes the write right, records
 * the template's version and loads the file. RichDescSelectionChange copies the format at the
 * caret into the controls with their signals blocked, while the font, size and style handlers
 * merge one property into the selection. Save compares the recorded version with the file's
 * current one before writing and records the new version after. btnSaveClick calls it directly,
 * and closeEvent calls it only when the document is modified.
 */
#include "budget/UModifDecVir.h"

#include "core/GlobalState.h"
#include "core/Guard.h"
#include "core/MessageBox.h"
#include "data/AccessRights.h"
#include "reports/budget/DecisionTemplate.h"
#include "rtf/Rtf.h"
#include "ui/FormKit.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFontComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTextCharFormat>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Makes a checkable button whose own caption shows the style it applies: `style` is a QFont setter
// (setBold, setItalic or setUnderline), called through the member pointer on a copy of the
// button's font. NoFocus keeps the caret and the selection in the editor when the button is
// clicked.
QToolButton* StyleButton(QWidget* parent, const char* name, const QString& text, const QString& hint,
                         void (QFont::*style)(bool))
{
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(text);
    b->setToolTip(hint);
    b->setCheckable(true);
    b->setFocusPolicy(Qt::NoFocus);
    b->setFixedSize(28, 26);
    QFont f = b->font();
    (f.*style)(true);
    b->setFont(f);
    return b;
}

// The first item equal to `text` without regard to case becomes current;
// the list stays as it was when there is none.
void SelectComboItem(QComboBox* combo, const QString& text)
{
    // MatchFixedString compares the whole text without regard to case, so "arial" selects "Arial".
    // When nothing matches, an editable combo shows the text itself. A combo that is not editable,
    // like the size list built here, keeps its former item, so a 7-point text leaves the size
    // shown as it was.
    const int index = combo->findText(text, Qt::MatchFixedString);
    if (index >= 0)
        combo->setCurrentIndex(index);
    else if (combo->isEditable())
        combo->setEditText(text);
}

} // namespace

// m_path is fixed once, here; FileName, the load and every save use it.
TfrmModifDecVir::TfrmModifDecVir(QWidget* parent)
    : QDialog(parent), m_path(DecisionTemplatePath())
{
    setObjectName(QStringLiteral("frmModifDecVir"));
    setWindowTitle(QStringLiteral("Décision de transfert"));

    QVBoxLayout* layout = MakeWindowColumn(this);
    QHBoxLayout* bar = AddToolPanel(this, layout, &pnlTools, "pnlTools");
    cmbFont = new QFontComboBox(pnlTools);
    cmbFont->setObjectName(QStringLiteral("cmbFont"));
    cmbFont->setToolTip(QStringLiteral("Fonte"));
    cmbFont->setFocusPolicy(Qt::ClickFocus);
    bar->addWidget(cmbFont);
    cmbSize = new QComboBox(pnlTools);
    cmbSize->setObjectName(QStringLiteral("cmbSize"));
    cmbSize->setToolTip(QStringLiteral("Taille de la fonte"));
    cmbSize->setFocusPolicy(Qt::ClickFocus);
    // Eleven items, 8 through 18; cmbSizeChange reads the chosen item's text back as an integer.
    for (int size = 8; size <= 18; ++size)
        cmbSize->addItem(QString::number(size));
    bar->addWidget(cmbSize);
    bar->addSpacing(6);
    btnGras = StyleButton(pnlTools, "btnGras", QStringLiteral("&G"), QStringLiteral("Gras"), &QFont::setBold);
    btnItalic = StyleButton(pnlTools, "btnItalic", QStringLiteral("&I"), QStringLiteral("Italique"), &QFont::setItalic);
    btnSouligne = StyleButton(pnlTools, "btnSouligne", QStringLiteral("&S"), QStringLiteral("Souligné"),
                              &QFont::setUnderline);
    bar->addWidget(btnGras);
    bar->addWidget(btnItalic);
    bar->addWidget(btnSouligne);
    bar->addSpacing(6);
    btnSave = MakeButton(pnlTools, "btnSave", QStringLiteral("Enregistrer"), QStringLiteral("Enregistrer la décision"),
                         QStyle::SP_DialogSaveButton);
    btnSave->setFocusPolicy(Qt::NoFocus);
    bar->addWidget(btnSave);
    bar->addStretch();
    btnClose = MakeButton(pnlTools, "btnClose", QStringLiteral("Fermer"), QStringLiteral("Fermer"),
                          QStyle::SP_DialogCloseButton);
    btnClose->setFocusPolicy(Qt::NoFocus);
    bar->addWidget(btnClose);

    RichDesc = new QTextEdit(this);
    RichDesc->setObjectName(QStringLiteral("RichDesc"));
    RichDesc->setAcceptRichText(true);
    RichDesc->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    RichDesc->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    layout->addWidget(RichDesc, 1);

    // FormCreate runs before the connections below, so nothing it does to the document reaches
    // btnSave or the format handlers; it sets both by hand.
    FormCreate();

    // Either signal refreshes the controls, so they follow a caret move as well as a format change
    // made at the caret without moving it.
    connect(RichDesc, &QTextEdit::currentCharFormatChanged, this, Guarded([this] { RichDescSelectionChange(); }));
    connect(RichDesc, &QTextEdit::cursorPositionChanged, this, Guarded([this] { RichDescSelectionChange(); }));
    // Only a change of the text or of its formats since the last save counts.
    connect(RichDesc->document(), &QTextDocument::modificationChanged, btnSave, &QWidget::setEnabled);
    // activated is emitted only on the user's choice, not on setCurrentIndex, so showing the
    // caret's format never merges a format back into the text.
    connect(cmbFont, &QComboBox::activated, this, Guarded([this] { cmbFontChange(); }));
    connect(cmbSize, &QComboBox::activated, this, Guarded([this] { cmbSizeChange(); }));
    // The three buttons share ApplyStyle, which tells them apart by pointer.
    for (QToolButton* b : {btnGras, btnItalic, btnSouligne})
        connect(b, &QToolButton::clicked, this, Guarded([this, b] { ApplyStyle(b); }));
    connect(btnSave, &QPushButton::clicked, this, Guarded([this] { btnSaveClick(); }));
    // close() goes through closeEvent, which saves a pending edit first.
    connect(btnClose, &QPushButton::clicked, this, &QWidget::close);

    resize(720, 620);
}

TfrmModifDecVir::~TfrmModifDecVir() = default;

void TfrmModifDecVir::FormCreate()
{
    QTextDocument* document = RichDesc->document();
    // The template is the transfers' decision: without their write right it is only read.
    RunGuarded([this] { m_canWrite = CanWrite(MenuItem::mnTransfert, CurrentUserId); });
    // Read-only still lets text be selected and the controls follow it; Save declines anyway
    // without the right.
    RichDesc->setReadOnly(!m_canWrite);
    // Taken before reading: a change made meanwhile is then seen as one.
    m_version = DecisionTemplateVersion(m_path);
    // LoadFile gives an error message on failure and nothing on success; on failure the document
    // is cleared of whatever it may hold.
    if (std::optional<QString> error = rtf::LoadFile(m_path, *document)) {
        // Nothing read: the editor opens empty and writes nothing unless
        // the user types and saves.
        document->clear();
        ShowMessageBox(*error, mtError, MsgButton::OK);
    }
    // Makes the loaded text the baseline for isModified and for undo, so closing without an edit
    // writes nothing and undo cannot go back past the load.
    document->setModified(false);
    document->clearUndoRedoStacks();
    // Set by hand: modificationChanged is connected only after FormCreate.
    btnSave->setEnabled(false);
    RichDesc->moveCursor(QTextCursor::Start);
    // Called directly because the caret signals are not connected yet.
    RichDescSelectionChange();
}

void TfrmModifDecVir::RichDescSelectionChange()
{
    const QTextCharFormat format = RichDesc->currentCharFormat();
    const QFont font = format.font();
    // Blocked so that showing the caret's format is not taken for the user picking a font or size.
    const QSignalBlocker blockFont(cmbFont);
    const QSignalBlocker blockSize(cmbSize);
    const QStringList families = format.fontFamilies().toStringList();
    SelectComboItem(cmbFont, families.isEmpty() ? font.family() : families.first());
    // fontPointSize is 0 when the format sets no size, and then the font's size is used. The value
    // is rounded, so 10.5 points shows as 11, and 7 or 20 points match no item.
    const double points = format.fontPointSize() > 0 ? format.fontPointSize() : font.pointSizeF();
    SelectComboItem(cmbSize, QString::number(qRound(points)));
    btnGras->setChecked(font.bold());
    btnItalic->setChecked(font.italic());
    btnSouligne->setChecked(font.underline());
}

void TfrmModifDecVir::cmbFontChange()
{
    QTextCharFormat format;
    // A format holding only the family: the merge changes that one property on the selection, or
    // on the caret's format when nothing is selected, and keeps bold and the rest. Focus goes back
    // so typing continues in the editor.
    format.setFontFamilies({cmbFont->currentText()});
    RichDesc->mergeCurrentCharFormat(format);
    RichDesc->setFocus();
}

void TfrmModifDecVir::cmbSizeChange()
{
    QTextCharFormat format;
    format.setFontPointSize(cmbSize->currentText().toInt());
    RichDesc->mergeCurrentCharFormat(format);
    RichDesc->setFocus();
}

void TfrmModifDecVir::ApplyStyle(QToolButton* button)
{
    // The button has already toggled when clicked is emitted, so isChecked is the state to apply;
    // any button other than bold or italic is taken as underline.
    const bool on = button->isChecked();
    QTextCharFormat format;
    if (button == btnGras)
        format.setFontWeight(on ? QFont::Bold : QFont::Normal);
    else if (button == btnItalic)
        format.setFontItalic(on);
    else
        format.setFontUnderline(on);
    RichDesc->mergeCurrentCharFormat(format);
    RichDesc->setFocus();
}

TfrmModifDecVir::SaveResult TfrmModifDecVir::Save(bool closing)
{
    // Without the write right nothing is written; closing drops what was changed.
    if (!m_canWrite) {
        // At closing the window simply closes; only an explicit save tells the user the right is
        // missing.
        if (!closing)
            DenyWriteAccess();
        return SaveResult::Declined;
    }
    // Another user's save since this editor read the template is not
    // replaced without the user's word.
    if (DecisionTemplateVersion(m_path) != m_version) {
        const QString question = QStringLiteral("Le fichier %1 a été modifié par un autre utilisateur depuis son "
                                                "ouverture.\rVoulez-vous le remplacer par votre version ?")
                                     .arg(m_path);
        // Cancel is offered only at closing. Any answer other than Yes or No, including dismissing
        // the box, gives Failed, which keeps the window open.
        const MsgButtons buttons = closing ? MsgButton::Yes | MsgButton::No | MsgButton::Cancel
                                           : MsgButton::Yes | MsgButton::No;
        const int answer = ShowMessageBox(question, mtWarning, buttons);
        if (answer == mrNo)
            return SaveResult::Declined;
        if (answer != mrYes)
            return SaveResult::Failed;
    }
    if (std::optional<QString> error = SaveDecisionTemplate(m_path, *RichDesc->document())) {
        ShowMessageBox(*error, mtError, MsgButton::OK);
        return SaveResult::Failed;
    }
    // Recorded after the write, so that this editor's own save is not taken later for another
    // user's.
    m_version = DecisionTemplateVersion(m_path);
    // Clearing the flag disables btnSave through modificationChanged and keeps closeEvent from
    // writing again.
    RichDesc->document()->setModified(false);
    return SaveResult::Saved;
}

void TfrmModifDecVir::btnSaveClick()
{
    // The result needs no handling: Save has already told the user of any failure.
    Save(false);
}

void TfrmModifDecVir::closeEvent(QCloseEvent* event)
{
    // An edit not saved yet is written without a question, unless another
    // user saved the template meanwhile: then the user chooses to replace it,
    // to close leaving it, or to stay. A file that cannot be written keeps
    // the window open.
    if (RichDesc->document()->isModified() && Save(true) == SaveResult::Failed) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void TfrmModifDecVir::keyPressEvent(QKeyEvent* event)
{
    // Only a bare Escape closes, and it does so through close() so that closeEvent saves.
    // QDialog's default Escape calls reject, which hides the dialog without a closeEvent and so
    // without the save.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QDialog::keyPressEvent(event);
}

void OpenDecisionTemplate(QWidget* parent)
{
    // On the stack: the editor lives only as long as its exec loop.
    TfrmModifDecVir frm(parent);
    frm.exec();
}
