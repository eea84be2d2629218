/*
 * Regularisation sheets are shown one at a time here, along with their lines and balances.
 * BuildWindow wires the commands, the grid and the footer, and hands ShowRegulSheet to
 * BrowseSheets as the routine that shows each sheet. ShowRegulSheet first drops the previous
 * sheet, then reads the current one through m_store, loads its lines and calls ShowBalance.
 * m_sheet, m_lines and m_isLast are shared state: the enabling lambdas of the commands read them.
 * Saving, adding lines and removing lines each write through m_store, put the sheet's key back in
 * the browse list and show the sheet again.
 */
#include "budget/UEng_Regul.h"

#include "budget/SheetRules.h"
#include "budget/UAddRegul_FE.h"
#include "budget/UAddRegul_Mdt.h"
#include "budget/USelectReg.h"
#include "core/GlobalState.h"
#include "core/Guard.h"
#include "core/MessageBox.h"
#include "core/Refusal.h"
#include "core/Routines.h"
#include "data/Progress.h"
#include "data/UDM.h"
#include "data/WriteGuard.h"
#include "documents/DocumentBrowsing.h"
#include "expenditure/UMandat.h"
#include "refdata/UObs.h"
#include "reports/commitments/URptFEDep_Regul.h"
#include "reports/commitments/URptFEDep_Regul_PreImp.h"
#include "reports/commitments/URptFEEco_Art_Regul.h"
#include "reports/commitments/URptFEEco_Art_Regul_PreImp.h"
#include "ui/FormKit.h"
#include "ui/QueryTableModel.h"

#include <QAction>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QToolButton>

#include <algorithm>

TfrmEng_Regul::TfrmEng_Regul(QWidget* parent)
    : TSheetWindow("frmEng_Regul", QStringLiteral("Engagements - Régularisations"), QStringLiteral("mnEng_Reg"),
                   VisaOnChange::Ask, parent)
{
    MaxDocLines = 25;
    BuildWindow();
}

TfrmEng_Regul::~TfrmEng_Regul() = default;

