/*
 * Lists the budget nomenclature lines and lets the user find, open, delete or pick one.
 * TDropDownBox is a combo box that signals when its list opens and when it closes. In pick mode it
 * serves as a chapter box that filters the rows already read, on the client. The chapter chosen is
 * written to the ini file on close and read back on the next FormShow. accept can refuse the
 * current line for a picker of a charged line. Chapter headings are drawn bold on a tinted
 * background.
 */
#include "refdata/UListFNM.h"

#include "data/MenuItems.h"
#include "refdata/RefDataStore.h"

#include "core/GlobalState.h"
#include "core/Guard.h"
#include "core/IniFile.h"
#include "core/MessageBox.h"
#include "core/Refusal.h"
#include "security/Rights.h"
#include "refdata/UFNMSQL.h"
#include "ui/FormKit.h"

#include <QAction>
#include <QBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTableView>


TDropDownBox::TDropDownBox(QWidget* parent) : QComboBox(parent)
{
    // A list of maxVisibleItems rows under the box, whatever the style's habit.
    setStyleSheet(QStringLiteral("QComboBox { combobox-popup: 0; }"));
}

void TDropDownBox::showPopup()
{
    // DropDown is emitted before the list opens, so its slot can clear the choice before the list
    // appears.
    emit DropDown();
    m_open = true;
    QComboBox::showPopup();
}

void TDropDownBox::hidePopup()
{
    QComboBox::hidePopup();
    if (!m_open)
        return;
    // The flag is reset before CloseUp is posted, so each opening yields at most one CloseUp.
    m_open = false;
    // After the event that closed the list, which sets the chosen row.
    QMetaObject::invokeMethod(this, &TDropDownBox::CloseUp, Qt::QueuedConnection);
}

bool DeleteBudgetLine(qint64 idFnm)
{
    // Refused, as a warning, while the line is in use; asked again by the
    // store with the codes and the line locked, since the line may have been
    // put to use while the question was on screen.
    TNomenclatureStore lines;
    TVerdict refusal;
    {
        // The wait cursor is scoped to the refusal query, so it is gone before the confirmation
        // box opens.
        TWaitCursor wait;
        refusal = lines.DeleteRefusal(idFnm);
    }
    return ConfirmAndDeleteUnless(refusal, QStringLiteral("Etes-vous sûr de vouloir supprimer cette imputation ?"),
                                  [&] { lines.Delete(idFnm); }, mtWarning);
}

TfrmListFNM::TfrmListFNM(QWidget* parent) : TRefListForm(Options{}, parent)
{
    setObjectName(QStringLiteral("frmListFNM"));
    setWindowTitle(QStringLiteral("Nomenclature budgétaire"));
    resize(820, 560);
    grdBudget = grid();
    grdBudget->setObjectName(QStringLiteral("grdBudget"));
    btnModif->setToolTip(QStringLiteral("Mise à jour de la nomenclature - Dépenses"));
    btnFind = MakeButton(pnlTop, "btnFind", QStringLiteral("Chercher"), QStringLiteral("Chercher une imputation"));
    m_topLayout->insertWidget(2, btnFind);

    lChap = new QLabel(QStringLiteral("Chapitre : "), pnlTop);
    lChap->setObjectName(QStringLiteral("lChap"));
    cmbChap = new TDropDownBox(pnlTop);
    cmbChap->setObjectName(QStringLiteral("cmbChap"));
    cmbChap->setMaxVisibleItems(15);
    cmbChap->setMinimumContentsLength(6);
    lChap->setBuddy(cmbChap);
    // Spacing, label and box are each inserted at OK's index in reverse order, so they end up as
    // spacing, label, box, then OK.
    const int okAt = m_topLayout->indexOf(btnOk);
    m_topLayout->insertWidget(okAt, cmbChap);
    m_topLayout->insertWidget(okAt, lChap);
    m_topLayout->insertSpacing(okAt, 16);
    // Both stay hidden unless FormShow finds SelectMode set.
    lChap->hide();
    cmbChap->hide();

    mnModif->setShortcut(QKeySequence(Qt::Key_F2));
    mnDelete->setText(QStringLiteral("&Supprimer"));
    mnDelete->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Delete));
    mnFind = MakeCommand(this, "mnFind", QStringLiteral("Chercher"), [this] { btnFindClick(); },
                         QKeySequence(Qt::Key_F3));
    BindButton(btnFind, mnFind);
    PopMenu->insertAction(mnClose, mnFind);
    mnClose->setText(QStringLiteral("&Fermer"));
    // The actions are added to the form itself, so F2, Ctrl+Del and F3 work without opening the
    // menu.
    for (QAction* a : {mnModif, mnDelete, mnFind, mnClose})
        addAction(a);

    QueryTableModel::Column c;
    // One Column value is reused and overwritten for the three centred code columns.
    for (auto [field, title] : {std::pair{"CHAP", "Chap."}, std::pair{"ART", "Art."}, std::pair{"PAR", "Par."}}) {
        c.field = QString::fromLatin1(field);
        c.title = QString::fromLatin1(title);
        c.alignment = Qt::AlignCenter;
        model()->addColumn(c);
    }
    model()->addColumn(QStringLiteral("INTITULE"), QStringLiteral("Intitulé"));
    model()->setKeyFields({QStringLiteral("ID_FNM")});
    // Chapter headings (no article, no paragraph) in bold on pale green-yellow.
    model()->setRowTint([](int, const QueryRow& r) {
        return TNomenclatureStore::IsChapterHeading(r) ? QColor(239, 254, 188) : QColor();
    });
    model()->setRowFont([](int, const QueryRow& r, const QFont& base) {
        QFont f = base;
        f.setBold(TNomenclatureStore::IsChapterHeading(r));
        return f;
    });
    SetSelectionColors(grdBudget, palette().color(QPalette::Highlight), Qt::white);
    grdBudget->setColumnWidth(0, 70);
    grdBudget->setColumnWidth(1, 50);
    grdBudget->setColumnWidth(2, 50);

    // The reader always reads every line; the chapter filter never reaches the store.
    model()->setReader([this] { return m_store.ReadAll(); });

    // Opening the list first clears the choice: closing it without one shows every line.
    connect(cmbChap, &TDropDownBox::DropDown, this, [this] { cmbChap->setCurrentIndex(-1); });
    connect(cmbChap, &TDropDownBox::CloseUp, this, Guarded([this] { cmbChapCloseUp(); }));
    FollowRowCount(model(), stBar, 2);
}