void TfrmEng_Regul::BuildWindow()
{
    // Every command that changes the sheet combines this test: browse mode, a sheet shown and
    // write right.
    const auto browsingSheet = [this] { return Mode() == emBrowse && HasRows() && WriteRight(); };
    // The second condition also needs m_isLast, so it holds only for the last number of the line
    // as ShowBalance found it.
    AddSheetCommands([=, this] { return browsingSheet() && !m_sheet->Cancelled(); },
                     [=, this] { return browsingSheet() && m_isLast && !m_sheet->Cancelled(); });
    // Following CanAddLines, this is disabled on a sheet with a visa and on a copied sheet that
    // already holds its line.
    mnModifDet = AddCommand("mnModifDet", QStringLiteral("Modifier les détails de l'engagement"),
                            [=, this] { return browsingSheet() && CanAddLines(); }, [this] { btnModifDetClick(); });
    // Removing needs at least one line and no visa.
    mnDelDet = AddCommand("mnDelDet", QStringLiteral("Retirer le détail"),
                          [=, this] { return browsingSheet() && !m_lines.isEmpty() && !HasVisa(); },
                          [this] { btnDelDetClick(); });
    // Observations open in their own modal dialog whatever the sheet's state.
    mnObs = AddCommand("mnObs", QStringLiteral("Observations de services"), When::Always, [this] {
        TfrmObs f(this);
        f.exec();
    });
    // This is the same test ModeChanged applies to btnPrint, so the print menu items and the print
    // button agree.
    const auto printable = [this] { return HasRows() && Mode() == emBrowse; };
    mnPrintFE_FB = AddCommand("mnPrintFE_FB", QStringLiteral("Fiche d'engagement - Papier blanc"), printable,
                              [this] { mnPrintFE_FBClick(); });
    mnPrintFE_PreImp = AddCommand("mnPrintFE_PreImp", QStringLiteral("Fiche d'engagement - Préimprimé"), printable,
                                  [this] { mnPrintFE_PreImpClick(); });

    QFrame* toolBar = BuildSheetToolBar(QStringLiteral("Nouvell fiche Régul."), nullptr, QStringLiteral("Imprimer"));

    QGridLayout* grid = BuildSheetHeader(QStringLiteral("R E G U L"));
    QLabel* lObjet = m_header.lObjet;
    // Room for the longest title, "REGUL - ECONOMIE".
    lObjet->setMinimumWidth(lObjet->fontMetrics().horizontalAdvance(QStringLiteral("REGUL - ECONOMIE")) + 8);
    lInt = AddBudgetLineRow(pnlMain, grid);

    pnlObs = BuildObservationPanel(this, &mmObs);

    QHBoxLayout* detail = nullptr;
    QFrame* pnlDetail = BuildLineButtons(this, &btnModifDet, &btnDelDet, QStringLiteral("Détails ..."), mnModifDet,
                                         QStringLiteral("Retirer la facture"), mnDelDet, &detail);

    grdDep = new QTableView(this);
    grdDep->setObjectName(QStringLiteral("grdDep"));
    grdDep->verticalHeader()->hide();
    grdDep->verticalHeader()->setDefaultSectionSize(20);
    using Line = TRegulLine;
    // Each column reads one field of TRegulLine; the last lambda gives each row's key, the line
    // number.
    m_lineModel = new TItemsModel<Line>(
        this,
        {{QStringLiteral("N°"), [](const Line& l) { return db::Value(qint64(l.noLine)); }, QueryTableModel::Integer},
         {QStringLiteral("N° Détail"), [](const Line& l) { return db::Value(l.noDet); }, QueryTableModel::Text},
         {QStringLiteral("Date "), [](const Line& l) { return db::Value(l.dateDet); }, QueryTableModel::Date,
          Qt::AlignCenter},
         {QStringLiteral("Libellé"), [](const Line& l) { return db::Value(l.libDet); }, QueryTableModel::Text},
         {QStringLiteral("Montant"), [](const Line& l) { return db::Value(l.amount); }, QueryTableModel::Money}},
        [](const Line& l) { return db::Value(qint64(l.noLine)); });
    m_lineModel->attachView(grdDep);
    int column = 0;
    // Widths are set for the first four columns only; the fifth, Montant, stretches to fill and is
    // drawn bold by the delegate on column 4.
    for (int width : {40, 90, 90, 330})
        grdDep->setColumnWidth(column++, width);
    grdDep->horizontalHeader()->setStretchLastSection(true);
    grdDep->setItemDelegateForColumn(4, new TBoldColumn(grdDep));
    // A double-click opens the document behind the current line, which only an order line has (see
    // OpenLine).
    connect(grdDep, &QTableView::doubleClicked, this, Guarded([this] { OpenLine(); }));

    QWidget* footer = m_balances.Build(this);

    StackSheetWindow(this, {toolBar, pnlMain, pnlObs, pnlDetail}, grdDep, {footer, stBar});

    PopMnPrint = BuildPrintButtonMenu({mnPrintFE_FB, mnPrintFE_PreImp});
    QMenu* menu = BeginSheetMenu();
    menu->addActions({mnModifDet, mnDelDet});
    menu->addSeparator();
    menu->addActions({mnFind, mnObs});
    EndSheetMenu(menu, {mnPrintFE_FB, mnPrintFE_PreImp});

    // ShowRegulSheet is the routine run each time the browser moves to a sheet.
    BrowseSheets([this] { ShowRegulSheet(); });
    resize(760, 560);
}

// --- state of the sheet shown ----------------------------------------------------

TShownRow TfrmEng_Regul::ShownRow() const
{
    // With no sheet shown there is no row to name, so an empty row is returned.
    if (!m_sheet)
        return {};
    return TShownRow{QStringLiteral("ENT_ENG_REG"), QStringLiteral("ID_ENG"), m_sheet->id};
}

bool TfrmEng_Regul::HasRows() const
{
    return m_sheet.has_value();
}

bool TfrmEng_Regul::HasVisa() const
{
    return m_sheet && m_sheet->HasVisa();
}

bool TfrmEng_Regul::CanAddLines() const
{
    if (!m_sheet || m_sheet->HasVisa())
        return false;
    // A copied sheet holds the one line of the sheet it copies.
    const bool copied = m_sheet->kind && *m_sheet->kind != SheetOrigin::PaymentOrders;
    return !(copied && !m_lines.isEmpty());
}

bool TfrmEng_Regul::Deletable() const
{
    return m_isLast;
}

void TfrmEng_Regul::ModeChanged()
{
    TSheetWindow::ModeChanged();
    btnPrint->setEnabled(HasRows() && Mode() == emBrowse);
}

// --- showing ---------------------------------------------------------------------------

QList<TDocumentKey> TfrmEng_Regul::SheetKeys()
{
    return m_store.Keys();
}

void TfrmEng_Regul::ClearEntry()
{
    TSheetWindow::ClearEntry();
    // This puts back the placeholder title the header was built with, replacing the
    // DEPENSE/ECONOMIE title.
    m_header.lObjet->setText(QStringLiteral("R E G U L"));
}

void TfrmEng_Regul::ShowRegulSheet()
{
    // Dropping first means a failed read leaves no line of the previous sheet, and the balance
    // shows zeros.
    DropSheet();
    m_sheet = ReadCurrentSheet(m_store);
    if (m_sheet) {
        lInt->setText(m_sheet->LineText());
        m_header.lObjet->setText(m_sheet->IsExpense() ? QStringLiteral("REGUL - DEPENSE")
                                                      : QStringLiteral("REGUL - ECONOMIE"));
        // Lines are read by IdEng, the id of the sheet the browser stands on.
        m_lines = m_store.Lines(IdEng);
    }
    ShowLines();
    ShowBalance();
    SetMode(emBrowse);
}

void TfrmEng_Regul::ShowLines()
{
    m_lineModel->setItems(m_lines);
}

void TfrmEng_Regul::ShowBalance()
{
    // Without a sheet, m_isLast is false, which disables the command that needs the last sheet.
    if (!m_sheet) {
        m_oldBalance = m_newBalance = Currency();
        m_isLast = false;
        m_balances.ShowZero();
        return;
    }
    // The header's amount is the sum of its lines.
    const Currency amount = m_sheet->amount;
    m_oldBalance = DM->Queries().RegularisationBalanceBefore(m_sheet->idFnm, m_sheet->number);
    // The old balance of 1000 with an expense amount of -200 gives 1000 - 200 = 800, and an
    // economy of 150 gives 1150; abs() makes an expense lower the balance whatever sign it is
    // stored with.
    m_newBalance = m_sheet->IsExpense() ? m_oldBalance - amount.abs() : m_oldBalance + amount;
    m_isLast = m_store.IsLastNumber(m_sheet->idFnm, m_sheet->number);
    m_balances.Show(m_oldBalance, amount, m_newBalance);
}

void TfrmEng_Regul::PutCurrent()
{
    // The sheet is read again from the store so the browse list holds its stored number; if the
    // read finds nothing the list is left as it was.
    if (const std::optional<TRegulSheet> s = m_store.Read(IdEng))
        m_keys->Put(s->id, TRegulStore::BrowseKey(s->idFnm, s->number));
}

// --- header ----------------------------------------------------------------------------

void TfrmEng_Regul::DropSheet()
{
    m_sheet.reset();
    m_lines.clear();
    ShowLines();
}