TfrmListFNM::~TfrmListFNM() = default;

void TfrmListFNM::FormShow()
{
    // The write right is taken once per show, and DeleteCurrent relies on it.
    m_canWrite = CanWrite(MenuItem::mnFNM, CurrentUserId);
    stBar->SetPanel(0, CurrentUserCode);
    stBar->SetPanel(1, FiscalYear);
    const QString remembered = IniReadString(IniPath, QStringLiteral("LIST_FNM"), QStringLiteral("CHAP"));
    lChap->setVisible(SelectMode);
    cmbChap->setVisible(SelectMode);
    if (SelectMode) {
        // The chapters are reloaded on each show and left unchosen.
        cmbChap->clear();
        cmbChap->addItems(m_store.Chapters());
        cmbChap->setCurrentIndex(-1);
    }
    model()->reload();
    if (SelectMode && !remembered.trimmed().isEmpty()) {
        // findText gives -1 when the remembered chapter is no longer in the box, so
        // ApplyChapterFilter then shows every line.
        cmbChap->setCurrentIndex(cmbChap->findText(remembered.trimmed()));
        ApplyChapterFilter();
    }
}

void TfrmListFNM::ApplyChapterFilter()
{
    // The chapter filter is done on the client, on the rows already read.
    const QString chapter = cmbChap->currentIndex() < 0 ? QString() : cmbChap->currentText().trimmed();
    // With a chapter of "12", only rows whose CHAP equals "12" stay; no chapter removes the
    // filter.
    if (chapter.isEmpty())
        model()->setFilter(nullptr);
    else
        model()->setFilter(QueryTableModel::FieldEquals(QStringLiteral("CHAP"), chapter));
    // The buttons follow the rows the filter leaves.
    UpdateButtons();
}

void TfrmListFNM::cmbChapCloseUp()
{
    ApplyChapterFilter();
}

void TfrmListFNM::UpdateButtons()
{
    const bool rows = !model()->isEmpty();
    mnDelete->setEnabled(rows);
    mnFind->setEnabled(rows);
}

void TfrmListFNM::btnFindClick()
{
    bool ok = false;
    const QString text = QInputDialog::getText(this, QStringLiteral("Rechercher un chapitre"),
                                               QStringLiteral("Tapez le No du chapitre : "), QLineEdit::Normal,
                                               QString(), &ok);
    // Cancel or empty text does nothing.
    if (ok && !text.isEmpty())
        FindChapter(text);
}

void TfrmListFNM::FindChapter(const QString& chapter)
{
    if (!model()->locate({QStringLiteral("CHAP")}, {db::Value(chapter)}))
        ShowInfo(chapter + QStringLiteral(" : Ce chapitre est introuvable ! "));
}

void TfrmListFNM::RunRecordWindow()
{
    TfrmFNMSQL f(this);
    // An empty list opens the record window with -1.
    f.IdFnm = model()->isEmpty() ? -1 : TNomenclatureStore::LineOf(model()->current()).id;
    f.exec();
}

void TfrmListFNM::DeleteCurrent()
{
    if (!m_canWrite)
        DenyWriteAccess();
    if (DeleteBudgetLine(TNomenclatureStore::LineOf(model()->current()).id)) {
        model()->refresh();
        }
}

void TfrmListFNM::accept()
{
    // Checked only for a charged-line picker that has a current row; on refusal the message is
    // shown against the grid, and returning early keeps the dialog open.
    if (SelectMode && ChargedLine && !model()->isEmpty())
        if (const TVerdict refusal = TNomenclatureStore::ChargeRefusal(TNomenclatureStore::LineOf(model()->current()))) {
            ShowRefusal(*refusal, grdBudget);
            return;
        }
    TRefListForm::accept();
}

void TfrmListFNM::SetResults(bool ok)
{
    if (ok && !model()->isEmpty()) {
        const TBudgetLineEntry line = TNomenclatureStore::LineOf(model()->current());
        IdFnm = line.id;
        Chap = line.chap;
        Art = line.art;
        Par = line.par;
        Intitule = line.intitule;
    } else {
        // On cancel or an empty list IdFnm is -1 and every text is empty.
        IdFnm = -1;
        Chap.clear();
        Art.clear();
        Par.clear();
        Intitule.clear();
    }
}

void TfrmListFNM::FormClose()
{
    // Outside pick mode, or with no chapter chosen, an empty string is written, so the next picker
    // opens on every line.
    const QString chosen = (SelectMode && cmbChap->currentIndex() >= 0) ? cmbChap->currentText().trimmed() : QString();
    IniWriteString(IniPath, QStringLiteral("LIST_FNM"), QStringLiteral("CHAP"), chosen);
}