void TfrmEng_Regul::btnPostClick()
{
    RequireWriteRight();
    // Taken before writing, because ShowRegulSheet later switches the mode back to browse.
    const bool inserting = Mode() == emInsert;
    // The number typed is stored as four digits, checked once padded and
    // compared as a number with the line's others.
    TRegulSheet entry = EditedSheet(m_sheet, [this](const QString& padded) {
        // The sheet's own id is excluded, so keeping its current number is not taken as a clash.
        return m_store.NumberTaken(m_sheet->idFnm, padded, m_sheet->id);
    });
    // A regularisation sheet records a visa given after the fact: a visa
    // date later than the sheet's own is taken without a question.
    TakeTypedHeader(entry, TAsk());

    qint64 id = entry.id;
    {
        TWaitCursor wait;
        // The visa reaches the ordinary sheets of the orders' expenses in the
        // same transaction as the header (TRegulStore::Update); the
        // information window says so while it runs.
        std::unique_ptr<ProgressDisplay> info;
        // The progress window appears only when an existing payment-order sheet is updated.
        if (!inserting && m_sheet->kind == SheetOrigin::PaymentOrders) {
            info = MakeProgressDisplay();
            info->start(QStringLiteral("Mise à jour des engagements ..."), 0);
        }
        RunOrRefuse([&] {
            TWriteGuard write;
            if (inserting)
                id = m_store.Insert(entry);
            else
                m_store.Update(entry);
            // Commit is reached only if the insert or update returned.
            write.Commit();
        });
    }
    // On insert this is the new key; on update it stays entry.id, so PutCurrent and ShowRegulSheet
    // read the sheet just saved.
    IdEng = id;
    PutCurrent();
    ShowRegulSheet();
}

// --- lines -----------------------------------------------------------------------------

void TfrmEng_Regul::btnModifDetClick()
{
    RequireWriteRight();
    if (!HasRows())
        return;
    RefuseChangeWithVisa();
    if (!CanAddLines())
        return;
    mnModifDet->setEnabled(false);
    // The guard recomputes the commands on every return below, the early ones included,
    // re-enabling mnModifDet.
    const auto restore = qScopeGuard([this] { UpdateCommands(); });
    // Once the sheet has a budget line and a kind, both are fixed and the kind dialog is skipped;
    // a bare header asks for them through TfrmSelectReg.
    if (m_sheet->idFnm > 0 && m_sheet->kind) {
        AddLines(*m_sheet->kind, m_sheet->idFnm, lInt->text());
        return;
    }
    TfrmSelectReg select(this);
    // Cancelling the kind dialog adds nothing.
    if (select.exec() != QDialog::Accepted)
        return;
    AddLines(select.Kind(), select.IdFnm, select.LineText());
}

void TfrmEng_Regul::AddLines(SheetOrigin kind, qint64 idFnm, const QString& lineText)
{
    const qint64 id = IdEng;
    // For orders, the sheet is shown again and its observation recomputed whatever the picker's
    // result.
    if (kind == SheetOrigin::PaymentOrders) {
        {
            TfrmAddRegul_Mdt picker(this);
            picker.IdFnm = idFnm;
            picker.IdEngReg = id;
            picker.lImput->setText(lineText);
            picker.exec();
        }
        // The browser is placed on the sheet before it is shown again, since adding lines can
        // change its number.
        m_keys->LocateId(id);
        PutCurrent();
        ShowRegulSheet();
        RecomputeRegulSheet();
        return;
    }
    // A copy is shown again only when the dialog is accepted, and no observation is offered for
    // it.
    TfrmAddRegul_FE copy(this);
    copy.Origine = kind;
    copy.IdFnm = idFnm;
    copy.IdEngReg = id;
    copy.NoEngReg = m_header.edNoFiche->text().trimmed();
    copy.lImput->setText(lineText);
    if (copy.exec() != QDialog::Accepted)
        return;
    m_keys->LocateId(id);
    PutCurrent();
    ShowRegulSheet();
}

void TfrmEng_Regul::RecomputeRegulSheet()
{
    if (!m_sheet || !m_sheet->kind)
        return;
    // A copy that lost its line observes nothing more of the document it
    // copied: it is offered the observation of a sheet without lines.
    const bool orders = *m_sheet->kind == SheetOrigin::PaymentOrders;
    // A copy that still has its line keeps its observation; an order sheet always recomputes.
    if (!orders && !m_lines.isEmpty())
        return;
    // An order sheet proposes from its orders' expenses; a copy that lost its line proposes from
    // an empty list.
    const QString proposed = RegulObservation(orders ? m_store.OrderExpenses(IdEng) : QList<TRegulExpense>(),
                                              FiscalYear.trimmed());
    // The callback that stores the proposed text runs only through OfferObservation.
    OfferObservation(mmObs->toPlainText(), proposed, [&] { m_store.SetObservation(IdEng, proposed); });
}

const TRegulLine* TfrmEng_Regul::CurrentLine() const
{
    // The grid may be sorted by any column: its row names its line by what
    // the line points to, which is on the sheet once.
    const TRegulLine* shown = m_lineModel->currentItem();
    if (!shown)
        return nullptr;
    const qint64 idDetail = shown->idDetail;
    // The pointer returned points into m_lines, and it stops being valid once ShowRegulSheet
    // clears and reloads the list.
    const auto it = std::find_if(m_lines.cbegin(), m_lines.cend(),
                                 [idDetail](const TRegulLine& l) { return l.idDetail == idDetail; });
    return it == m_lines.cend() ? nullptr : &*it;
}

void TfrmEng_Regul::btnDelDetClick()
{
    if (!HasRows() || m_lines.isEmpty())
        return;
    RefuseChangeWithVisa();
    RequireWriteRight();
    const TRegulLine* current = CurrentLine();
    if (!current)
        return;
    // The line is copied so the write uses its values rather than a pointer into m_lines.
    const TRegulLine line = *current;
    // If the question is declined or the write refused, nothing is shown again.
    if (!AskThenWrite(QStringLiteral("Etes-vous sûr de vouloir supprimer cette ligne ?"),
                      [&] { m_store.RemoveLine(IdEng, line.objet, line.idDetail); }))
        return;
    ShowRegulSheet();
    RecomputeRegulSheet();
    // Status panel 2 shows the count of lines left after the reload.
    stBar->SetPanel(2, QString::number(m_lines.size()) + QStringLiteral("  Détails"));
}

void TfrmEng_Regul::OpenLine()
{
    // Only an order line opens its document; the other kinds point to a
    // transfer, a budget line or a cancelled sheet.
    const TRegulLine* line = CurrentLine();
    // A null line here means no current row, or a row whose line is no longer in m_lines.
    if (!line || line->objet != LineObject::PaymentOrder)
        return;
    TfrmMandat frm(this);
    frm.IdMdt = line->idDetail;
    frm.exec();
}

// --- the sheet ---------------------------------------------------------------------------

TVerdict TfrmEng_Regul::DeletionRefusal(qint64 id)
{
    // The deletion itself decides (rolled back by the caller).
    m_store.Delete(id);
    return std::nullopt;
}

void TfrmEng_Regul::DeleteSheet(qint64 id)
{
    // Deletion runs inside WriteOrRefuse, which takes the place of the checked write the
    // commitment window performs.
    WriteOrRefuse([&] { m_store.Delete(id); });
}

qint64 TfrmEng_Regul::FindSheet(const QString& chap, const QString& art, const QString& par, const QString& number)
{
    // The sheet is found by chapter, article, paragraph and number.
    return m_store.Find(chap, art, par, number);
}

// --- printing ------------------------------------------------------------------

void TfrmEng_Regul::PrintSheet(bool stationery)
{
    if (!m_sheet)
        return;
    // A sheet of payment orders prints its orders and their expenses of the
    // sheet's line; any other its one entry.
    const auto preview = [this](TCommitmentSheetForm&& form) {
        form.IdEng = int(m_sheet->id);
        form.IdFnm = int(m_sheet->idFnm);
        form.Preview(this);
    };
    // A sheet whose kind is still empty compares unequal here, so it prints with the single-entry
    // forms.
    if (m_sheet->kind == SheetOrigin::PaymentOrders) {
        if (stationery)
            preview(TfrmRptFEDep_Regul_PreImp());
        else
            preview(TfrmRptFEDep_Regul());
    } else if (stationery) {
        preview(TfrmRptFEEco_Art_Regul_PreImp());
    } else {
        preview(TfrmRptFEEco_Art_Regul());
    }
}

void TfrmEng_Regul::mnPrintFE_FBClick()
{
    PrintSheet(false);
}

void TfrmEng_Regul::mnPrintFE_PreImpClick()
{
    PrintSheet(true);
}
